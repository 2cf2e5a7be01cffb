#include "calc/energy.h"
#include "calc/barchart.h"
#include "calc/psychrometrics.h"
#include "data/datamodule.h"
#include "model/aggregate.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QDir>
#include <cmath>

const TEnergyResultField EnergyResultFields[34] = {
    {"TQ", TFieldType::ftFloat, 2},        {"FQ", TFieldType::ftFloat, 2},        {"TPTOT", TFieldType::ftFloat, 0},
    {"FPTOT", TFieldType::ftFloat, 0},     {"TTEMP", TFieldType::ftFloat, 1},     {"FTEMP", TFieldType::ftFloat, 1},
    {"TFN", TFieldType::ftFloat, 1},       {"FFN", TFieldType::ftFloat, 1},       {"TTOTN", TFieldType::ftFloat, 1},
    {"FTOTN", TFieldType::ftFloat, 1},     {"MTEMP", TFieldType::ftFloat, 1},     {"DUT", TFieldType::ftFloat, 1},
    {"EPRIS", TFieldType::ftFloat, 2},     {"TPRIS", TFieldType::ftFloat, 2},     {"DTID", TFieldType::ftInteger, 0},
    {"DTYP", TFieldType::ftString, -1},    {"VVXTYP", TFieldType::ftString, -1},  {"VVXNT", TFieldType::ftFloat, 1},
    {"EBEHO", TFieldType::ftFloat, 0},     {"ETILLS", TFieldType::ftFloat, 0},    {"EATERV", TFieldType::ftFloat, 0},
    {"EFLAKT", TFieldType::ftFloat, 0},    {"ETF", TFieldType::ftFloat, 0},       {"EFF", TFieldType::ftFloat, 0},
    {"ETOT", TFieldType::ftFloat, 0},      {"KFLAKT", TFieldType::ftFloat, 0},    {"KTILLS", TFieldType::ftFloat, 0},
    {"KTOT", TFieldType::ftFloat, 0},      {"TEMPTILLS", TFieldType::ftFloat, 1}, {"TEMPMTF", TFieldType::ftFloat, 1},
    {"EFFBTILLS", TFieldType::ftFloat, 1}, {"EFFBFLAKT", TFieldType::ftFloat, 1},
    {"EAVFROST", TFieldType::ftFloat, 0},  {"TAVFROST", TFieldType::ftFloat, 0},
};

TColdHours ColdHours(double below, double mean, bool daytime) {
  constexpr double YearAmplitude = 10.5, DayAmplitude = 3.5, Pi = 3.14159265358979323846;
  const double sigma = std::sqrt(4.0 * 4.0 - DayAmplitude * DayAmplitude / 2);
  TColdHours c;
  for (int d = 0; d < 365; ++d) {
    const double year = mean - YearAmplitude * std::cos(2 * Pi * (d + 0.5) / 365);
    for (int h = 0; h < (daytime ? 12 : 24); ++h) {
      const double mu = year + DayAmplitude * std::sin(2 * Pi * (h + 0.5) / 24);
      const double z = (below - mu) / sigma;
      const double cdf = 0.5 * std::erfc(-z / std::sqrt(2.0));
      const double pdf = std::exp(-z * z / 2) / std::sqrt(2 * Pi);
      c.Hours += cdf;
      c.DegreeHours += (below - mu) * cdf + sigma * pdf;
    }
  }
  return c;
}

TFrostProtection FrostProtection(double te, double rhExtract, double eta, double mean, bool daytime,
                                 double hoursShare, double scale) {
  TFrostProtection f;
  if (!(eta > 0) || !(rhExtract > 0)) return f;
  f.FrostLimit = std::min(0.0, DewPoint(MoistureContent(te, rhExtract)));
  f.OutdoorLimit = te - (te - f.FrostLimit) / eta;
  const TColdHours cold = ColdHours(f.OutdoorLimit, mean, daytime);
  f.Hours = cold.Hours * hoursShare;
  f.Heat = scale * eta * cold.DegreeHours;
  return f;
}

namespace {

constexpr double RhoC = 1.2; // kJ per m³ and K
const char *const MeanColumns[15] = {"MINUS3", "MINUS2", "MINUS1", "NOLL",  "PLUS1", "PLUS2",  "PLUS3", "PLUS4",
                                     "PLUS5",  "PLUS6",  "PLUS7",  "PLUS8", "PLUS9", "PLUS10", "PLUS11"};

double Value(const TDataList *list, const char *name) { return list ? list->AsFloatDef(name, 0) : 0; }

// The fan's own efficiency: as calculated, else the total over the motor's when the fan
// library gave the motor's; 0 when neither is known.
double FanEfficiency(const TDataList *calc) {
  const double fn = Value(calc, "FN"), mn = Value(calc, "MN");
  if (fn > 0) return fn;
  return mn > 0 ? std::min(100.0, Value(calc, "TOTN") * 100 / mn) : 0;
}

QString InternalError(const QString &detail) { return Tr("Internal error energy calculation. ") + detail; }

} // namespace

void TEnergyUtils::LoadTable() {
  if (FLoaded) return;
  IDBQuery handle = dmData().GetSysQuery();
  QSqlQuery &q = handle->Query();
  Exec(q, "select TYP, GRADER, MINUS3, MINUS2, MINUS1, NOLL, PLUS1, PLUS2, PLUS3, PLUS4, PLUS5, PLUS6, PLUS7, "
          "PLUS8, PLUS9, PLUS10, PLUS11 from ENERGI_GRADTIM order by TYP, GRADER");
  while (q.next()) {
    TGradRow row;
    row.Typ = q.value(0).toString();
    row.Grader = q.value(1).toInt();
    for (int i = 0; i < 15; ++i) {
      bool ok = false;
      row.Values[i] = q.value(2 + i).toDouble(&ok);
      if (!ok || !std::isfinite(row.Values[i]) || row.Values[i] < 0)
        throw EError(
            InternalError(Format("ENERGI_GRADTIM %s, %d: %s", {row.Typ, QString::number(row.Grader), MeanColumns[i]})));
    }
    FRows.push_back(row);
  }
  FLoaded = true;
}

const TEnergyUtils::TGradRow *TEnergyUtils::FindRow(QChar typ, int grader) {
  LoadTable();
  for (const TGradRow &r : FRows)
    if (r.Typ.size() == 1 && r.Typ.at(0) == typ && r.Grader == grader) return &r;
  return nullptr;
}

double TEnergyUtils::DegreeHours(const QString &type, double mean, double base) {
  if (!std::isfinite(mean) || !std::isfinite(base) || std::fabs(mean) > 1e6 || std::fabs(base) > 1e6)
    throw EError(InternalError(Format(Tr("eSeek unable to locate %s, %d."), {type.left(1), "?"})));
  const QChar typ = type.isEmpty() ? QChar() : type.at(0);
  const int tFloor = int(std::floor(base));
  const double wT = base - tFloor;
  const TGradRow *row = FindRow(typ, tFloor);
  if (!row) {
    if (base > 25) throw EError(Tr("Energiberäkning kan ej ske med tilluftstemperatur högre än 25."));
    throw EError(InternalError(Format(Tr("eSeek unable to locate %s, %d."), {QString(typ), QString::number(tFloor)})));
  }
  const int aFloor = int(std::floor(mean));
  const double wA = mean - aFloor;
  int c1, c2;
  if (aFloor >= -3 && aFloor <= 10) {
    c1 = aFloor + 3;
    c2 = c1 + 1;
  } else if (aFloor == 11 || aFloor == 12) {
    c1 = c2 = 14;
  } else {
    throw EError(InternalError(Format(Tr("FieldSeek index %d not found."), {QString::number(aFloor)})));
  }
  auto pair = [&](const TGradRow &r) { return r.Values[c1] - wA * std::fabs(r.Values[c1] - r.Values[c2]); };
  const double g1 = pair(*row);
  double g2 = g1;
  if (wT != 0) {
    const TGradRow *next = FindRow(typ, tFloor + 1);
    g2 = pair(next ? *next : *row);
  }
  return g1 + wT * std::fabs(g1 - g2);
}

TEnergyInput TEnergyUtils::GatherInput() const {
  TEnergyInput in;
  if (!fAggregate) return in;
  TAggregate &a = *fAggregate;
  const TDataList &e = a.EnergyData();
  if (e.Count() > 0 && e.HasItem("DTYP")) in.DTYP = e["DTYP"].AsString().trimmed();
  in.DTID = e.AsIntegerDef("DTID", 0);
  in.MTEMP = e.AsFloatDef("MTEMP", 0);
  in.EPRIS = e.AsFloatDef("EPRIS", 0);
  in.TPRIS = e.AsFloatDef("TPRIS", 0);
  in.Q = a.FlowSa();
  in.QE = a.FlowEa();
  in.Te = a.TechData().AsFloatDef("VTGF", 0);
  in.RHe = a.TechData().AsFloatDef("RFFV", 0);
  in.Tdut = a.TechData().AsFloatDef("VTGDIM", 0);
  if (const TAggregatePart *heater = a.FindPart(ptHeater)) {
    const double tgu = Value(heater->TechData(), "TGU");
    if (a.HeaterType() > 1 && tgu != 0) in.Ts = tgu;
  }
  if (const TAggregatePart *vvx = a.FindPart(ptExchanger)) {
    in.Eta = Value(vvx->CalcData(), "NT");
    in.Rotary = vvx->IsPartType(ptRotateExchanger);
  }
  if (const TAggregatePart *fan = a.FindPart(ptFan, AsIn)) {
    in.Ps = Value(fan->CalcData(), "ELEFF");
    in.TPTOT = Value(fan->CalcData(), "PTOT");
    in.TFN = FanEfficiency(fan->CalcData());
    in.TTOTN = Value(fan->CalcData(), "TOTN");
  }
  if (const TAggregatePart *fan = a.FindPart(ptFan, AsOut)) {
    in.Pe = Value(fan->CalcData(), "ELEFF");
    in.FPTOT = Value(fan->CalcData(), "PTOT");
    in.FFN = FanEfficiency(fan->CalcData());
    in.FTOTN = Value(fan->CalcData(), "TOTN");
  }
  return in;
}

std::unique_ptr<TDataList> TEnergyUtils::CalcEnergy() { return CalcEnergy(GatherInput()); }

void TEnergyUtils::EnergyDataToGui(TEnergyPanel &panel) const {
  const TDataList *e = fAggregate ? &fAggregate->EnergyData() : nullptr;
  const QString dtyp = e && e->HasItem("DTYP") ? (*e)["DTYP"].AsString().trimmed() : QString();
  if (dtyp.isEmpty()) {
    panel = TEnergyPanel{3200, 6.4, 0.55, 0.55, 1};
    return;
  }
  panel.DtypIndex = dtyp == "D" ? 1 : 0;
  panel.DTID = e->AsFloatDef("DTID", 0);
  panel.MTEMP = e->AsFloatDef("MTEMP", 0);
  panel.EPRIS = e->AsFloatDef("EPRIS", 0);
  panel.TPRIS = e->AsFloatDef("TPRIS", 0);
}

int TEnergyUtils::OperatingHours(int dtypIndex) { return dtypIndex == 0 ? 8760 : 3200; }

void TEnergyUtils::ApplyOperatingType(TEnergyPanel &panel) { panel.DTID = OperatingHours(panel.DtypIndex); }

void TEnergyUtils::GuiToEnergyData(const TEnergyPanel &panel) {
  if (!fAggregate || fAggregate->EnergyData().Count() == 0) throw EError(Tr("Saknar data för energi-beräkning."));
  TDataList &e = fAggregate->EnergyData();
  e["DTYP"].SetAsString(panel.DtypIndex == 0 ? "H" : "D");
  const struct {
    const char *Key;
    double Value;
  } values[] = {{"DTID", panel.DTID}, {"MTEMP", panel.MTEMP}, {"EPRIS", panel.EPRIS}, {"TPRIS", panel.TPRIS}};
  for (const auto &v : values)
    if (e.HasItem(v.Key)) e[v.Key].SetAsFloat(v.Value);
}

std::unique_ptr<TDataList> TEnergyUtils::CalcEnergy(const TEnergyInput &in) {
  if (in.DTYP.isEmpty()) throw EError(Tr("Saknar data för energi-beräkning."));
  // Every step below divides by the supply flow: no flow, no evaluation.
  if (!(in.Q > 0) || !std::isfinite(in.Q)) throw EError(Tr("Energiberäkning kan ej ske utan tilluftsflöde."));
  if (!(in.Eta >= 0 && in.Eta < 100))
    throw EError(Format(Tr("Energiberäkning: värmeväxlarens temperaturverkningsgrad %s ligger utanför 0 till under 100 %."),
                        {QString::number(in.Eta)}));
  if (!(in.DTID >= 0 && in.DTID <= 8784))
    throw EError(Format(Tr("Energiberäkning: drifttiden %s h/år ligger utanför 0 till 8784 h/år."),
                        {QString::number(in.DTID)}));
  const double H = in.DTYP == "D" ? 4380 : 8760;
  const double m = in.Q * RhoC * in.DTID / H;
  const double eta = in.Eta / 100;
  double P = in.Q * RhoC * (in.Ts - in.Tdut) - in.Ps - in.Q * RhoC * eta * (in.Te - in.Tdut);
  if (P < 0) P = 0;
  const double tmtf = in.Ts - in.Ps / (in.Q * RhoC);
  auto G = [&](double t) { return DegreeHours(in.DTYP, in.MTEMP, t); };
  const double gTs = G(in.Ts);
  const double gTmtf = G(tmtf);
  const double ebeho = m * gTs;
  const double eflakt = m * (gTs - gTmtf);
  double eaterv;
  if (in.Te >= tmtf && eta > 0) {
    double tb = (tmtf - in.Te * eta) / (1 - eta);
    if (tb < 0) tb = 0;
    const double gTb = G(tb);
    eaterv = m * (gTmtf - gTb + eta * gTb);
  } else {
    eaterv = m * eta * G(in.Te);
  }
  // Frost protection of the wheel: the heat it does not recover in the coldest hours.
  const TFrostProtection frost = in.Rotary ? FrostProtection(in.Te, in.RHe, eta, in.MTEMP, in.DTYP == "D",
                                                             in.DTID / H, m)
                                           : TFrostProtection();
  eaterv = std::max(0.0, eaterv - frost.Heat);
  const double etills = ebeho - eflakt - eaterv;
  const double etot = (in.Ps + in.Pe) * in.DTID;
  const double kflakt = etot * in.EPRIS;
  const double ktills = etills * in.TPRIS;

  auto list = std::make_unique<TDataList>();
  for (const TEnergyResultField &f : EnergyResultFields) list->AddFieldDataDef(f.Key, f.Type, f.Decimals);
  list->AddRow();
  TDataList &r = *list;
  r["TQ"].SetAsFloat(in.Q);
  r["FQ"].SetAsFloat(in.QE);
  r["TPTOT"].SetAsFloat(in.TPTOT);
  r["FPTOT"].SetAsFloat(in.FPTOT);
  r["TTEMP"].SetAsFloat(in.Ts);
  r["FTEMP"].SetAsFloat(in.Te);
  r["TFN"].SetAsFloat(in.TFN);
  r["FFN"].SetAsFloat(in.FFN);
  r["TTOTN"].SetAsFloat(in.TTOTN);
  r["FTOTN"].SetAsFloat(in.FTOTN);
  r["MTEMP"].SetAsFloat(in.MTEMP);
  r["DUT"].SetAsFloat(in.Tdut);
  r["EPRIS"].SetAsFloat(in.EPRIS);
  r["TPRIS"].SetAsFloat(in.TPRIS);
  r["DTID"].SetAsInteger(in.DTID);
  r["DTYP"].SetAsString(in.DTYP);
  r["VVXTYP"].SetAsString(in.Rotary ? Tr("Roterande VVX") : QString());
  r["VVXNT"].SetAsFloat(in.Eta);
  r["EBEHO"].SetAsFloat(ebeho);
  r["ETILLS"].SetAsFloat(etills);
  r["EATERV"].SetAsFloat(eaterv);
  r["EFLAKT"].SetAsFloat(eflakt);
  r["ETF"].SetAsFloat(in.DTID * in.Ps);
  r["EFF"].SetAsFloat(in.DTID * in.Pe);
  r["ETOT"].SetAsFloat(etot);
  r["KFLAKT"].SetAsFloat(kflakt);
  r["KTILLS"].SetAsFloat(ktills);
  r["KTOT"].SetAsFloat(kflakt + ktills);
  r["TEMPTILLS"].SetAsFloat(tmtf - P / (in.Q * RhoC));
  r["TEMPMTF"].SetAsFloat(tmtf);
  r["EFFBTILLS"].SetAsFloat(P);
  r["EFFBFLAKT"].SetAsFloat(in.Ps + in.Pe);
  r["EAVFROST"].SetAsFloat(frost.Heat);
  r["TAVFROST"].SetAsFloat(frost.Hours);
  return list;
}

void TEnergyUtils::PrepareEnergyReport(const TDataList &results, const QString &folder) {
  // The chart: the shares of the heating need.
  TStackedBarChart chart;
  chart.Width = 800;
  chart.Height = 150;
  chart.LegendOnTop = false;
  const double need = results["EBEHO"].AsFloat();
  const struct {
    const char *Name;
    const char *Key;
  } shares[] = {{N_("Tillsatsvärme"), "ETILLS"}, {N_("Återvunnen"), "EATERV"}, {N_("Från TF"), "EFLAKT"}};
  if (need > 0)
    for (const auto &s : shares) {
      const double v = results[s.Key].AsFloat();
      if (v != 0) chart.Series.push_back({Tr(s.Name), v / need * 100, ChartSeriesColour(int(chart.Series.size()))});
    }
  const QString chartFile = QDir(folder.isEmpty() ? GetTempFolder() : folder).filePath("EnergyChart.svg");
  ChartFileName = WriteChart(chart, chartFile) ? chartFile : QString();

  // Every value as text, then the captions.
  QStringList names;
  QStringList values;
  for (int i = 0; i < results.Count(); ++i) {
    const TDataField &f = results.Items(i);
    names << f.Name();
    if (f.Name() == "TQ" || f.Name() == "FQ")
      values << FormatFlow(f.AsFloat());
    else if ((f.Name() == "TFN" || f.Name() == "FFN") && !(f.AsFloat() > 0))
      values << "–"; // the fan library gives no efficiency of the fan alone
    else if (f.Name() == "DTYP")
      values << (f.AsString() == "D" ? Tr("Dagdrift") : Tr("Heldygn"));
    else
      values << f.FormatOutput();
  }
  // A printed total is the sum of the printed parts above it.
  auto sumOfPrinted = [&](const char *total, std::initializer_list<const char *> parts) {
    double sum = 0;
    for (const char *part : parts) sum += RoundHalfEven(results[part].AsFloat(), results[part].Decimals());
    values[names.indexOf(total)] = FormatNumber(sum, results[total].Decimals());
  };
  sumOfPrinted("EBEHO", {"ETILLS", "EATERV", "EFLAKT"});
  sumOfPrinted("ETOT", {"ETF", "EFF"});
  sumOfPrinted("KTOT", {"KFLAKT", "KTILLS"});
  auto caption = [&](const char *name, const QString &value) {
    names << name;
    values << value;
  };
  caption("HeadPreset", Tr("FÖRUTSÄTTNINGAR"));
  caption("HeadSA", Tr("Tilluft"));
  caption("HeadEA", Tr("Frånluft"));
  caption("NameQ", Tr("Luftflöde"));
  caption("UnitQ", FlowUnitText());
  caption("NamePTOT", Tr("Totaltryck"));
  caption("UnitPTOT", Tr("Pa"));
  caption("NameTEMP", Tr("Temperatur"));
  caption("UnitTEMP", Tr("°C"));
  caption("NameFN", Tr("Fläktverkningsgrad"));
  caption("UnitFN", Tr("%"));
  caption("NameTOTN", Tr("Totalverkningsgrad"));
  caption("UnitTOTN", Tr("%"));
  caption("NameMTEMP", Tr("Årsmedeltemperatur"));
  caption("UnitMTEMP", Tr("°C"));
  caption("NameDUT", Tr("Dimensionerande utetemperatur"));
  caption("UnitDUT", Tr("°C"));
  caption("NameEPRIS", Tr("Energipris"));
  caption("UnitEPRIS", Tr("kr/kWh"));
  caption("NameTPRIS", Tr("Tillsatsvärmepris"));
  caption("UnitTPRIS", Tr("kr/kWh"));
  caption("NameDTID", Tr("Drifttid"));
  caption("UnitDTID", Tr("tim/år"));
  caption("NameDTYP", Tr("Drifttyp"));
  caption("UnitDTYP", QString());
  caption("NameVVXTYP", Tr("Värmeåtervinnare"));
  caption("NameVVXNT", Tr("Temperaturverkningsgrad"));
  caption("UnitVVXNT", Tr("%"));
  caption("HeadRecovery", Tr("ENERGIÅTERVINNING"));
  caption("NameETILLS", Tr("Tillsatsvärme"));
  caption("UnitETILLS", Tr("kWh"));
  caption("NameEATERV", Tr("Återvunnen"));
  caption("UnitEATERV", Tr("kWh"));
  caption("NameEFLAKT", Tr("Från TF"));
  caption("UnitEFLAKT", Tr("kWh"));
  caption("NameEBEHO", Tr("Totalt behov"));
  caption("UnitEBEHO", Tr("kWh"));
  caption("NameEAVFROST", Tr("Tillsatsvärme för frostskydd av värmeväxlaren"));
  caption("UnitEAVFROST", Tr("kWh"));
  caption("NameTAVFROST", Tr("Timmar med frostskydd"));
  caption("UnitTAVFROST", Tr("tim/år"));
  caption("HeadOperation", Tr("ENERGI FÖR DRIFT"));
  caption("NameETF", Tr("Tilluftsfläkt"));
  caption("UnitETF", Tr("kWh/år"));
  caption("NameEFF", Tr("Frånluftsfläkt"));
  caption("UnitEFF", Tr("kWh/år"));
  caption("NameETOT", Tr("Totalt"));
  caption("UnitETOT", Tr("kWh/år"));
  caption("HeadCost", Tr("Driftkostnad"));
  caption("NameKFLAKT", Tr("El till fläktar"));
  caption("UnitKFLAKT", Tr("kr/år"));
  caption("NameKTILLS", Tr("Tillsatsvärme"));
  caption("UnitKTILLS", Tr("kr/år"));
  caption("NameKTOT", Tr("Totalt"));
  caption("UnitKTOT", Tr("kr/år"));
  caption("HeadReqEff", Tr("Erforderliga effekter"));
  caption("NameEFFBTILLS", Tr("Tillsatsvärme"));
  caption("UnitEFFBTILLS", Tr("kW"));
  caption("NameEFFBFLAKT", Tr("El till fläktar"));
  caption("UnitEFFBFLAKT", Tr("kW"));
  caption("EFFBTILLS2",
          Format(Tr("(%s °C till %s °C)"), {results["TEMPTILLS"].FormatOutput(), results["TEMPMTF"].FormatOutput()}));

  IDBQuery handle = dmData().GetTempQuery();
  TConnection &temp = handle->Connection();
  QStringList columns, params;
  for (const QString &n : names) {
    columns << "[" + n + "] VARCHAR(32)";
    params << "?";
  }
  temp.BeginTransaction();
  try {
    if (handle->TableExists("energy_rep_data")) Exec(handle->Query(), "drop table energy_rep_data");
    Exec(handle->Query(), "CREATE TABLE ENERGY_REP_DATA (" + columns.join(", ") + ")");
    QVariantList bound;
    for (const QString &v : values) bound << v;
    Exec(handle->Query(), "insert into ENERGY_REP_DATA values (" + params.join(",") + ")", bound);
    temp.Commit();
  } catch (...) {
    temp.Rollback();
    throw;
  }
  temp.ForgetSchema();
}
