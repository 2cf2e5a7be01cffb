#include "calc/ecodesign.h"
#include "data/datamodule.h"
#include "calc/unitclasses.h"
#include "data/lookups.h"
#include "sys/config.h"
#include "sys/sysfunc.h"
#include "sys/debuglog.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <cmath>

double TEcodesignUtils::FanEfficiencyMinimum(double powerKw) {
  return powerKw > 30 ? 63.1 : 6.2 * std::log(powerKw) + 42;
}

double TEcodesignUtils::SfpIntLimit(double q, double bonus, double f) {
  return q < 2 ? 1100 + bonus - 300 * q / 2 - f : 800 + bonus - f;
}

namespace {

// An EN 779 class name: its group letter and its number ("F7" → 'F', 7); none for "Inget".
bool ParseFilterClass(const QString &name, QChar &group, int &number) {
  const QString n = name.trimmed().toUpper();
  if (n.size() < 2 || !n.at(0).isLetter()) return false;
  bool ok = false;
  number = n.mid(1).toInt(&ok);
  group = n.at(0);
  return ok;
}

} // namespace

bool TEcodesignUtils::IsFineFilter(const QString &filterClass) {
  QChar group;
  int number = 0;
  return ParseFilterClass(filterClass, group, number) && group == 'F' && number >= 7;
}

bool TEcodesignUtils::IsMediumFilter(const QString &filterClass) {
  QChar group;
  int number = 0;
  return ParseFilterClass(filterClass, group, number) && ((group == 'M' && number >= 5) || group == 'F');
}

int TEcodesignUtils::FilterCorrection(const QString &supplyClass, const QString &extractClass) {
  // Regulation (EU) No 1253/2014, Annex IX: 150 without the medium filter, 190 without the
  // fine filter, 340 without both.
  const bool fine = IsFineFilter(supplyClass), medium = IsMediumFilter(extractClass);
  return (fine ? 0 : 190) + (medium ? 0 : 150);
}

void TEcodesignUtils::CalcEcodesign() {
  TDebug &log = Debug();
  log.Log("CalcEcodesign");
  TDataList &e = fAggregate.EcodesignData();
  const double sfpint = fAggregate.CalcData().AsFloatDef("SFPINT", 0);
  e["SFP_INT"].SetAsFloat(sfpint);
  e["F_KORR_2018"].SetAsInteger(0);
  if (fAggregate.IsSupplyOnly()) {
    log.Log("enkelriktad ventilationsenhet");
    e["VENHET"].SetAsString("E");
    log.Log(QString::asprintf("filter korr (F) 2018=%d", 0));
    e["SFP_INT_MAX_2018"].SetAsFloat(230);
    e["SFP_OK_2018"].SetAsInteger(sfpint <= 230 ? 1 : 0);
    log.Log(QString::asprintf("sfpint=%.0f krav max 2018=%.1f", sfpint, 230.0));
    double minimum = 0, efficiency = 0;
    bool ok = false;
    if (const TAggregatePart *fan = fAggregate.FindPart(ptFan); fan && fan->CalcData()) {
      minimum = FanEfficiencyMinimum(fan->CalcData()->AsFloatDef("ELEFF", 0));
      efficiency = fan->CalcData()->AsFloatDef("TOTN", 0);
      ok = efficiency >= minimum;
      log.Log(QString::asprintf("fläkteffektivitet=%.1f krav min 2018=%.1f", efficiency, minimum));
    }
    e["F_EFF"].SetAsFloat(efficiency);
    e["F_EFF_MIN_2018"].SetAsFloat(minimum);
    e["F_EFF_OK_2018"].SetAsInteger(ok ? 1 : 0);
    for (const char *n : {"NT_MIN_2018", "NT_OK_2018", "E_BON_2018", "VVX_NT"}) e[n].SetAsInteger(0);
    return;
  }
  log.Log("dubbelriktad ventilationsenhet");
  e["VENHET"].SetAsString("D");
  double eta = 0, bonus = 0;
  int minimum = 0;
  bool ok = false;
  if (const TAggregatePart *wheel = fAggregate.FindPart(ptExchanger); wheel && wheel->CalcData()) {
    eta = wheel->CalcData()->AsFloatDef("NTEN308", 0);
    minimum = 73;
    ok = eta >= 73;
    bonus = ok ? (eta / 100 - 0.73) * 3000 : 0;
    log.Log(QString::asprintf("vvx tempverkningsgrad=%.1f krav min 2018=%d", eta, minimum));
    log.Log(QString::asprintf("effektivitetsbonus (E) 2018=%.0f", bonus));
  }
  e["VVX_NT"].SetAsFloat(eta);
  e["NT_MIN_2018"].SetAsInteger(minimum);
  e["NT_OK_2018"].SetAsInteger(ok ? 1 : 0);
  e["E_BON_2018"].SetAsFloat(bonus);
  const int f = FilterCorrection(GetFKlassName(fAggregate.FKlassSa()), GetFKlassName(fAggregate.FKlassEa()));
  e["F_KORR_2018"].SetAsInteger(f);
  log.Log(QString::asprintf("filter korr (F) 2018=%d", f));
  const double q = (fAggregate.FlowSa() + fAggregate.FlowEa()) / 2;
  const double limit = SfpIntLimit(q, bonus, f);
  e["SFP_INT_MAX_2018"].SetAsFloat(limit);
  e["SFP_OK_2018"].SetAsInteger(sfpint <= limit ? 1 : 0);
  log.Log(QString::asprintf("sfpint=%.0f krav max 2018=%.0f", sfpint, limit));
  for (const char *n : {"F_EFF", "F_EFF_MIN_2018", "F_EFF_OK_2018"}) e[n].SetAsInteger(0);
}

bool TEcodesignUtils::Complies() const {
  const TDataList &e = fAggregate.EcodesignData();
  if (e["VENHET"].AsString().startsWith("D"))
    return e["NT_OK_2018"].AsInteger() == 1 && e["SFP_OK_2018"].AsInteger() == 1;
  return e["SFP_OK_2018"].AsInteger() == 1 && e["F_EFF_OK_2018"].AsInteger() == 1;
}

QString TEcodesignUtils::VerdictText() const {
  return Complies() ? Tr("Aggregatet uppfyller Ekodesign 2018.") : Tr("Aggregatet uppfyller inte Ekodesign 2018.");
}

namespace {

// The information a manufacturer states for each non-residential unit (the regulation's annex
// on information requirements), with this unit's values: the table ecodesign_info_data
// (ITEM, TITLE, VALUE, UNIT). A value the program does not have says so; no item is left out.
void WriteInformationList(TAggregate &a) {
  IDBQuery handle = dmData().GetTempQuery();
  QSqlQuery &q = handle->Query();
  if (handle->TableExists("ecodesign_info_data")) Exec(q, "drop table ecodesign_info_data");
  Exec(q, "create table ecodesign_info_data (RepId integer primary key autoincrement, ITEM varchar(5), "
          "TITLE varchar(200), VALUE varchar(80), UNIT varchar(20))");
  handle->Connection().ForgetSchema("ecodesign_info_data");
  const QString missing = Tr("ej tillgängligt");
  char item = 'a';
  const auto add = [&](const QString &title, const QString &value, const QString &unit = QString()) {
    const bool known = !value.trimmed().isEmpty();
    Exec(q, "insert into ecodesign_info_data (ITEM, TITLE, VALUE, UNIT) values (?, ?, ?, ?)",
         {QString(QChar(item++)) + ")", title, known ? value : missing, known ? unit : QString()});
  };
  const TDataList &e = a.EcodesignData();
  const bool bidirectional = e.CurrentRow() && e["VENHET"].AsString().startsWith("D");
  const TAggregatePart *vvx = a.FindPart(ptExchanger);
  const auto fanValue = [&](TAirStream stream, const char *name) {
    const TAggregatePart *fan = a.FindPart(ptFan, stream);
    const TDataList *calc = fan ? fan->CalcData() : nullptr;
    return calc && calc->CurrentRow() && calc->HasItem(name) ? calc->AsFloatDef(name, 0) : 0.0;
  };
  const auto pair = [&](double supply, double extract, int decimals) {
    if (!(supply > 0)) return QString();
    return a.IsSupplyOnly() || !(extract > 0) ? FormatNumber(supply, decimals)
                                               : FormatNumber(supply, decimals) + " / " + FormatNumber(extract, decimals);
  };

  add(Tr("Tillverkarens namn eller varumärke"), ReadCompanyIdentity().Name);
  add(Tr("Tillverkarens modellbeteckning"),
      (a.IsCompactSeries() ? QString("QVA ") : QString()) + a.Size());
  add(Tr("Deklarerad typologi"), bidirectional ? Tr("NRVU, dubbelriktad (BVU)")
                                               : Tr("NRVU, enkelriktad (UVU)"));
  add(Tr("Typ av drivning"), Tr("Varvtalsreglerad"));
  add(Tr("Typ av värmeåtervinningssystem"), vvx ? GetVVXName(a.SeriesId(), a.VVXType()) : Tr("Ingen"));
  add(Tr("Värmeåtervinningens termiska verkningsgrad"),
      vvx && e.CurrentRow() ? FormatNumber(e["VVX_NT"].AsFloat(), 1) : (vvx ? QString() : Tr("ej tillämpligt")),
      vvx ? "%" : QString());
  add(Tr("Nominellt flöde"), FormatFlow(a.FlowSa()), "m³/s");
  const double power = fanValue(AsIn, "ELEFF") + fanValue(AsOut, "ELEFF");
  add(Tr("Effektiv eleffekt"), power > 0 ? FormatNumber(power, 2) : QString(), "kW");
  add("SFPint", e.CurrentRow() ? FormatNumber(e["SFP_INT"].AsFloat(), 0) : QString(), "W/(m³/s)");
  const TUnitClasses classes = UnitClasses(a);
  add(Tr("Frontalhastighet vid dimensionerande flöde"),
      classes.FaceVelocity > 0 ? FormatNumber(classes.FaceVelocity, 2) : QString(), "m/s");
  add(Tr("Nominellt externt tryck (Δps,ext) tilluft / frånluft"),
      a.IsSupplyOnly() ? QString::number(a.ExPressSa()) : QString::number(a.ExPressSa()) + " / " + QString::number(a.ExPressEa()),
      "Pa");
  add(Tr("Internt tryckfall i ventilationskomponenter (Δps,int) tilluft / frånluft"),
      pair(fanValue(AsIn, "DPINT"), fanValue(AsOut, "DPINT"), 0), "Pa");
  add(Tr("Internt tryckfall i övriga komponenter (Δps,add)"), QString());
  add(Tr("Fläktarnas statiska verkningsgrad enligt förordning (EU) nr 327/2011"), QString());
  add(Tr("Högsta externa läckage från höljet och högsta interna läckage eller överföring"), QString());
  add(Tr("Filtrens energiprestanda"), QString());
  add(Tr("Visuell filtervarning"), QString());
  const double toSurroundings =
      10 * std::log10(std::pow(10, a.CalcData().AsFloatDef("TDBATOTO", 0) / 10) +
                      (a.IsSupplyOnly() ? 0 : std::pow(10, a.CalcData().AsFloatDef("FDBATOTO", 0) / 10)));
  add(Tr("Höljets ljudeffektnivå (LWA)"), a.CalcData().AsFloatDef("TDBATOTO", 0) > 0 ? FormatNumber(toSurroundings, 0) : QString(),
      "dB(A)");
  add(Tr("Webbadress för demonteringsanvisningar"), ReadCompanyIdentity().Web);
}

} // namespace

void TEcodesignUtils::PrepareEcodesignReport() {
  WriteInformationList(fAggregate);
  IDBQuery handle = dmData().GetTempQuery();
  QSqlQuery &q = handle->Query();
  if (handle->TableExists("ecodesign_rep_data")) Exec(q, "drop table ecodesign_rep_data");
  Exec(q, "create table ecodesign_rep_data (DataText varchar(120), RowStyle varchar(5))");
  handle->Connection().ForgetSchema("ecodesign_rep_data");
  auto add = [&](const QString &text, const char *style) {
    Exec(q, "insert into ecodesign_rep_data (DataText, RowStyle) values (?, ?)", {text, QString(style)});
  };
  // Each verdict names the requirement it answers.
  auto verdict = [&](const char *flag, const QString &requirement) {
    add(Format(fAggregate.EcodesignData()[flag].AsInteger() == 1 ? Tr("Ventilationsenheten uppfyller krav 2018 för %s")
                                                                  : Tr("Ventilationsenheten uppfyller INTE krav 2018 för %s"),
               {requirement}),
        "BD");
  };
  const TDataList &e = fAggregate.EcodesignData();
  const bool bidirectional = e["VENHET"].AsString().startsWith("D");
  add(Tr("Ventilationsenhet avsedd för annat än bostäder med varvtalsreglerade fläktar."), "");
  add(bidirectional ? Tr("Typ: Dubbelriktad") : Tr("Typ: Enkelriktad"), "D");
  auto sfp = [&] {
    add(Tr("SFPint = ") + FormatNumber(e["SFP_INT"].AsFloat(), 0) + " W/(m³/s)", "");
    add(Tr("Krav enligt förordningen: 2018 max ") + FormatNumber(e["SFP_INT_MAX_2018"].AsFloat(), 0) + " W/(m³/s)", "");
  };
  if (bidirectional) {
    add(Tr("Tilluftens torra temperaturverkningsgrad = ") + FormatNumber(e["VVX_NT"].AsFloat(), 1) + " %", "");
    add(Tr("Krav enligt förordningen: 2018 min ") + QString::number(e["NT_MIN_2018"].AsInteger()) + " %", "");
    verdict("NT_OK_2018", Tr("temperaturverkningsgrad"));
    sfp();
    add(Tr("Effektivitetsbonus (E) 2018 = ") + FormatNumber(e["E_BON_2018"].AsFloat(), 0), "");
    add(Tr("Filterkorrektion (F) 2018 = ") + QString::number(e["F_KORR_2018"].AsInteger()), "");
    verdict("SFP_OK_2018", "SFPint");
  } else {
    sfp();
    verdict("SFP_OK_2018", "SFPint");
    add(Tr("Total Fläkteffektivitet = ") + FormatNumber(e["F_EFF"].AsFloat(), 1) + " %", "");
    add(Tr("Krav enligt förordningen: 2018 min ") + FormatNumber(e["F_EFF_MIN_2018"].AsFloat(), 1) + " %", "");
    verdict("F_EFF_OK_2018", Tr("fläkteffektivitet"));
  }
}
