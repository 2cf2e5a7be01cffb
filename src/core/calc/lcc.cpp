#include "calc/lcc.h"
#include "calc/barchart.h"
#include "data/datamgr.h"
#include "model/aggregate.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QDir>
#include <cmath>
#include <vector>

const QMap<QString, double> LccPanelDefaults = {
    {"SA", 0},    {"P0EE", 0},    {"PEE", 0.4},   {"POEE", 2}, {"P0EV", 0},  {"PEV", 0.4},
    {"POEV", 2},  {"RK", 7},      {"TB", 20},     {"KSV", 1},  {"TGUT", 18}, {"TM", 7},
    {"TD", 8760}, {"T_KV", 0.65}, {"F_KV", 0.65}, {"T_RN", 0}, {"F_RN", 0},
};

namespace {

// The inputs the panel edits as numbers.
const char *const NumberKeys[] = {"SA",   "P0EE", "PEE",     "POEE",    "P0EV",    "PEV",     "POEV", "RK",
                                  "TB",   "KSV",  "TGUT",    "TM",      "TD",      "VVX_NT",  "T_KV", "F_KV",
                                  "T_Q",  "F_Q",  "T_DPEXT", "F_DPEXT", "T_DPINT", "F_DPINT", "T_FN", "F_FN",
                                  "T_MN", "F_MN", "T_RN",    "F_RN",    "T_TOTN",  "F_TOTN"};
const char *const VvxTypes[4] = {"R", "P", "B", "V"};

double ToDisplay(double flow) { return Config().FlowUnit() == fuPerHour ? flow * 3600 : flow; }
double FromDisplay(double shown) { return Config().FlowUnit() == fuPerHour ? shown / 3600 : shown; }

// Halves to the even neighbour, to the field's decimals.
double RoundTo(const TDataField &f, double value) {
  const int decimals = f.FieldDef()->DataDef() ? std::max(0, f.Decimals()) : 0;
  return RoundHalfEven(value, decimals);
}

int RoundWhole(double v) { return int(std::nearbyint(v)); }

double Float(const TDataList &l, const char *key) { return l.AsFloatDef(key, 0); }

} // namespace

double TLccUtils::PresentValueFactor(double years, double ratePercent) {
  if (ratePercent == 0) return years;
  const double r = ratePercent / 100;
  return (1 - std::pow(1 + r, -years)) / r;
}

double TLccUtils::Set(TDataList &lcc, const char *key, double value, bool round) {
  TDataField &f = lcc[key];
  if (!std::isfinite(value)) throw EError(Format(Tr("LCC-beräkningen gav inget värde för %s."), {key}));
  const double v = round ? RoundTo(f, value) : value;
  f.SetAsFloat(v);
  return v;
}

std::pair<int, int> TLccUtils::LccDegreeHours(const QString &key, int tguf, double tgut, double tm, double eta) {
  if (!(eta >= 0 && eta <= 90))
    throw EError(Format(Tr("LCC: värmeväxlarens temperaturverkningsgrad %s ligger utanför 0 till 90 %."),
                        {QString::number(eta)}));
  if (tguf != 20 && tguf != 22)
    throw EError(Format(Tr("LCC: frånluftstemperaturen %s °C finns inte i gradtimstabellen (20 eller 22 °C)."),
                        {QString::number(tguf)}));
  if (!(tgut >= LowestLccSupplyTemperature) || !std::isfinite(tgut))
    throw EError(Format(Tr("LCC: tilluftstemperaturen %s °C måste vara minst %s °C."),
                        {QString::number(tgut), QString::number(LowestLccSupplyTemperature)}));
  if (!std::isfinite(tm))
    throw EError(Format(Tr("LCC: årsmedeltemperaturen %s °C är inget tal."), {QString::number(tm)}));
  if (key.isEmpty()) throw EError(Tr("LCC: ingen värmeåtervinning att beräkna."));

  struct TRow {
    int NT, TM;
    double A, B, C, D, dA, dB, dC, dD;
  };
  std::vector<TRow> rows;
  {
    IDBQuery handle = dmData().GetSysQuery();
    QSqlQuery &q = handle->Query();
    Exec(q, "select NT, TM, A, B, C, D, dA, dB, dC, dD from LCC_GRADTIM where [KEY]=? order by NT, TM", {key});
    while (q.next()) {
      TRow r{q.value(0).toInt(), q.value(1).toInt(), 0, 0, 0, 0, 0, 0, 0, 0};
      double *v[8] = {&r.A, &r.B, &r.C, &r.D, &r.dA, &r.dB, &r.dC, &r.dD};
      for (int i = 0; i < 8; ++i) *v[i] = std::nearbyint(q.value(2 + i).toDouble()); // whole numbers
      rows.push_back(r);
    }
  }
  int ntLo = 0, ntHi = 0, tmLo = 0, tmHi = 0;
  bool ntHiFound = false, tmHiFound = false;
  for (const TRow &r : rows) {
    if (r.NT <= eta) ntLo = r.NT;
    if (!ntHiFound && r.NT > eta) {
      ntHi = r.NT;
      ntHiFound = true;
    }
  }
  // The mean temperatures: the largest tabulated one not above tm, the smallest above it.
  bool tmLoFound = false;
  for (const TRow &r : rows) {
    if (r.TM <= tm && (!tmLoFound || r.TM > tmLo)) {
      tmLo = r.TM;
      tmLoFound = true;
    }
    if (r.TM > tm && (!tmHiFound || r.TM < tmHi)) {
      tmHi = r.TM;
      tmHiFound = true;
    }
  }
  if (!tmLoFound) tmLo = 0;

  auto corner = [&](int nt, int t) -> std::pair<double, double> {
    for (const TRow &r : rows)
      if (r.NT == nt && r.TM == t) {
        if (key != "VVX") return {0, r.A};
        // The row holds the degree-hours at a supply temperature of 15 °C (A, B) and 17 °C
        // (C, D) and the slope above 17 °C (dC, dD). Between its supply temperatures the
        // degree-hours follow the straight line through them, and that line goes on below
        // 15 °C: the result moves continuously with the supply temperature and is the
        // table's own at 15 and 17 °C. The base is the 15 °C value, the rest the increment.
        const double at15 = tguf == 20 ? r.A : r.B, at17 = tguf == 20 ? r.C : r.D;
        const double above = tguf == 20 ? r.dC : r.dD;
        const double g = tgut <= 17 ? at15 + (at17 - at15) * (tgut - 15) / 2 : at17 + above * (tgut - 17);
        return {at15, double(RoundWhole(std::max(0.0, g) - at15))};
      }
    throw EError(QString("Unable to find row in LCC_GRADTIM (KEY=%1, NT=%2 and TM=%3)").arg(key).arg(nt).arg(t));
  };
  auto lerp = [](double x, double lo, double hi, double vLo, double vHi) {
    return hi == lo ? vLo : vLo + (x - lo) / (hi - lo) * (vHi - vLo);
  };
  const auto c00 = corner(ntLo, tmLo), c01 = corner(ntLo, tmHi), c10 = corner(ntHi, tmLo), c11 = corner(ntHi, tmHi);
  const double baseLo = lerp(eta, ntLo, ntHi, c00.first, c10.first);
  const double baseHi = lerp(eta, ntLo, ntHi, c01.first, c11.first);
  const double incLo = lerp(eta, ntLo, ntHi, c00.second, c10.second);
  const double incHi = lerp(eta, ntLo, ntHi, c01.second, c11.second);
  return {RoundWhole(lerp(tm, tmLo, tmHi, baseLo, baseHi)), RoundWhole(lerp(tm, tmLo, tmHi, incLo, incHi))};
}

void TLccUtils::CalcLcc() {
  TDataList &l = fAggregate.LccData();
  if (l.Count() == 0 || l["DRIFT"].AsString().trimmed().isEmpty())
    throw EError(Tr("Saknar data för beräkning av LCC."));
  const bool variable = l["DRIFT"].AsString().trimmed() != "K";

  Set(l, "T_QV", Float(l, "T_Q") * Float(l, "T_KV"), false);
  Set(l, "F_QV", Float(l, "F_Q") * Float(l, "F_KV"), false);
  const double tb = Float(l, "TB"), rk = Float(l, "RK"), td = Float(l, "TD");
  const double p0ee =
      Float(l, "P0EE") != 0 ? Float(l, "P0EE") : Float(l, "PEE") * PresentValueFactor(tb, rk - Float(l, "POEE"));
  const double rP0ee = Set(l, "R_P0EE", p0ee);

  for (const char *side : {"T", "F"}) {
    auto key = [&](const char *name) { return QString("%1_%2").arg(side, name).toLatin1(); };
    const double q = variable ? Float(l, key("QV")) : Float(l, key("Q"));
    const double dp = Float(l, key("DPEXT")) + Float(l, key("DPINT"));
    const double totn = Float(l, key("TOTN"));
    const double eleff = Set(l, key("ELEFF"), totn != 0 ? dp * q / 1000 / (totn / 100) : 0);
    const double sp = Set(l, key("SP"), q != 0 ? eleff / q : 0);
    if (sp != 0) {
      const double eff = Set(l, key("EFF"), sp * q * td);
      Set(l, key("LCC"), eff * rP0ee);
    } else {
      Set(l, key("EFF"), 0);
      Set(l, key("LCC"), 0);
    }
  }

  const double p0ev =
      Float(l, "P0EV") != 0 ? Float(l, "P0EV") : Float(l, "PEV") * PresentValueFactor(tb, rk - Float(l, "POEV"));
  const double rP0ev = Set(l, "R_P0EV", p0ev);

  const QString vvxTyp = l["VVX_TYP"].AsString().trimmed();
  const double vvxNt = Float(l, "VVX_NT");
  const bool recovery = !vvxTyp.isEmpty() && vvxNt > 0;
  if (recovery || fAggregate.FindPart(ptHeater, AsIn)) {
    const double eta = recovery ? vvxNt : 0;
    const int tguf = RoundWhole(Float(l, "TGUF"));
    const double tgut = Float(l, "TGUT"), tm = Float(l, "TM");
    const auto [s0, s1] = LccDegreeHours("VVX", tguf, tgut, tm, eta);
    int s2 = 0;
    if ((vvxTyp == "P" || vvxTyp == "V") && vvxNt >= 40 && vvxNt <= 80 && tgut >= 15)
      s2 = LccDegreeHours("P", tguf, tgut, tm, eta).second;
    else if (vvxTyp == "B" && tgut > 10)
      s2 = LccDegreeHours("B", tguf, tgut, tm, eta).second;
    l["VVX_S0"].SetAsFloat(s0);
    l["VVX_S1"].SetAsFloat(s1);
    l["VVX_S2"].SetAsFloat(s2);
    const double s = RoundWhole(td * (double(s0) + s1 + s2) / 8760);
    l["VVX_S"].SetAsFloat(s);
    const double eff = Set(l, "VVX_EFF", Float(l, "T_Q") * 1.2 * s);
    Set(l, "VVX_LCC", eff * rP0ev);
  } else {
    for (const char *k : {"VVX_S0", "VVX_S1", "VVX_S2", "VVX_S", "VVX_EFF", "VVX_LCC"}) l[k].SetAsFloat(0);
  }
  const double tot = Set(l, "TOT_LCC", Float(l, "T_LCC") + Float(l, "F_LCC") + Float(l, "VVX_LCC"));
  Set(l, "SV", Float(l, "SA") + Float(l, "KSV") * tot);
}

void TLccUtils::LccDataToGui(TLccPanel &panel) {
  TDataList &l = fAggregate.LccData();
  const bool edited = l.Count() > 0 && !l["DRIFT"].AsString().trimmed().isEmpty();
  panel.Numbers.clear();
  for (const char *k : NumberKeys)
    panel.Numbers[k] = edited ? Float(l, k) : LccPanelDefaults.value(k, edited ? Float(l, k) : 0);
  // The degree-hour table knows extract air of 20 and 22 °C: a new list takes the one nearer the
  // unit's extract air temperature.
  const double extract = edited ? Float(l, "TGUF") : fAggregate.TechData().AsFloatDef("VTGF", 20);
  panel.TgufIndex = RoundWhole(extract) >= 21 ? 1 : 0;
  panel.ConstantFlow = !edited || l["DRIFT"].AsString().trimmed() == "K";

  // Derived from the aggregate.
  if (const TAggregatePart *vvx = fAggregate.FindPart(ptExchanger)) {
    panel.VvxTypeIndex = 0;
    panel.Numbers["VVX_NT"] = vvx->CalcData() ? vvx->CalcData()->AsFloatDef("NT", 0) : 0;
  } else {
    panel.VvxTypeIndex = 4;
    panel.Numbers["VVX_NT"] = 0;
  }
  // A supply temperature the calculation accepts: the heater's, else 18 °C.
  if (panel.Numbers["TGUT"] == 0) {
    const TAggregatePart *heater = fAggregate.FindPart(ptHeater);
    const double tgu = heater && heater->TechData() ? heater->TechData()->AsFloatDef("TGU", 0) : 0;
    panel.Numbers["TGUT"] = tgu >= 15 ? tgu : 18;
  }
  const TAggregatePart *fanSa = fAggregate.FindPart(ptFan, AsIn);
  const TAggregatePart *fanEa = fAggregate.FindPart(ptFan, AsOut);
  const double leak = fanEa && fanEa->CalcData() ? fanEa->CalcData()->AsFloatDef("QLACK", 0) : 0;
  const struct {
    const char *Side;
    const TAggregatePart *Fan;
    double Flow;
    int ExPress;
  } sides[] = {{"T", fanSa, fAggregate.FlowSa(), fAggregate.ExPressSa()},
               {"F", fanEa, fAggregate.FlowEa() + leak, fAggregate.ExPressEa()}};
  const TDataFieldDef *totnDef = l.FindFieldDef("T_TOTN");
  const int totnDecimals = totnDef && totnDef->DataDef() ? std::max(0, totnDef->DataDef()->Decimals) : 1;
  for (const auto &s : sides) {
    auto key = [&](const char *name) { return QString("%1_%2").arg(s.Side, name); };
    panel.Numbers[key("Q")] = ToDisplay(s.Flow);
    panel.Numbers[key("DPEXT")] = s.ExPress;
    const TDataList *calc = s.Fan ? s.Fan->CalcData() : nullptr;
    if (!calc) {
      for (const char *k : {"DPINT", "FN", "MN", "TOTN"}) panel.Numbers[key(k)] = 0;
      continue;
    }
    panel.Numbers[key("DPINT")] = calc->AsFloatDef("DPRENFI", 0);
    const double fn = calc->AsFloatDef("FN", 0);
    panel.Numbers[key("FN")] = fn;
    double totn;
    if (fn > 0) {
      const double mn = calc->AsFloatDef("MN", 0);
      panel.Numbers[key("MN")] = mn;
      totn = fn * mn / 100;
      const double rn = panel.Numbers[key("RN")];
      if (rn != 0) totn = totn * rn / 100;
    } else {
      totn = calc->AsFloatDef("TOTN", 0);
      panel.Numbers[key("MN")] = 0;
      panel.Numbers[key("RN")] = 0;
    }
    panel.Numbers[key("TOTN")] = RoundHalfEven(totn, totnDecimals);
  }
}

void TLccUtils::GuiToLccData(const TLccPanel &panel) {
  TDataList &l = fAggregate.LccData();
  if (l.Count() == 0) throw EError(Tr("Saknar data för beräkning av LCC."));
  for (auto it = panel.Numbers.begin(); it != panel.Numbers.end(); ++it) {
    if (!l.HasItem(it.key())) continue;
    double v = it.value();
    if (it.key() == "T_Q" || it.key() == "F_Q") v = FromDisplay(v);
    l[it.key()].SetAsFloat(v);
  }
  l["TGUF"].SetAsFloat(panel.TgufIndex == 1 ? 22 : 20);
  l["DRIFT"].SetAsString(panel.ConstantFlow ? "K" : "V");
  l["VVX_TYP"].SetAsString(panel.VvxTypeIndex >= 0 && panel.VvxTypeIndex < 4 ? VvxTypes[panel.VvxTypeIndex] : "");
}

TLccPanelState TLccUtils::PanelState(const TLccPanel &panel) {
  TLccPanelState state;
  state.FlowFactors = !panel.ConstantFlow;
  state.ElectricityPrice = panel.Numbers.value("P0EE", 0) == 0;
  state.HeatPrice = panel.Numbers.value("P0EV", 0) == 0;
  state.RecoveryEfficiency = panel.VvxTypeIndex >= 0 && panel.VvxTypeIndex < 4;
  return state;
}

void TLccUtils::ApplyRecoveryType(TLccPanel &panel) {
  if (!PanelState(panel).RecoveryEfficiency) panel.Numbers["VVX_NT"] = 0;
}

const QStringList &TLccUtils::DerivedKeys() {
  static const QStringList keys = {"T_Q", "T_DPEXT", "T_DPINT", "T_FN", "T_MN", "T_TOTN",
                                   "F_Q", "F_DPEXT", "F_DPINT", "F_FN", "F_MN", "F_TOTN"};
  return keys;
}

void TLccUtils::ReloadData(TLccPanel &panel) {
  GuiToLccData(panel);
  LccDataToGui(panel);
}

void TLccUtils::PrepareLccReport(const QString &folder) {
  TDataList &l = fAggregate.LccData();
  IDBQuery handle = dmData().GetTempQuery();
  TConnection &temp = handle->Connection();
  temp.BeginTransaction();
  try {
    if (handle->TableExists("lcc_rep_data")) Exec(handle->Query(), "drop table lcc_rep_data");
    Exec(handle->Query(),
         "CREATE TABLE LCC_REP_DATA (RUBRIK VARCHAR(50), RADTEXT VARCHAR(50), VARDE VARCHAR(10), "
         "ENHET VARCHAR(8), BLARAD VARCHAR(4), VARDE1 VARCHAR(20), VARDE2 VARCHAR(20), VARDE3 VARCHAR(20))");
    if (l.Count() == 0 || Float(l, "TOT_LCC") == 0) throw EError(Tr("Saknar beräkningsdata för LCC."));

    QSqlQuery &q = handle->QueryNewInstance();
    Prepare(q, "insert into LCC_REP_DATA (RUBRIK, RADTEXT, VARDE, ENHET, BLARAD, VARDE1, VARDE2, VARDE3) "
               "values (?, ?, ?, ?, ?, ?, ?, ?)");
    auto row = [&](const QString &rubrik, const QString &radtext, const QString &varde, const QString &enhet,
                   const QString &blarad, const QString &v1, const QString &v2, const QString &v3) {
      const QString values[8] = {rubrik, radtext, varde, enhet, blarad, v1, v2, v3};
      for (int i = 0; i < 8; ++i) q.bindValue(i, values[i]);
      Exec(q);
    };
    auto heading = [&](const QString &text) { row(text, "", "", "", "", "", "", ""); };
    auto blank = [&] { row("", "", "", "", "", "", "", ""); };
    auto text = [&](const char *key) {
      const TDataField &f = l[key];
      return f.Units() == "m³/s" ? FormatFlow(f.AsFloat()) : f.FormatOutput();
    };
    auto value = [&](const char *key, const QString &blarad, const QString &label = QString()) {
      const TDataField &f = l[key];
      const QString caption = !label.isEmpty() ? label : !f.Text().isEmpty() ? Tr(f.Text()) : QString(key);
      const QString unit = f.Units() == "m³/s" ? FlowUnitText() : Tr(f.Units());
      row("", caption, text(key), unit, blarad, "", "", "");
    };
    // The fans' power is costed with clean filters (the energy report takes the design point).
    auto cleanFilters = [](const QString &side) {
      return side == "T" ? Tr("Internt tryckfall tilluft, rena filter") : Tr("Internt tryckfall frånluft, rena filter");
    };
    // The lines of each section are numbered on from (06) with no gap where a line is left out.
    int line = 6;
    auto next = [&] { return QString("(%1)").arg(line++, 2, 10, QChar('0')); };
    auto summary = [&](const QString &label, const QString &correction, const QString &energy, const QString &cost,
                       const QString &factor) { row("", label, cost, "", "", correction, energy, factor); };

    const bool variable = l["DRIFT"].AsString().trimmed() != "K";
    heading(variable ? Tr("Variabelt flöde") : Tr("Konstant flöde"));
    if (Float(l, "P0EE") == 0 || Float(l, "P0EV") == 0) {
      blank();
      heading(Tr("Ekonomiska faktorer"));
      if (Float(l, "P0EE") == 0) {
        value("PEE", "");
        value("POEE", "");
      }
      if (Float(l, "P0EV") == 0) {
        value("PEV", "");
        value("POEV", "");
      }
      value("RK", "");
      value("TB", "");
    }
    for (const char *side : {"T", "F"}) {
      auto key = [&](const char *name) { return QString("%1_%2").arg(side, name).toLatin1(); };
      if (Float(l, key("LCC")) == 0) continue;
      blank();
      heading(QString(side) == "T" ? Tr("Elenergi tilluft") : Tr("Elenergi frånluft"));
      line = 6;
      if (variable) {
        value(key("Q"), next());
        value(key("KV"), next());
        value(key("QV"), next());
        value(key("DPEXT"), next());
        value(key("DPINT"), "", cleanFilters(side));
        value(key("TOTN"), next());
        value(key("SP"), next());
        value(key("ELEFF"), "");
        value("TD", next());
        value("R_P0EE", next());
        value(key("LCC"), next());
      } else {
        value(key("Q"), next());
        value(key("TOTN"), next());
        value(key("SP"), next());
        value(key("ELEFF"), "");
        value(key("DPEXT"), next());
        value(key("DPINT"), "", cleanFilters(side));
        value("TD", next());
        value("R_P0EE", next());
        value(key("LCC"), next());
      }
    }
    const bool recovery = Float(l, "VVX_NT") != 0;
    if (Float(l, "VVX_LCC") != 0) {
      blank();
      heading(recovery ? Tr("Värmeenergi värmeväxlare") : Tr("Värmeenergi"));
      line = 6;
      value("T_Q", next(), Tr("Flöde tilluft"));
      value("F_Q", next(), Tr("Flöde frånluft"));
      value("TGUT", next());
      value("TGUF", next(), Tr("Frånluftstemperatur i gradtimstabellen"));
      value("TM", next());
      if (recovery) value("VVX_NT", next());
      value("VVX_S0", next());
      value("VVX_S1", next());
      value("VVX_S2", next());
      value("TD", next());
      value("VVX_S", next());
      value("R_P0EV", next());
      value("VVX_LCC", next());
    }
    blank();
    heading(Tr("Livscykelkostnad (LCC) enligt ENEU2000"));
    summary("", variable ? Tr("korr. flöde") : QString(), Tr("kWh"), Tr("kr"), Tr("kr/kWh"));
    summary(Tr("Anbud"), "", "", text("SA"), "");
    if (Float(l, "T_LCC") != 0)
      summary(Tr("LCC TF"), variable ? "(" + text("T_KV") + ")" : QString(), text("T_EFF"), text("T_LCC"),
              text("R_P0EE"));
    if (Float(l, "F_LCC") != 0)
      summary(Tr("LCC FF"), variable ? "(" + text("F_KV") + ")" : QString(), text("F_EFF"), text("F_LCC"),
              text("R_P0EE"));
    if (Float(l, "VVX_LCC") != 0)
      summary(recovery ? Tr("LCC VVX") : Tr("LCC Värme"), variable ? "(" + text("T_KV") + ")" : QString(),
              text("VVX_EFF"), text("VVX_LCC"), text("R_P0EV"));
    blank();
    heading(Tr("Redovisning av värderingssumma"));
    value("SA", "");
    value("KSV", "");
    value("TOT_LCC", "");
    value("SV", "");
    blank();
    q.finish();
    temp.Commit();
  } catch (...) {
    temp.Rollback();
    temp.ForgetSchema();
    throw;
  }
  temp.ForgetSchema();

  TStackedBarChart chart;
  chart.Width = 600;
  chart.Height = 200;
  chart.LegendOnTop = true;
  const bool recovery = Float(l, "VVX_NT") != 0;
  const struct {
    QString Name;
    double Value;
  } parts[] = {{Tr("Anbud"), Float(l, "SA")},
               {Tr("LCC TF"), Float(l, "T_LCC")},
               {Tr("LCC FF"), Float(l, "F_LCC")},
               {recovery ? Tr("LCC VVX") : Tr("LCC Värme"), Float(l, "VVX_LCC")}};
  const double total = parts[0].Value + parts[1].Value + parts[2].Value + parts[3].Value;
  if (total > 0)
    for (const auto &p : parts)
      if (p.Value > 0)
        chart.Series.push_back({p.Name, p.Value / total * 100, ChartSeriesColour(int(chart.Series.size()))});
  const QString chartFile = QDir(folder.isEmpty() ? GetTempFolder() : folder).filePath("LccChart.svg");
  ChartFileName = WriteChart(chart, chartFile) ? chartFile : QString();
}
