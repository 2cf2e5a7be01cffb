// The yearly energy and the life-cycle cost: degree-hour interpolation against the system
// tables and the climate model, the energy balance, the LCC steps with their rounding, and
// the report tables.
#include "testenv.h"
#include "calc/barchart.h"
#include "calc/energy.h"
#include "calc/lcc.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "report/reportprep.h"
#include "sys/errors.h"
#include "sys/sysfunc.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>

namespace {

double TableValue(const char *typ, int grader, const char *column) {
  QSqlQuery q(dmData().SysConnection().Database());
  q.prepare(QString("select %1 from ENERGI_GRADTIM where TYP=? and GRADER=?").arg(column));
  q.addBindValue(typ);
  q.addBindValue(grader);
  q.exec();
  EXPECT_TRUE(q.next());
  return q.value(0).toDouble();
}

// The climate model the tables come from: a sinusoidal year (amplitude 10.5 K) with a daily
// cycle (3.5 K) and a normal hourly scatter (4 K in all); daytime operation counts the warmer
// half of every day. Σ E[max(0, base − T)] over the modelled hours.
double ModelDegreeHours(double base, double mean, bool daytime) {
  const double aYear = 10.5, aDay = 3.5, sigma = std::sqrt(16.0 - aDay * aDay / 2);
  double total = 0;
  for (int d = 0; d < 365; ++d) {
    const double ty = mean - aYear * std::cos(2 * M_PI * (d + 0.5) / 365);
    for (int h = 0; h < (daytime ? 12 : 24); ++h) {
      const double mu = ty + aDay * std::sin(2 * M_PI * (h + 0.5) / 24);
      const double x = base - mu, z = x / sigma;
      total += x * 0.5 * (1 + std::erf(z / std::sqrt(2.0))) + sigma * std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
    }
  }
  return total;
}

QString ErrorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const EError &e) {
    return e.Message();
  }
  return QString();
}

TEnergyInput UnitAtOneCubicMetre() {
  TEnergyInput in;
  in.DTYP = "H";
  in.DTID = 8760;
  in.MTEMP = 6.4;
  in.EPRIS = 1.0;
  in.TPRIS = 0.5;
  in.Q = in.QE = 1.0;
  in.Ts = 20;
  in.Te = 20;
  in.Tdut = -20;
  in.Eta = 80;
  return in;
}

} // namespace

TEST(Energy, DegreeHoursInterpolatesInTheTable) {
  TEnergyUtils e(nullptr);
  const double d6 = TableValue("D", 18, "PLUS6"), d7 = TableValue("D", 18, "PLUS7");
  const struct {
    const char *Name;
    const char *Type;
    double Mean, Base, Expected;
  } cases[] = {
      // Mean 6.4, base 18: 0.4 of the way from PLUS6 to PLUS7; w(18) = 0 keeps row 18 alone.
      {"6.4 / 18", "D", 6.4, 18, d6 - 0.4 * std::fabs(d6 - d7)},
      // Mean -1.5: halfway between MINUS2 and MINUS1.
      {"-1.5 / 18", "H", -1.5, 18,
       TableValue("H", 18, "MINUS2") - 0.5 * std::fabs(TableValue("H", 18, "MINUS2") - TableValue("H", 18, "MINUS1"))},
      // Base 18.5: halfway between rows 18 and 19 (mean 6: column PLUS6 alone).
      {"6 / 18.5", "H", 6, 18.5, (TableValue("H", 18, "PLUS6") + TableValue("H", 19, "PLUS6")) / 2},
      // 11.7 and 12 use PLUS11 alone.
      {"11.7 / 18", "H", 11.7, 18, TableValue("H", 18, "PLUS11")},
      {"12 / 10", "D", 12, 10, TableValue("D", 10, "PLUS11")},
      // The last row keeps its own pair above it.
      {"6 / 25.5", "H", 6, 25.5, TableValue("H", 25, "PLUS6")},
      {"-3 / 0", "D", -3, 0, TableValue("D", 0, "MINUS3")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NEAR(e.DegreeHours(c.Type, c.Mean, c.Base), c.Expected, 1e-6);
  }
  const struct {
    double Mean, Base;
    const char *Message;
  } errors[] = {
      {13, 18, "Internal error energy calculation. FieldSeek index 13 not found."},
      {-3.5, 18, "Internal error energy calculation. FieldSeek index -4 not found."},
      {6, 26, "Energiberäkning kan ej ske med tilluftstemperatur högre än 25."},
      {6, -0.5, "Internal error energy calculation. eSeek unable to locate H, -1."},
  };
  for (const auto &c : errors) EXPECT_EQ(ErrorOf([&] { e.DegreeHours("H", c.Mean, c.Base); }), c.Message);
}

TEST(Energy, TableAgreesWithTheClimateModel) {
  TEnergyUtils e(nullptr);
  // Mean 6.4 °C, base 18 °C, day operation: within 2 % of the model's own sum (the table
  // interpolates linearly between the means 6 and 7).
  const double model = ModelDegreeHours(18, 6.4, true);
  EXPECT_NEAR(e.DegreeHours("D", 6.4, 18) / model, 1.0, 0.02);
  EXPECT_NEAR(e.DegreeHours("H", 6.4, 18) / ModelDegreeHours(18, 6.4, false), 1.0, 0.02);
  // Swedish degree-day statistics: mean 6.2 °C, base 20 °C about 121 000 °C·h (SMHI ≈ 5 050 d).
  EXPECT_NEAR(e.DegreeHours("H", 6.2, 20), 121000, 121000 * 0.02);
  // The table's grid points are the model itself.
  EXPECT_NEAR(TableValue("H", 20, "PLUS6"), ModelDegreeHours(20, 6, false), 1.0);
}

TEST(Energy, BalanceOfHandWorkedUnits) {
  TEnergyUtils e(nullptr);
  const double g20 = e.DegreeHours("H", 6.4, 20); // 119 927.2 °C·h
  const struct {
    const char *Name;
    TEnergyInput In;
    double EBEHO, EFLAKT, EATERV, ETILLS;
  } cases[] = {
      // 1 m³/s, 8760 h of 8760: m = 1.2 kW/K. Need 1.2 × G(20) = 143 912.6 kWh. No fan heat,
      // extract = supply: Tb = Ts, so the wheel returns η of the need and the heater the rest,
      // (1 − 0.8) × 143 912.6 = 28 782.5 kWh.
      {"no fans, extract = supply", UnitAtOneCubicMetre(), 1.2 * g20, 0, 0.8 * 1.2 * g20, 0.2 * 1.2 * g20},
      // The same with 1 kW supply fan: Tmtf = 20 − 1/1.2 = 19.17 °C, G = 113 022.0; fan heat
      // 1.2 × (119 927.2 − 113 022.0) = 8 286.2; extract 22 °C: Tb = (19.17 − 17.6)/0.2 = 7.83,
      // G(7.83) = 38 137.1; returned 1.2 × (113 022.0 − 38 137.1 + 0.8 × 38 137.1) = 126 473.5;
      // left 143 912.6 − 8 286.2 − 126 473.5 = 9 152.9 kWh.
      {"1 kW fan, extract 22",
       [] {
         TEnergyInput i = UnitAtOneCubicMetre();
         i.Ps = 1;
         i.Pe = 1;
         i.Te = 22;
         return i;
       }(),
       143912.64, 8286.2, 126473.528, 9152.912},
      // Without exchanger nothing is returned: the heater covers need less fan heat.
      {"no exchanger",
       [] {
         TEnergyInput i = UnitAtOneCubicMetre();
         i.Ps = 1;
         i.Eta = 0;
         i.Te = 22;
         return i;
       }(),
       143912.64, 8286.2, 0, 135626.44},
      // Day operation, 4380 h: m = Q × 1.2 = 0.6 exactly; Ts 18, fan 0.6 kW → Tmtf 17,
      // Tb = (17 − 16.5)/0.25 = 2; need 0.6 × 42 755.4 = 25 653.2; fan 0.6 × (42 755.4 −
      // 39 117.6) = 2 182.7; returned 0.6 × (39 117.6 − 4 187.8 + 0.75 × 4 187.8) = 22 842.4.
      {"day operation",
       [] {
         TEnergyInput i = UnitAtOneCubicMetre();
         i.DTYP = "D";
         i.DTID = 4380;
         i.Q = 0.5;
         i.Ts = 18;
         i.Te = 22;
         i.Eta = 75;
         i.Ps = 0.6;
         return i;
       }(),
       25653.24, 2182.68, 22842.39, 628.17},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const auto r = e.CalcEnergy(c.In);
    const TDataList &l = *r;
    EXPECT_NEAR(l["EBEHO"].AsFloat(), c.EBEHO, 0.01);
    EXPECT_NEAR(l["EFLAKT"].AsFloat(), c.EFLAKT, 0.01);
    EXPECT_NEAR(l["EATERV"].AsFloat(), c.EATERV, 0.01);
    EXPECT_NEAR(l["ETILLS"].AsFloat(), c.ETILLS, 0.01);
    // The balance closes exactly.
    EXPECT_DOUBLE_EQ(l["EBEHO"].AsFloat(), l["EFLAKT"].AsFloat() + l["EATERV"].AsFloat() + l["ETILLS"].AsFloat());
    EXPECT_DOUBLE_EQ(l["ETOT"].AsFloat(), (c.In.Ps + c.In.Pe) * c.In.DTID);
    EXPECT_DOUBLE_EQ(l["KTOT"].AsFloat(), l["ETOT"].AsFloat() * c.In.EPRIS + l["ETILLS"].AsFloat() * c.In.TPRIS);
  }
  // Design power of the first unit: 1.2 × (20 + 20) − 0 − 1.2 × 0.8 × (20 + 20) = 9.6 kW,
  // heating from 20 − 9.6/1.2 = 12 °C.
  const auto r = e.CalcEnergy(UnitAtOneCubicMetre());
  EXPECT_NEAR((*r)["EFFBTILLS"].AsFloat(), 9.6, 1e-9);
  EXPECT_NEAR((*r)["TEMPTILLS"].AsFloat(), 12, 1e-9);
}

TEST(Energy, ExtractColderThanTheFanOutlet) {
  TEnergyUtils e(nullptr);
  TEnergyInput in = UnitAtOneCubicMetre();
  in.Te = 10;
  in.Ps = 1.2; // Tmtf = 19
  const auto r = e.CalcEnergy(in);
  EXPECT_NEAR((*r)["EATERV"].AsFloat(), 1.2 * 0.8 * e.DegreeHours("H", 6.4, 10), 1e-6);
}

TEST(Energy, MissingInputIsRefused) {
  TEnergyUtils e(nullptr);
  TEnergyInput in = UnitAtOneCubicMetre();
  in.DTYP.clear();
  EXPECT_EQ(ErrorOf([&] { e.CalcEnergy(in); }), "Saknar data för energi-beräkning.");
  in = UnitAtOneCubicMetre();
  in.Q = 0;
  EXPECT_EQ(ErrorOf([&] { e.CalcEnergy(in); }), "Energiberäkning kan ej ske utan tilluftsflöde.");
  in = UnitAtOneCubicMetre();
  in.Ts = 26;
  EXPECT_EQ(ErrorOf([&] { e.CalcEnergy(in); }), "Energiberäkning kan ej ske med tilluftstemperatur högre än 25.");
  // A value out of its range is named with the range.
  in = UnitAtOneCubicMetre();
  in.Eta = 100;
  EXPECT_EQ(ErrorOf([&] { e.CalcEnergy(in); }),
            "Energiberäkning: värmeväxlarens temperaturverkningsgrad 100 ligger utanför 0 till under 100 %.");
  in = UnitAtOneCubicMetre();
  in.DTID = 9000;
  EXPECT_EQ(ErrorOf([&] { e.CalcEnergy(in); }), "Energiberäkning: drifttiden 9000 h/år ligger utanför 0 till 8784 h/år.");
}

TEST(Energy, ReportTableAndChartDescription) {
  TEnergyUtils e(nullptr);
  TStackedBarChart written;
  QString writtenFile;
  SetChartWriter([&](const TStackedBarChart &c, const QString &f) {
    written = c;
    writtenFile = f;
  });
  TEnergyInput in = UnitAtOneCubicMetre();
  in.Ps = 1;
  in.Te = 22;
  const auto r = e.CalcEnergy(in);
  e.PrepareEnergyReport(*r);
  SetChartWriter(nullptr);
  EXPECT_EQ(e.ChartFileName, GetTempFolder() + "EnergyChart.svg");
  EXPECT_EQ(writtenFile, e.ChartFileName);
  EXPECT_EQ(written.Width, 800);
  EXPECT_FALSE(written.LegendOnTop);
  ASSERT_EQ(written.Series.size(), 3u);
  EXPECT_EQ(written.Series[0].Name, "Tillsatsvärme");
  EXPECT_EQ(written.Series[1].Name, "Återvunnen");
  EXPECT_EQ(written.Series[2].Name, "Från TF");
  EXPECT_EQ(written.Series[0].Colour, ChartSeriesColour(0));
  EXPECT_EQ(written.Series[1].Colour, ChartSeriesColour(1));
  EXPECT_NEAR(written.Series[0].Percent + written.Series[1].Percent + written.Series[2].Percent, 100, 1e-9);

  QSqlQuery q(dmData().GetTempQuery()->Connection().Database());
  ASSERT_TRUE(q.exec("select EBEHO, ETILLS, NameEBEHO, UnitKTOT, EFFBTILLS2, DTYP, EATERV, EFLAKT, KFLAKT, KTILLS, "
                     "KTOT from ENERGY_REP_DATA"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "143\u00A0913"); // kWh, no decimals, Swedish thousands separator
  EXPECT_EQ(q.value(2).toString(), "Totalt behov");
  EXPECT_EQ(q.value(3).toString(), "kr/år");
  EXPECT_TRUE(q.value(4).toString().startsWith("("));
  EXPECT_EQ(q.value(5).toString(), "Heldygn"); // the operation in words, not its code
  // A printed total is the sum of the printed rows above it.
  const auto printed = [&](int column) { return q.value(column).toString().remove(QChar(0x00A0)).toDouble(); };
  EXPECT_EQ(printed(0), printed(1) + printed(6) + printed(7));
  EXPECT_EQ(printed(10), printed(8) + printed(9));
  EXPECT_FALSE(q.next());

  // Without a chart writer no file is named; the table is still written (again, anew).
  e.PrepareEnergyReport(*r);
  EXPECT_TRUE(e.ChartFileName.isEmpty());
}

TEST(Energy, PanelDataSide) {
  TestEnv::NewProject("energy");
  TAggregateEditor editor(Projects::NewAggregate("E1"), 2, "energy", "E1");
  TEnergyUtils e(&editor.Aggregate());
  TEnergyPanel panel;
  e.EnergyDataToGui(panel); // never edited: the starting values
  EXPECT_EQ(panel.DtypIndex, 1);
  EXPECT_DOUBLE_EQ(panel.DTID, 3200);
  EXPECT_DOUBLE_EQ(panel.MTEMP, 6.4);
  EXPECT_DOUBLE_EQ(panel.EPRIS, 0.55);
  EXPECT_DOUBLE_EQ(panel.TPRIS, 0.55);
  panel.DtypIndex = 0;
  panel.DTID = 8760;
  e.GuiToEnergyData(panel);
  const TDataList &d = editor.Aggregate().EnergyData();
  EXPECT_EQ(d["DTYP"].AsString(), "H");
  EXPECT_DOUBLE_EQ(d["DTID"].AsFloat(), 8760);
  TEnergyPanel again;
  e.EnergyDataToGui(again);
  EXPECT_EQ(again.DtypIndex, 0);
  EXPECT_DOUBLE_EQ(again.DTID, 8760);
  EXPECT_DOUBLE_EQ(again.MTEMP, 6.4);
}

// ---- LCC -------------------------------------------------------------------------------

TEST(Lcc, PresentValueFactor) {
  EXPECT_NEAR(TLccUtils::PresentValueFactor(20, 5), 12.4622, 5e-5);
  EXPECT_DOUBLE_EQ(TLccUtils::PresentValueFactor(20, 0), 20); // RK equal to the price rise
  EXPECT_NEAR(TLccUtils::PresentValueFactor(1, 10), 1 / 1.1, 1e-12);
}

TEST(Lcc, DegreeHoursTable) {
  const struct {
    const char *Name;
    const char *Key;
    int Tguf;
    double Tgut, Tm, Eta;
    int Base, Increment;
  } cases[] = {
      // η and TM on grid points: the row itself (VVX 80/7: A 323 at 15 °C, C 4666 at 17 °C,
      // dC 6105 above; extract 22 °C: B 2, D 692, dD 3583). The base is the 15 °C value.
      {"TGUT 15 adds nothing", "VVX", 20, 15, 7, 80, 323, 0},
      {"TGUT 16.2 on the line from A to C", "VVX", 20, 16.2, 7, 80, 323, 2606},
      {"TGUT 17 is the row's C", "VVX", 20, 17, 7, 80, 323, 4666 - 323},
      {"extract 22: B to D", "VVX", 22, 16.2, 7, 80, 2, 414},
      // Above 17 °C: C and dC from 17, for every η.
      {"above 17", "VVX", 20, 18, 7, 80, 323, 4666 + 6105 - 323},
      {"η 60 at TGUT 18, extract 22 (VVX 60/7: B 8591, D 17351, dD 6357)", "VVX", 22, 18, 7, 60, 8591,
       17351 + 6357 - 8591},
      // Between the grid points: 80/85 and 7/8 halfway. Corners 323, 207, 1, 0:
      // η first: (323 + 1)/2 = 162 and (207 + 0)/2 = 103.5; then TM: 132.75 → 133.
      {"interpolated", "VVX", 20, 15, 7.5, 82.5, 133, 0},
      {"η 90 passes", "VVX", 20, 15, 7, 90, 0, 0},
      {"mean 12 at the edge", "VVX", 20, 15, 12, 60, 5940, 0},
      {"plate supplement", "P", 20, 16, 7, 60, 0, 3356},
      {"coil supplement", "B", 20, 16, 8, 85, 0, 1273},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const auto [base, inc] = TLccUtils::LccDegreeHours(c.Key, c.Tguf, c.Tgut, c.Tm, c.Eta);
    EXPECT_EQ(base, c.Base);
    EXPECT_EQ(inc, c.Increment);
  }
  const struct {
    const char *Key;
    int Tguf;
    double Tgut, Eta;
    const char *Message;
  } errors[] = {
      {"VVX", 20, 15, 90.5, "LCC: värmeväxlarens temperaturverkningsgrad 90.5 ligger utanför 0 till 90 %."},
      {"VVX", 20, 15, -1, "LCC: värmeväxlarens temperaturverkningsgrad -1 ligger utanför 0 till 90 %."},
      {"VVX", 21, 15, 50, "LCC: frånluftstemperaturen 21 °C finns inte i gradtimstabellen (20 eller 22 °C)."},
      {"VVX", 20, 9.9, 50, "LCC: tilluftstemperaturen 9.9 °C måste vara minst 10 °C."},
      {"", 20, 15, 50, "LCC: ingen värmeåtervinning att beräkna."},
      {"X", 20, 15, 50, "Unable to find row in LCC_GRADTIM (KEY=X, NT=0 and TM=0)"},
  };
  for (const auto &c : errors)
    EXPECT_EQ(ErrorOf([&] { TLccUtils::LccDegreeHours(c.Key, c.Tguf, c.Tgut, 7, c.Eta); }), c.Message);
}

class LccOfAggregate : public ::testing::Test {
protected:
  void SetUp() override {
    TestEnv::NewProject("lcc");
    FEditor = std::make_unique<TAggregateEditor>(Projects::NewAggregate("L1"), 2, "lcc", "L1");
    TLccUtils lcc(Agg());
    TLccPanel panel;
    lcc.LccDataToGui(panel);
    lcc.GuiToLccData(panel);
    // The hand-worked case: constant flow, 1 m³/s each way, supply side 500 Pa at 50 %.
    const struct {
      const char *Key;
      double Value;
    } inputs[] = {{"SA", 250000},   {"P0EE", 0},      {"PEE", 0.4},     {"POEE", 2},    {"P0EV", 0},
                  {"PEV", 0.4},     {"POEV", 2},      {"RK", 7},        {"TB", 20},     {"KSV", 1},
                  {"TGUT", 16},     {"TGUF", 20},     {"TM", 7},        {"TD", 8760},   {"VVX_NT", 80},
                  {"T_KV", 0.65},   {"F_KV", 0.65},   {"T_Q", 1.0},     {"F_Q", 1.0},   {"T_DPEXT", 200},
                  {"T_DPINT", 300}, {"F_DPEXT", 150}, {"F_DPINT", 250}, {"T_TOTN", 50}, {"F_TOTN", 0}};
    for (const auto &i : inputs) L()[i.Key].SetAsFloat(i.Value);
    L()["DRIFT"].SetAsString("K");
    L()["VVX_TYP"].SetAsString("R");
  }
  TAggregate &Agg() { return FEditor->Aggregate(); }
  TDataList &L() { return Agg().LccData(); }
  std::unique_ptr<TAggregateEditor> FEditor;
};

// Energy and LCC are one set of price, climate and hours: a new LCC list starts from the energy
// list's values whichever report is printed first, and a change of either reaches the other.
TEST_F(LccOfAggregate, SharesItsCommonInputsWithTheEnergyList) {
  TDataList &e = Agg().EnergyData();
  if (e.Count() == 0) GTEST_SKIP() << "no energy list in this project file";
  L()["DRIFT"].SetAsString(""); // never edited
  e["DTYP"].SetAsString("");
  FillUneditedEvaluationInputs(Agg(), {rtLcc});
  EXPECT_DOUBLE_EQ(L()["PEE"].AsFloat(), e["EPRIS"].AsFloat());
  EXPECT_DOUBLE_EQ(L()["TM"].AsFloat(), e["MTEMP"].AsFloat());
  EXPECT_DOUBLE_EQ(L()["TD"].AsFloat(), e["DTID"].AsFloat());
  EXPECT_DOUBLE_EQ(e["EPRIS"].AsFloat(), 0.55);
  L()["PEE"].SetAsFloat(0.9);
  ShareEvaluationInputs(Agg(), rtLcc);
  EXPECT_DOUBLE_EQ(e["EPRIS"].AsFloat(), 0.9);
  e["MTEMP"].SetAsFloat(5.5);
  ShareEvaluationInputs(Agg(), rtEnergy);
  EXPECT_DOUBLE_EQ(L()["TM"].AsFloat(), 5.5);
}

TEST_F(LccOfAggregate, HandWorkedFigures) {
  TLccUtils(Agg()).CalcLcc();
  // R_P0EE = 0.4 × PVF(20, 7 − 2 = 5) = 0.4 × 12.46221 = 4.984884 → 4.9849 (4 decimals).
  EXPECT_DOUBLE_EQ(L()["R_P0EE"].AsFloat(), 4.9849);
  EXPECT_DOUBLE_EQ(L()["R_P0EV"].AsFloat(), 4.9849);
  // Supply: 500 Pa × 1 m³/s / 1000 / 0.5 = 1.00 kW; SFP 1.00; 8760 kWh; × 4.9849 = 43 667.7 → 43 668.
  EXPECT_DOUBLE_EQ(L()["T_ELEFF"].AsFloat(), 1.0);
  EXPECT_DOUBLE_EQ(L()["T_SP"].AsFloat(), 1.0);
  EXPECT_DOUBLE_EQ(L()["T_EFF"].AsFloat(), 8760);
  EXPECT_DOUBLE_EQ(L()["T_LCC"].AsFloat(), 43668);
  // Extract: total efficiency 0 → no power, no LCC.
  EXPECT_DOUBLE_EQ(L()["F_ELEFF"].AsFloat(), 0);
  EXPECT_DOUBLE_EQ(L()["F_SP"].AsFloat(), 0);
  EXPECT_DOUBLE_EQ(L()["F_LCC"].AsFloat(), 0);
  // Heat: VVX 80 % / 7 °C row: A 323 at 15 °C, C 4666 at 17 °C; at 16 °C halfway,
  // 323 + (4666 − 323) / 2 = 2494.5, increment 2171.5 → 2172 (halves to even); S = 2 495 °C·h;
  // 1.0 × 1.2 × 2 495 = 2 994 kWh; × 4.9849 = 14 924.8 → 14 925 kr.
  EXPECT_DOUBLE_EQ(L()["VVX_S0"].AsFloat(), 323);
  EXPECT_DOUBLE_EQ(L()["VVX_S1"].AsFloat(), 2172);
  EXPECT_DOUBLE_EQ(L()["VVX_S2"].AsFloat(), 0);
  EXPECT_DOUBLE_EQ(L()["VVX_S"].AsFloat(), 2495);
  EXPECT_DOUBLE_EQ(L()["VVX_EFF"].AsFloat(), 2994);
  EXPECT_DOUBLE_EQ(L()["VVX_LCC"].AsFloat(), 14925);
  EXPECT_DOUBLE_EQ(L()["TOT_LCC"].AsFloat(), 58593);
  EXPECT_DOUBLE_EQ(L()["SV"].AsFloat(), 308593);
}

TEST_F(LccOfAggregate, VariableFlowAndSupplements) {
  const struct {
    const char *Name;
    const char *Drift, *VvxTyp;
    double Nt;
    double TLcc, VvxS2;
  } cases[] = {
      // Variable flow: q = 0.65; 500 × 0.65 / 1000 / 0.5 = 0.65 kW; SFP 1.00; 1.00 × 0.65 ×
      // 8760 = 5 694 kWh; × 4.9849 = 28 384.0 → 28 384.
      {"variable flow", "V", "R", 80, 28384, 0},
      // Plate exchanger at 60 %: the defrost supplement of P 60/7 (3 356).
      {"plate 60", "K", "P", 60, 43668, 3356},
      // Plate exchanger at 85 %: no supplement.
      {"plate 85", "K", "P", 85, 43668, 0},
      {"run-around coil", "K", "B", 60, 43668, 1499},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    L()["DRIFT"].SetAsString(c.Drift);
    L()["VVX_TYP"].SetAsString(c.VvxTyp);
    L()["VVX_NT"].SetAsFloat(c.Nt);
    TLccUtils(Agg()).CalcLcc();
    EXPECT_DOUBLE_EQ(L()["T_LCC"].AsFloat(), c.TLcc);
    EXPECT_DOUBLE_EQ(L()["VVX_S2"].AsFloat(), c.VvxS2);
    EXPECT_DOUBLE_EQ(L()["TOT_LCC"].AsFloat(),
                     L()["T_LCC"].AsFloat() + L()["F_LCC"].AsFloat() + L()["VVX_LCC"].AsFloat());
  }
  L()["VVX_NT"].SetAsFloat(90.5);
  EXPECT_EQ(ErrorOf([&] { TLccUtils(Agg()).CalcLcc(); }),
            "LCC: värmeväxlarens temperaturverkningsgrad 90.5 ligger utanför 0 till 90 %.");
  L()["DRIFT"].SetAsString("");
  EXPECT_EQ(ErrorOf([&] { TLccUtils(Agg()).CalcLcc(); }), "Saknar data för beräkning av LCC.");
}

TEST_F(LccOfAggregate, ReportRowsAndChart) {
  TLccUtils lcc(Agg());
  lcc.CalcLcc();
  TStackedBarChart written;
  SetChartWriter([&](const TStackedBarChart &c, const QString &) { written = c; });
  lcc.PrepareLccReport();
  SetChartWriter(nullptr);
  EXPECT_EQ(lcc.ChartFileName, GetTempFolder() + "LccChart.svg");
  EXPECT_TRUE(written.LegendOnTop);
  EXPECT_EQ(written.Width, 600);
  ASSERT_EQ(written.Series.size(), 3u); // Anbud, LCC TF, LCC VVX (the extract side has none)
  EXPECT_EQ(written.Series[2].Name, "LCC VVX");
  EXPECT_NEAR(written.Series[0].Percent, 250000.0 / 308593 * 100, 1e-9);

  QSqlQuery q(dmData().GetTempQuery()->Connection().Database());
  ASSERT_TRUE(q.exec("select RUBRIK, RADTEXT, VARDE, ENHET, BLARAD, VARDE1, VARDE2, VARDE3 from LCC_REP_DATA"));
  QStringList rows;
  while (q.next()) {
    QStringList cells;
    for (int i = 0; i < 8; ++i) cells << q.value(i).toString();
    rows << cells.join('|');
  }
  EXPECT_EQ(rows.value(0), "Konstant flöde|||||||");
  EXPECT_TRUE(rows.contains("|||||||")); // blank rows
  EXPECT_TRUE(rows.contains("Elenergi tilluft|||||||"));
  EXPECT_FALSE(rows.contains("Elenergi frånluft|||||||"));
  // The form's line numbers run on through the sheet: (01), (02), ... each once, no gap.
  int expected = 1;
  for (const QString &row : rows) {
    const QString number = row.section('|', 4, 4);
    if (number.isEmpty()) continue;
    EXPECT_EQ(number, QString("(%1)").arg(expected++, 2, 10, QChar('0'))) << row.toStdString();
  }
  EXPECT_GT(expected, 10);
  EXPECT_TRUE(rows.contains(QRegularExpression("^\\|LCC tilluftsfläkt\\|43\u00A0668\\|kr\\|\\(\\d+\\)\\|\\|\\|$")));
  EXPECT_TRUE(rows.contains(QRegularExpression("^\\|Flöde tilluft\\|1,00\\|m³/s\\|\\(\\d+\\)\\|\\|\\|$")))
      << rows.join('\n').toStdString();
  EXPECT_TRUE(rows.contains("|LCC TF|43\u00A0668||||8\u00A0760|4,9849"));
  EXPECT_TRUE(rows.contains("|LCC VVX|14\u00A0925||||2\u00A0994|4,9849"));
  EXPECT_TRUE(rows.contains("|Värderingssumma|308\u00A0593|kr||||"));
  EXPECT_EQ(rows.last(), "|||||||");

  L()["T_LCC"].SetAsFloat(0);
  L()["VVX_LCC"].SetAsFloat(0);
  L()["TOT_LCC"].SetAsFloat(0);
  EXPECT_EQ(ErrorOf([&] { lcc.PrepareLccReport(); }), "Saknar beräkningsdata för LCC.");
}

TEST_F(LccOfAggregate, PanelDataSide) {
  // A list never edited shows the starting values; derived values come from the aggregate.
  L()["DRIFT"].SetAsString("");
  TLccUtils lcc(Agg());
  TLccPanel panel;
  lcc.LccDataToGui(panel);
  EXPECT_DOUBLE_EQ(panel.Numbers["PEE"], 0.4);
  EXPECT_DOUBLE_EQ(panel.Numbers["RK"], 7);
  EXPECT_DOUBLE_EQ(panel.Numbers["TD"], 8760);
  EXPECT_TRUE(panel.ConstantFlow);
  // The degree-hour table's extract temperature nearer the unit's: 20 or 22 °C.
  for (const auto &[extract, index] : {std::pair{20.0, 0}, std::pair{21.0, 1}, std::pair{22.0, 1}}) {
    Agg().TechData()["VTGF"].SetAsFloat(extract);
    lcc.LccDataToGui(panel);
    EXPECT_EQ(panel.TgufIndex, index) << extract;
  }
  EXPECT_GE(panel.Numbers["TGUT"], 15);
  EXPECT_DOUBLE_EQ(panel.Numbers["T_Q"], Agg().FlowSa());
  EXPECT_DOUBLE_EQ(panel.Numbers["T_DPEXT"], Agg().ExPressSa());
  EXPECT_EQ(panel.VvxTypeIndex, Agg().FindPart(ptExchanger) ? 0 : 4);
  // Back: the choices become the list's codes.
  panel.TgufIndex = 1;
  panel.ConstantFlow = false;
  panel.VvxTypeIndex = 2;
  panel.Numbers["TM"] = 5;
  lcc.GuiToLccData(panel);
  EXPECT_DOUBLE_EQ(L()["TGUF"].AsFloat(), 22);
  EXPECT_EQ(L()["DRIFT"].AsString(), "V");
  EXPECT_EQ(L()["VVX_TYP"].AsString(), "B");
  EXPECT_DOUBLE_EQ(L()["TM"].AsFloat(), 5);
  panel.VvxTypeIndex = 4;
  lcc.GuiToLccData(panel);
  EXPECT_EQ(L()["VVX_TYP"].AsString(), "");
}

// ---- the panels' rules -------------------------------------------------------------------

TEST(Energy, OperatingTypeSetsTheHours) {
  const struct {
    int DtypIndex;
    double Typed, Hours;
  } cases[] = {{0, 3200, 8760}, {1, 8760, 3200}, {0, 5000, 8760}, {1, 4100, 3200}, {-1, 0, 3200}};
  for (const auto &c : cases) {
    TEnergyPanel panel;
    panel.DtypIndex = c.DtypIndex;
    panel.DTID = c.Typed;
    panel.MTEMP = 6.4;
    TEnergyUtils::ApplyOperatingType(panel);
    EXPECT_DOUBLE_EQ(panel.DTID, c.Hours) << c.DtypIndex << " " << c.Typed;
    EXPECT_DOUBLE_EQ(panel.MTEMP, 6.4); // nothing else changes
    EXPECT_EQ(TEnergyUtils::OperatingHours(c.DtypIndex), int(c.Hours));
  }
}

TEST(Lcc, PanelEnabledState) {
  const struct {
    bool ConstantFlow;
    double P0ee, P0ev;
    int VvxType;
    bool FlowFactors, ElectricityPrice, HeatPrice, Recovery;
  } cases[] = {
      {true, 0, 0, 0, false, true, true, true},     {false, 0, 0, 0, true, true, true, true},
      {true, 9.5, 0, 1, false, false, true, true},  {true, 0, 12.1, 3, false, true, false, true},
      {false, -1, 3, 4, true, false, false, false},
  };
  for (const auto &c : cases) {
    TLccPanel panel;
    panel.ConstantFlow = c.ConstantFlow;
    panel.Numbers["P0EE"] = c.P0ee;
    panel.Numbers["P0EV"] = c.P0ev;
    panel.VvxTypeIndex = c.VvxType;
    const TLccPanelState s = TLccUtils::PanelState(panel);
    SCOPED_TRACE(testing::Message() << c.ConstantFlow << " " << c.P0ee << " " << c.P0ev << " " << c.VvxType);
    EXPECT_EQ(s.FlowFactors, c.FlowFactors);
    EXPECT_EQ(s.ElectricityPrice, c.ElectricityPrice);
    EXPECT_EQ(s.HeatPrice, c.HeatPrice);
    EXPECT_EQ(s.RecoveryEfficiency, c.Recovery);
    // Without heat recovery its efficiency is 0; with one it stays.
    panel.Numbers["VVX_NT"] = 75;
    TLccUtils::ApplyRecoveryType(panel);
    EXPECT_DOUBLE_EQ(panel.Numbers["VVX_NT"], c.Recovery ? 75 : 0);
  }
  // The unit's own values are never the person's.
  EXPECT_TRUE(TLccUtils::DerivedKeys().contains("T_TOTN"));
  EXPECT_TRUE(TLccUtils::DerivedKeys().contains("F_MN"));
  EXPECT_FALSE(TLccUtils::DerivedKeys().contains("T_RN"));
}

TEST_F(LccOfAggregate, ReloadFollowsTheSpeedControlEfficiency) {
  TAggregatePart *fan = Agg().FindPart(ptFan, AsIn);
  ASSERT_NE(fan, nullptr);
  ASSERT_NE(fan->CalcData(), nullptr);
  ASSERT_TRUE(fan->CalcData()->HasItem("FN"));
  (*fan->CalcData())["FN"].SetAsFloat(60);
  (*fan->CalcData())["MN"].SetAsFloat(90);
  TLccUtils lcc(Agg());
  TLccPanel panel;
  lcc.LccDataToGui(panel);
  EXPECT_DOUBLE_EQ(panel.Numbers["T_TOTN"], 54); // 60 × 90 / 100
  panel.Numbers["T_RN"] = 80;
  lcc.ReloadData(panel);
  EXPECT_DOUBLE_EQ(panel.Numbers["T_TOTN"], 43.2); // × 80 / 100
  EXPECT_DOUBLE_EQ(L()["T_RN"].AsFloat(), 80);
  EXPECT_DOUBLE_EQ(L()["T_TOTN"].AsFloat(), 54); // the list holds what the panel had before
  panel.Numbers["T_RN"] = 0;
  lcc.ReloadData(panel);
  EXPECT_DOUBLE_EQ(panel.Numbers["T_TOTN"], 54);
}
