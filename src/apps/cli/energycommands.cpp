#include "energycommands.h"
#include "data/inputcheck.h"
#include "cli.h"
#include "calc/energy.h"
#include "calc/lcc.h"
#include "session/designsession.h"
#include "report/reportprep.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const char *const LccResultKeys[] = {"R_P0EE", "R_P0EV", "T_QV",    "F_QV",    "T_ELEFF", "F_ELEFF", "T_SP",
                                     "F_SP",   "T_EFF",  "F_EFF",   "T_LCC",   "F_LCC",   "VVX_S0",  "VVX_S1",
                                     "VVX_S2", "VVX_S",  "VVX_EFF", "VVX_LCC", "TOT_LCC", "SV"};

QString KeyError(const QString &key, const QString &value) {
  return Format(Tr("Ogiltigt värde för %s: %s"), {key, value});
}

double Number(const QString &key, const QString &value) {
  bool ok = false;
  double v = value.trimmed().toDouble(&ok); // the C form first: 0.55
  if ((!ok && !TryStrToFloat(value, v)) || !std::isfinite(v)) throw EError(KeyError(key, value));
  return v;
}

// The evaluations need the fans' results of a calculation.
json Value(const TDataField &f) {
  const QVariant v = f.Value();
  if (f.IsEmpty() || v.isNull()) return nullptr;
  if (v.typeId() == QMetaType::QString) return v.toString().toStdString();
  return v.toDouble();
}

QString Text(const TDataField &f) {
  if (f.Units() == "m³/s" || f.Name() == "TQ" || f.Name() == "FQ")
    return FormatFlow(f.AsFloat()) + " " + FlowUnitText();
  const QString unit = f.Units();
  return f.FormatOutput() + (unit.isEmpty() ? QString() : " " + Tr(unit));
}

// The chart moved from the temporary folder to where the person asked for it; empty when no
// file was asked for or no chart was drawn.
QString KeepChart(const QString &temporary, const QString &wanted) {
  if (wanted.isEmpty() || temporary.isEmpty()) return QString();
  const QString folder = QFileInfo(wanted).absolutePath();
  if (!QFileInfo(folder).isDir()) throw EError(Format(Tr("Mappen %s finns inte."), {folder}));
  QFile::remove(wanted);
  if (!QFile::copy(temporary, wanted)) throw EError(Format(Tr("Kan inte skriva diagrammet %s."), {wanted}));
  return QFileInfo(wanted).absoluteFilePath();
}

} // namespace

namespace EnergyCommands {

void ApplyFeatures(const QString &list) {
  for (const QString &raw : list.split(',', Qt::SkipEmptyParts)) {
    const QString f = raw.trimmed().toLower();
    if (f == "price")
      Config().SetPriceMode(true);
    else if (f == "lcc")
      Config().SetLccEnabled(true);
    else if (f == "energy")
      Config().SetEnergyEnabled(true);
    else
      throw EUsage{"unknown feature: " + raw + " (price, lcc, energy)"};
  }
}

void SetInput(TAggregate &a, const QString &key, const QString &value) {
  const bool energy = key.startsWith("energy.");
  const QString field = key.mid(energy ? 7 : 4).toUpper();
  if (energy) {
    static const QStringList inputs = {"DTYP", "DTID", "MTEMP", "EPRIS", "TPRIS"};
    TDataList &e = a.EnergyData();
    if (!inputs.contains(field) || !e.HasItem(field)) throw EError(Format(Tr("Okänd nyckel: %s"), {key}));
    FillUneditedEvaluationInputs(a, {rtEnergy});
    if (field == "DTYP") {
      if (value != "D" && value != "H") throw EError(KeyError(key, value));
      e[field].SetAsString(value);
    } else {
      SetFieldInput(e[field], key, value); // the definition's range
    }
    ShareEvaluationInputs(a, rtEnergy);
    return;
  }
  static const QStringList inputs = {
      "SA",      "P0EE",    "PEE",     "POEE", "P0EV",    "PEV",    "POEV", "RK",   "TB",   "KSV",    "DRIFT",
      "TGUT",    "TGUF",    "TM",      "TD",   "VVX_TYP", "VVX_NT", "T_KV", "F_KV", "T_Q",  "F_Q",    "T_DPEXT",
      "F_DPEXT", "T_DPINT", "F_DPINT", "T_FN", "F_FN",    "T_MN",   "F_MN", "T_RN", "F_RN", "T_TOTN", "F_TOTN"};
  TDataList &l = a.LccData();
  if (!inputs.contains(field) || !l.HasItem(field)) throw EError(Format(Tr("Okänd nyckel: %s"), {key}));
  FillUneditedEvaluationInputs(a, {rtLcc});
  if (field == "DRIFT") {
    if (value != "K" && value != "V") throw EError(KeyError(key, value));
    l[field].SetAsString(value);
  } else if (field == "VVX_TYP") {
    if (!QStringList{"R", "P", "B", "V", ""}.contains(value)) throw EError(KeyError(key, value));
    l[field].SetAsString(value);
  } else if (field == "TGUF") {
    const double v = Number(key, value);
    if (v != 20 && v != 22) throw EError(KeyError(key, value));
    l[field].SetAsFloat(v);
  } else {
    SetFieldInput(l[field], key, value); // the definition's range
  }
  ShareEvaluationInputs(a, rtLcc);
}

int Energy(TDesignSession &session, bool asJson, const QString &chartFile, QTextStream &out) {
  if (!Config().EnergyEnabled())
    throw EError(Tr("Energifunktionerna är avstängda (EnergyEnabled i [CONFIG], eller --features energy)."));
  TAggregate &a = session.Aggregate();
  RequireCurrentResults(session);
  FillUneditedEvaluationInputs(a, {rtEnergy});
  TEnergyUtils energy(&a);
  const std::unique_ptr<TDataList> results = energy.CalcEnergy();
  energy.PrepareEnergyReport(*results);
  const QString chart = KeepChart(energy.ChartFileName, chartFile);
  if (asJson) {
    json all = json::object();
    for (int i = 0; i < results->Count(); ++i) all[results->Items(i).Name().toStdString()] = Value(results->Items(i));
    if (!chart.isEmpty()) all["chart"] = chart.toStdString();
    out << QString::fromStdString(all.dump(2)) << '\n';
    return ecOk;
  }
  for (int i = 0; i < results->Count(); ++i) {
    const TDataField &f = results->Items(i);
    out << f.Name() << '\t' << (f.FieldDef()->FieldType() == TFieldType::ftString ? f.AsString() : f.FormatOutput())
        << '\n';
  }
  if (!chart.isEmpty()) out << "chart\t" << chart << '\n';
  return ecOk;
}

int Lcc(TDesignSession &session, bool asJson, const QString &chartFile, QTextStream &out) {
  if (!Config().LccEnabled())
    throw EError(Tr("LCC-funktionerna är avstängda (LccEnabled i [CONFIG], eller --features lcc)."));
  TAggregate &a = session.Aggregate();
  RequireCurrentResults(session);
  FillUneditedEvaluationInputs(a, {rtLcc});
  TLccUtils lcc(a);
  lcc.CalcLcc();
  session.Save();
  lcc.PrepareLccReport();
  const QString chart = KeepChart(lcc.ChartFileName, chartFile);
  TDataList &l = a.LccData();
  if (asJson) {
    json inputs = json::object(), results = json::object();
    for (int i = 0; i < l.Count(); ++i) {
      const TDataField &f = l.Items(i);
      if (!f.FieldDef()->Writeable()) continue;
      bool result = false;
      for (const char *k : LccResultKeys) result = result || f.Name() == k;
      (result ? results : inputs)[f.Name().toStdString()] = Value(f);
    }
    json all = {{"inputs", inputs}, {"results", results}};
    if (!chart.isEmpty()) all["chart"] = chart.toStdString();
    out << QString::fromStdString(all.dump(2)) << '\n';
    return ecOk;
  }
  for (const char *k : LccResultKeys) out << k << '\t' << Text(l[k]) << '\n';
  if (!chart.isEmpty()) out << "chart\t" << chart << '\n';
  return ecOk;
}

} // namespace EnergyCommands
