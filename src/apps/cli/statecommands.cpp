#include "statecommands.h"
#include "cli.h"
#include "cliargs.h"
#include "calc/airstates.h"
#include "calc/unitclasses.h"
#include "session/designsession.h"
#include "export/hxchart.h"
#include "report/reportprep.h"
#include "sys/errors.h"
#include "sys/feedback.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace StateCommands {
namespace {

const char *const PointKeys[StatePointCount] = {"outdoor",         "supply_after_wheel", "supply_after_fan",
                                                "supply_after_heater", "extract",       "exhaust_after_wheel"};

TAirStates CalculatedStates(TDesignSession &session, TUnitClasses *classes = nullptr) {
  TAggregate &a = session.Aggregate();
  RequireCurrentResults(session);
  if (classes) *classes = UnitClasses(a);
  return CalculateAirStates(a, ConfiguredAltitude());
}

json SeasonJson(const TSeasonStates &s) {
  json points = json::array();
  for (int i = 0; i < StatePointCount; ++i) {
    const TStatePoint point = s.Order[i];
    if (!IsShown(s, point)) continue;
    const TAirState &p = s.Points[point];
    points.push_back({{"number", i + 1},
                      {"point", PointKeys[point]},
                      {"name", StatePointName(point).toStdString()},
                      {"t", RoundHalfAway(p.T, 2)},
                      {"rh", RoundHalfAway(p.RH, 1)},
                      {"x", RoundHalfAway(p.X, 3)},
                      {"h", RoundHalfAway(p.H, 2)}});
  }
  return {{"points", points},
          {"wheel_running", s.WheelRunning},
          {"heater_on", s.HeaterOn},
          {"heater_power_kw", RoundHalfAway(s.HeaterPower, 3)},
          {"supply_fan_power_kw", RoundHalfAway(s.SupplyFanPower, 3)},
          {"supply_mass_flow_kg_s", RoundHalfAway(s.SupplyMass, 4)},
          {"extract_mass_flow_kg_s", RoundHalfAway(s.ExtractMass, 4)},
          {"condensation", s.Condensation},
          {"frost_risk", s.FrostRisk}};
}

json ClassesJson(const TUnitClasses &c) {
  auto text = [](const QString &t) { return t.isEmpty() ? json(nullptr) : json(t.toStdString()); };
  return {{"sfp_supply", RoundHalfAway(c.SfpSupply, 0)},
          {"sfp_category_supply", text(SfpCategoryText(c.SfpCategorySupply))},
          {"sfp_extract", RoundHalfAway(c.SfpExtract, 0)},
          {"sfp_category_extract", text(SfpCategoryText(c.SfpCategoryExtract))},
          {"face_velocity", RoundHalfAway(c.FaceVelocity, 2)},
          {"velocity_class", text(VelocityClassText(c.Velocity))},
          {"heat_recovery_efficiency", RoundHalfAway(c.Efficiency, 1)},
          {"heat_recovery_energy_efficiency", RoundHalfAway(c.EnergyEfficiency, 1)},
          {"heat_recovery_class", text(HeatRecoveryClassText(c.HeatRecovery))}};
}

void SeasonText(const QString &title, const TSeasonStates &s, QTextStream &out) {
  out << title << "\tt °C\tRH %\tx g/kg\th kJ/kg\n";
  for (int i = 0; i < StatePointCount; ++i) {
    const TStatePoint point = s.Order[i];
    if (!IsShown(s, point)) continue;
    const TAirState &p = s.Points[point];
    out << i + 1 << ' ' << StatePointName(point) << '\t' << FormatNumber(p.T, 1) << '\t'
        << FormatNumber(p.RH, 0) << '\t' << FormatNumber(p.X, 2) << '\t' << FormatNumber(p.H, 1) << '\n';
  }
  if (s.FrostRisk)
    out << Tr("Frostrisk") << '\n';
  else if (s.Condensation)
    out << Tr("Kondens i värmeväxlaren") << '\n';
}

} // namespace

int States(TDesignSession &session, const TCommandArgs &args, QTextStream &out) {
  const bool asJson = args.IsSet("--json");
  TUnitClasses classes;
  const TAirStates states = CalculatedStates(session, &classes);
  if (asJson) {
    const json all = {{"altitude_m", states.Altitude},
                      {"pressure_pa", RoundHalfAway(states.Pressure, 0)},
                      {"winter", SeasonJson(states.Winter)},
                      {"summer", SeasonJson(states.Summer)},
                      {"classes", ClassesJson(classes)}};
    out << QString::fromStdString(all.dump(2)) << '\n';
    return ecOk;
  }
  SeasonText(Tr("Vinter"), states.Winter, out);
  SeasonText(Tr("Sommar"), states.Summer, out);
  out << Tr("SFP-kategori tilluftsfläkt (EN 16798-3)") << '\t' << SfpCategoryText(classes.SfpCategorySupply) << '\n';
  if (classes.SfpCategoryExtract >= 0)
    out << Tr("SFP-kategori frånluftsfläkt (EN 16798-3)") << '\t' << SfpCategoryText(classes.SfpCategoryExtract)
        << '\n';
  out << Tr("Hastighetsklass (EN 13053)") << '\t' << VelocityClassText(classes.Velocity) << '\n';
  if (classes.HeatRecovery > 0)
    out << Tr("Värmeåtervinningsklass (EN 13053)") << '\t' << HeatRecoveryClassText(classes.HeatRecovery) << '\n';
  return ecOk;
}

int HxChart(TDesignSession &session, const TCommandArgs &args, QTextStream &out) {
  const QString path = args.Required("--out");
  if (QFileInfo(path).suffix().toLower() != "svg") throw EUsage{"--out needs a .svg file"};
  if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
    throw EError(Format(Tr("Mappen %s finns inte."), {QFileInfo(path).absolutePath()}));
  WriteHxChart(CalculatedStates(session), path);
  out << QDir::toNativeSeparators(path) << Qt::endl;
  return ecOk;
}

} // namespace StateCommands
