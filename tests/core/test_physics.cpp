// The physics a reviewer of the data sheet checks, as tables of cases on real project files
// with the real stand-in libraries: air states in the unit's section order, humid summers,
// Ecodesign at the reference configuration with its filter correction, the energy efficiency
// class, water coils that meet their duty and the continuous LCC degree-hours.
#include "testenv.h"
#include "calc/airstates.h"
#include "calc/calc.h"
#include "calc/coil.h"
#include "calc/ecodesign.h"
#include "calc/electrical.h"
#include "calc/energy.h"
#include "calc/lcc.h"
#include "calc/psychrometrics.h"
#include "calc/unitclasses.h"
#include "editor/aggregateeditor.h"
#include "model/domainfacts.h"
#include "project/projects.h"
#include "sys/feedback.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct TUnit {
  std::unique_ptr<TAggregateEditor> Editor;
  TAggregate &A() { return Editor->Aggregate(); }
};

struct TDesign {
  QString Size;
  double Flow;
  int Heater = HeaterElectric;
  int Delivery = 6;
  double WinterT = -20;
  int External = 200;
};

// A compact unit of one size and flow both ways, supply air 18 °C, water 60/40 °C.
TUnit Unit(const QString &project, const TDesign &d, bool calculate = true) {
  TestEnv::NewProject(project);
  TUnit u{std::make_unique<TAggregateEditor>(Projects::NewAggregate("P"), 2, project, "P")};
  u.Editor->LeaveFlowField(AsIn, d.Flow);
  u.Editor->LeaveFlowField(AsOut, d.Flow);
  u.Editor->ClickSize(d.Size);
  u.Editor->ChangeDelivery(d.Delivery);
  u.Editor->ChangeHeater(d.Heater);
  u.A().SetExPressSa(d.External);
  u.A().SetExPressEa(d.External);
  TDataList &dim = u.A().TechData();
  dim["VTGDIM"].SetAsFloat(d.WinterT);
  dim["VRFDIM"].SetAsFloat(90);
  dim["VTGF"].SetAsFloat(21);
  dim["RFFV"].SetAsFloat(30);
  dim["STGDIM"].SetAsFloat(27);
  dim["SRFDIM"].SetAsFloat(50);
  dim["STGF"].SetAsFloat(24);
  if (TAggregatePart *heater = u.A().FindPart(ptHeater)) {
    TDataList &tech = *heater->TechData();
    tech["TGITYP"].SetAsInteger(0);
    tech["TGU"].SetAsFloat(18);
    if (d.Heater == HeaterWater) {
      tech["TVI"].SetAsInteger(60);
      tech["TVU"].SetAsFloat(40);
    }
  }
  if (calculate) {
    TSilentFeedback quiet;
    TCalc(u.A(), quiet).CalculateSupplyAndExtractAir();
  }
  return u;
}

const QStringList Sizes = {"110", "200", "350", "550", "700", "1000", "1400"};
const double SizeFlows[] = {0.10, 0.18, 0.32, 0.50, 0.70, 1.00, 1.60};

double CalcValue(const TAggregatePart *part, const char *name) { return part->CalcData()->AsFloatDef(name, NAN); }

// The supply path's state points in the order of the unit's sections.
std::vector<TStatePoint> SectionOrder(TAggregate &a) {
  std::vector<TStatePoint> order{spOutdoor};
  const IPartList parts = a.GetParts(AsIn);
  for (const TAggregatePart *p : *parts) {
    if (p->IsPartType(ptExchanger)) order.push_back(spSupplyAfterWheel);
    if (p->IsPartType(ptFan) && p->AirStream == AsIn) order.push_back(spSupplyAfterFan);
    if (p->IsPartType(ptHeater) && p->AirStream == AsIn) order.push_back(spSupplyAfterHeater);
  }
  return order;
}

} // namespace

// For every size and delivery, with electric and (from size 350) water heaters: the states
// follow the sections (wheel, fan, heater), the delivered supply air is the set point, and the
// heater power on the sheet, on the state page and in the energy report's design agree.
TEST(Physics, AirStatesInTheUnitsSectionOrder) {
  int project = 0;
  for (int i = 0; i < Sizes.size(); ++i)
    for (const int delivery : {6, 7})
      for (const int heater : {HeaterElectric, HeaterWater}) {
        if (heater == HeaterWater && i < 2) continue; // water heaters from size 350
        const TDesign d{Sizes[i], SizeFlows[i], heater, delivery};
        SCOPED_TRACE(testing::Message() << "size " << d.Size.toStdString() << ", delivery " << delivery
                                        << ", heater " << heater);
        TUnit u = Unit(QString("order%1").arg(++project), d);
        const TAirStates s = CalculateAirStates(u.A(), 0);
        const std::vector<TStatePoint> path = SupplyPath(s.Winter);
        EXPECT_EQ(path, SectionOrder(u.A()));
        EXPECT_EQ(path, (std::vector<TStatePoint>{spOutdoor, spSupplyAfterWheel, spSupplyAfterFan, spSupplyAfterHeater}));
        const TAirState &delivered = s.Winter.Points[SupplyOutlet(s.Winter)];
        EXPECT_NEAR(delivered.T, 18, 0.1);

        const TAggregatePart *h = u.A().FindPart(ptHeater, AsIn);
        const double sheet = CalcValue(h, heater == HeaterElectric ? "EFFEKT" : "EFFE");
        // A water coil delivers up to the tuning band above the set point (the sheet's
        // figure), or says it is oversized; its control holds the set point.
        const double excess = CalcValue(h, "TGUE") - 18;
        if (heater == HeaterElectric) {
          EXPECT_NEAR(s.Winter.HeaterPower, sheet, 1e-9);
        } else if (!IsOversized(excess)) {
          EXPECT_NEAR(s.Winter.HeaterPower, sheet, 1.2 * d.Flow * (excess + 0.02) + 0.01);
        } else {
          EXPECT_LT(s.Winter.HeaterPower, sheet);
        }
        // The heater's inlet on the sheet is the wheel's outlet warmed by the fan.
        const TAggregatePart *fan = u.A().FindPart(ptFan, AsIn);
        EXPECT_NEAR(HeaterInletTemperature(u.A(), *h),
                    CalcValue(u.A().FindPart(ptExchanger), "TGUT") + CalcValue(fan, "ELEFF") / (1.2 * d.Flow), 1e-9);
        TEnergyUtils energy(&u.A());
        TEnergyInput in = energy.GatherInput();
        in.DTYP = "D";
        in.DTID = 3200;
        in.MTEMP = 6.4;
        const double design = (*energy.CalcEnergy(in))["EFFBTILLS"].AsFloat();
        // Within the coil's tuning band (0.1 K of air) and the rounding of the wheel's figures.
        EXPECT_NEAR(design, s.Winter.HeaterPower, 1.2 * d.Flow * 0.1 + 0.02) << "energy report " << design << " kW";
      }
}

// Humid summers: the extract air has its own humidity, no state is beyond saturation, and
// the wheel's supply gain is the exhaust's loss for heat and water (condensate counted).
TEST(Physics, HumidSummerBalances) {
  TUnit u = Unit("summer", {"550", 0.5, HeaterElectric});
  TDataList &dim = u.A().TechData();
  EXPECT_DOUBLE_EQ(SummerExtractHumidity(u.A()), DefaultSummerExtractHumidity);
  dim["RFFS"].SetAsFloat(45);
  EXPECT_DOUBLE_EQ(SummerExtractHumidity(u.A()), 45);
  for (const double t : {26.0, 28.0, 30.0, 32.0, 35.0})
    for (const double rh : {40.0, 55.0, 70.0, 80.0, 90.0}) {
      SCOPED_TRACE(testing::Message() << t << " °C / " << rh << " %");
      dim["STGDIM"].SetAsFloat(t);
      dim["SRFDIM"].SetAsFloat(rh);
      const TSeasonStates s = CalculateAirStates(u.A(), 0).Summer;
      const auto &p = s.Points;
      EXPECT_NEAR(p[spExtract].X, MoistureContent(24, 45), 1e-9);
      for (const TAirState &a : p) EXPECT_LE(a.X, MoistureContent(a.T, 100) + 1e-9);
      ASSERT_TRUE(s.WheelRunning);
      const double heatGain = s.SupplyMass * (p[spSupplyAfterWheel].H - p[spOutdoor].H);
      const double heatLoss = s.ExtractMass * (p[spExtract].H - p[spExhaust].H);
      EXPECT_NEAR(heatGain, heatLoss, 0.01 * std::abs(heatGain)) << heatGain << " kW vs " << heatLoss;
      const double waterGain = s.SupplyMass * (p[spSupplyAfterWheel].X - p[spOutdoor].X) / 1000;
      const double waterLoss = s.ExtractMass * (p[spExtract].X - p[spExhaust].X) / 1000 - s.Condensate;
      EXPECT_NEAR(waterGain, waterLoss, 0.01 * std::max(std::abs(waterGain), 1e-6)) << waterGain << " vs " << waterLoss;
    }
}

// SFPint at the reference configuration: the same unit at four design temperatures, with
// and without a heater, has one SFPint and one verdict (size 1400 at 2.3 m³/s, 200 Pa).
TEST(Physics, SfpIntAtTheReferenceConfiguration) {
  double first = NAN;
  int verdict = -1, project = 0;
  for (const int heater : {1, HeaterWater, HeaterElectric})
    for (const double winter : {-30.0, -20.0, -10.0, 0.0}) {
      SCOPED_TRACE(testing::Message() << "heater " << heater << ", " << winter << " °C");
      TUnit u = Unit(QString("sfpint%1").arg(++project), {"1400", 2.3, heater, 6, winter});
      TEcodesignUtils eco(u.A());
      eco.CalcEcodesign();
      const double sfpint = u.A().CalcData()["SFPINT"].AsFloat();
      EXPECT_GT(sfpint, 0);
      if (std::isnan(first)) first = sfpint;
      EXPECT_NEAR(sfpint, first, 1e-6);
      const int ok = u.A().EcodesignData()["SFP_OK_2018"].AsInteger();
      if (verdict < 0) verdict = ok;
      EXPECT_EQ(ok, verdict);
    }
}

// The filter correction F of the regulation's Annex IX from the classes the unit has: fine
// (F7 and better) in the supply air, medium (M5 and better) in the extract air.
TEST(Physics, FilterCorrection) {
  const struct {
    const char *Supply, *Extract;
    int F;
  } cases[] = {
      {"F7", "M5", 0},   {"F9", "F7", 0},     {"M5", "M5", 190}, {"G4", "M5", 190},
      {"F7", "G4", 150}, {"F7", "Inget", 150}, {"G4", "G4", 340}, {"Inget", "Inget", 340},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TEcodesignUtils::FilterCorrection(c.Supply, c.Extract), c.F) << c.Supply << " / " << c.Extract;
  EXPECT_DOUBLE_EQ(TEcodesignUtils::SfpIntLimit(1, 150, 190), 1100 + 150 - 150 - 190);

  // A calculated unit: the full filter set has no correction, a G4 supply filter lowers the limit by 190.
  TUnit u = Unit("filters", {"1400", 2.3, HeaterWater}, false);
  for (const auto &[supply, f] : {std::pair{3, 0}, {2, 190}}) {
    TestEnv::HoldFilterClasses(u.A(), supply);
    TSilentFeedback quiet;
    TCalc(u.A(), quiet).CalculateSupplyAndExtractAir();
    TEcodesignUtils eco(u.A());
    eco.CalcEcodesign();
    const TDataList &e = u.A().EcodesignData();
    EXPECT_EQ(e["F_KORR_2018"].AsInteger(), f);
    const double q = 2.3;
    EXPECT_NEAR(e["SFP_INT_MAX_2018"].AsFloat(), TEcodesignUtils::SfpIntLimit(q, e["E_BON_2018"].AsFloat(), f), 1e-9);
    EXPECT_EQ(e["SFP_OK_2018"].AsInteger(), e["SFP_INT"].AsFloat() <= e["SFP_INT_MAX_2018"].AsFloat() ? 1 : 0);
  }
}

// EN 13053: the class from the energy efficiency, the thermal efficiency less the power
// equivalent of the exchanger's drops (η_t − Σ Δp / (0.6 · 1200 · 20) in points).
TEST(Physics, HeatRecoveryClassFromTheEnergyEfficiency) {
  const struct {
    double Thermal, Supply, Extract, Energy;
    int Class;
  } cases[] = {
      {71.2, 79.2, 79.2, 70.1, 2}, // the dry figure alone would be H1
      {75, 72, 72, 74.0, 1},       {64.5, 36, 36, 64.0, 2}, {64.5, 40, 40, 63.94, 3}, {50, 0, 0, 50, 4},
  };
  for (const auto &c : cases) {
    const double e = RecoveryEnergyEfficiency(c.Thermal, c.Supply, c.Extract);
    EXPECT_NEAR(e, c.Energy, 0.01) << c.Thermal;
    EXPECT_EQ(HeatRecoveryClass(e), c.Class) << c.Thermal;
  }
  // Size 200 at 0.28 m³/s with the low-drop wheel: both figures, the class from the lower.
  TUnit u = Unit("h200", {"200", 0.28, HeaterElectric}, false);
  u.Editor->ChangeVVX(5);
  TSilentFeedback quiet;
  TCalc(u.A(), quiet).CalculateSupplyAndExtractAir();
  const TUnitClasses classes = UnitClasses(u.A());
  EXPECT_GT(classes.Efficiency, classes.EnergyEfficiency);
  EXPECT_GT(classes.EnergyEfficiency, classes.Efficiency - 3);
  EXPECT_EQ(classes.HeatRecovery, HeatRecoveryClass(classes.EnergyEfficiency));
}

// Water coils that meet their duty: every size × flow × winter temperature; no accepted coil
// more than 0.5 K over the set point unless the sheet says it is oversized, none more than the
// tolerance short of it.
TEST(Physics, WaterCoilsMeetTheirDuty) {
  int project = 0, oversized = 0, points = 0;
  const int callsBefore = CoilLibraryCalls();
  for (int i = 2; i < Sizes.size(); ++i)
    for (const double share : {0.0, 0.5, 1.0})
      for (const double winter : {-30.0, -20.0, -10.0, 0.0}) {
        static const double low[] = {0.03, 0.08, 0.14, 0.22, 0.32, 0.45, 0.65},
                            high[] = {0.16, 0.28, 0.50, 0.80, 1.05, 1.50, 2.30};
        const double flow = low[i] + share * (high[i] - low[i]);
        SCOPED_TRACE(testing::Message() << "size " << Sizes[i].toStdString() << ", " << flow << " m³/s, " << winter);
        TUnit u;
        try {
          u = Unit(QString("coil%1").arg(++project), {Sizes[i], flow, HeaterWater, 6, winter});
        } catch (const ECalcError &e) {
          // The air already warmer than the set point: the program says so instead of a coil.
          EXPECT_TRUE(e.Message().contains("behövs inget")) << e.Message().toStdString();
          continue;
        }
        ++points;
        const TAggregatePart *h = u.A().FindPart(ptHeater, AsIn);
        const double out = CalcValue(h, "TGUE");
        const double excess = CoilExcess(out, 18, CalcValue(h, "EFFE"), 0, false);
        EXPECT_GE(out, 18 - 0.2);
        // Above the tuning band only at the lowest permitted water velocity (or with no water
        // flow at all when the fan's heat alone reaches the set point).
        const double velocity = CalcValue(h, "VMSV");
        const bool lowest = velocity == 0 || std::abs(velocity - LowestWaterVelocity) < 0.01;
        if (IsOversized(excess)) {
          ++oversized;
          EXPECT_TRUE(lowest) << velocity << " m/s";
        } else {
          EXPECT_LE(out, 18.5);
          if (!lowest) {
            EXPECT_LE(out, 18 + 2 * TuningTolerance({}) + 1e-6);
          }
        }
      }
  std::cout << points << " water-heater points, " << oversized << " oversized, "
            << double(CoilLibraryCalls() - callsBefore) / project << " coil library calls a calculation\n";
  EXPECT_GT(points, 40);
}

// The LCC heat part moves continuously with the supply temperature: monotone, no step above
// what the steepest slope gives in 0.01 K, over 14–20 °C.
TEST(Physics, LccDegreeHoursContinuous) {
  for (const double eta : {50.0, 70.0, 75.0, 80.0, 85.0})
    for (const int extract : {20, 22}) {
      SCOPED_TRACE(testing::Message() << "η " << eta << ", extract " << extract);
      int previous = -1;
      for (int k = 1400; k <= 2000; ++k) {
        const auto [base, inc] = TLccUtils::LccDegreeHours("VVX", extract, k / 100.0, 6.4, eta);
        const int total = base + inc;
        if (previous >= 0) {
          EXPECT_GE(total, previous) << k / 100.0;
          EXPECT_LE(total - previous, 100) << k / 100.0; // slopes are below 10 000 °C·h per K
        }
        previous = total;
      }
    }
}

// The recommended supply from the fans' rated currents and the electric heater's rating,
// against hand figures for each size with its standard fans (variant 1: two fans, one each
// way) and each heater. 3~ heater current P / (√3 · 400 V); single-phase loads onto the least
// loaded phase; fuse the next of 10, 13, 16, 20, 25, 35, 50 A.
TEST(Physics, RecommendedElectricalSupplyFromTheLoads) {
  const struct {
    const char *Size;
    double FanAmp;
    int FanPhases;
    const char *Water, *Electric; // water heater (or none): fans alone
  } cases[] = {
      // 2 × 1.0 A; + 1.2 kW / 230 V = 5.22 A: 7.22 A.
      {"110", 1.0, 1, "1N~230V, 10AT", "1N~230V, 10AT"},
      // 2 × 1.9 A; + 2.1 kW / 230 V = 9.13 A: 12.93 A.
      {"200", 1.9, 1, "1N~230V, 10AT", "1N~230V, 13AT"},
      // 2 × 4.6 A = 9.2 A; 4.5 kW 3~ = 6.50 A a phase, a fan on each of two phases: 11.10 A.
      {"350", 4.6, 1, "1N~230V, 10AT", "3N~400V, 13AT"},
      // 2 × 3.25 A 3~ = 6.5 A; + 7.5 kW 3~ = 10.83 A: 17.33 A.
      {"550", 3.25, 3, "3N~400V, 10AT", "3N~400V, 20AT"},
      // 2 × 3.9 A = 7.8 A; + 10.5 kW = 15.16 A: 22.96 A.
      {"700", 3.9, 3, "3N~400V, 10AT", "3N~400V, 25AT"},
      // 2 × 5.75 A = 11.5 A; + 15 kW = 21.65 A: 33.15 A.
      {"1000", 5.75, 3, "3N~400V, 13AT", "3N~400V, 35AT"},
      // 2 × 9.15 A = 18.3 A; + 21 kW = 30.31 A: 48.61 A.
      {"1400", 9.15, 3, "3N~400V, 20AT", "3N~400V, 50AT"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Size);
    const std::vector<TElectricLoad> fans(2, TElectricLoad{c.FanAmp, c.FanPhases});
    EXPECT_EQ(RecommendedSupply(fans).Text(), c.Water);
    TElectricHeaterData heater;
    ASSERT_TRUE(FindElectricHeater(2, c.Size, heater));
    std::vector<TElectricLoad> loads = fans;
    loads.push_back(HeaterLoad(heater.Rating, heater.Phases));
    EXPECT_EQ(RecommendedSupply(loads).Text(), c.Electric);
  }
  EXPECT_EQ(RecommendedSupply(std::vector<TElectricLoad>{}).Text(), "");
  // More single-phase current than one phase takes: three phases.
  EXPECT_EQ(RecommendedSupply({{9, 1}, {9, 1}}).Text(), "3N~400V, 10AT");

  // A calculated unit: its own fans and heater give the same figure.
  TUnit u = Unit("supply", {"1400", 1.6, HeaterElectric});
  const TAggregatePart *fan = u.A().FindPart(ptFan, AsIn);
  std::cout << "1400 at 1.6 m³/s: fans " << CalcValue(fan, "MAMP") << " A x " << CalcValue(fan, "FAN_COUNT") << ", "
            << RecommendedSupply(u.A()).Text().toStdString() << "\n";
  EXPECT_EQ(RecommendedSupply(u.A()).Phases, 3);
  EXPECT_GE(RecommendedSupply(u.A()).Fuse, 50);
}

// The electric heater's installed rating and steps from the product data beside the power
// the design needs; the standard capacity is the installed rating.
TEST(Physics, ElectricHeaterRatingAndSteps) {
  for (int i = 0; i < Sizes.size(); ++i) {
    SCOPED_TRACE(Sizes[i].toStdString());
    TUnit u = Unit(QString("el%1").arg(i), {Sizes[i], SizeFlows[i], HeaterElectric});
    const TAggregatePart *h = u.A().FindPart(ptHeater, AsIn);
    TElectricHeaterData installed;
    ASSERT_TRUE(FindElectricHeater(2, Sizes[i], installed));
    EXPECT_GT(installed.Steps, 0);
    EXPECT_DOUBLE_EQ(CalcValue(h, "STD_EFFEKT"), installed.Rating);
    EXPECT_GE(installed.Rating, CalcValue(h, "EFFEKT")); // the design duty fits the heater
    EXPECT_NEAR(CalcValue(h, "TGUM"), HeaterInletTemperature(u.A(), *h) + installed.Rating / (1.2 * SizeFlows[i]), 1e-9);
  }
}

// Frost protection in the annual energy: the climate is the degree-hour tables' own (the
// table's degree-hours come back), the outdoor limit is where the exhaust reaches the frost
// limit at full efficiency, and the heat the slowed wheel does not recover is η · G(T_f).
TEST(Physics, FrostProtectionInTheAnnualEnergy) {
  TestEnv::NewProject("frost");
  TEnergyUtils table(nullptr);
  for (const double mean : {0.0, 6.0, 10.0})
    for (const QString type : {"H", "D"}) {
      const TColdHours c = ColdHours(5, mean, type == "D");
      EXPECT_NEAR(c.DegreeHours, table.DegreeHours(type, mean, 5), 0.005 * c.DegreeHours + 1)
          << mean << " " << type.toStdString();
    }
  const struct {
    double Te, RH, Eta, Mean, FrostLimit, OutdoorLimit;
  } cases[] = {
      // 21 °C / 30 %: dew point 2.6 °C, limit 0 °C; 21 − 21 / 0.8 = −5.25 °C.
      {21, 30, 0.80, 6.4, 0, -5.25},
      // Dry extract air, 21 °C / 10 %: dew point −11.2 °C; 21 − 32.2 / 0.8 = −19.3 °C.
      {21, 10, 0.80, 6.4, DewPoint(MoistureContent(21, 10)), 21 - (21 - DewPoint(MoistureContent(21, 10))) / 0.8},
      {22, 40, 0.70, 2.0, 0, 22 - 22 / 0.7},
  };
  for (const auto &c : cases) {
    const TFrostProtection f = FrostProtection(c.Te, c.RH, c.Eta, c.Mean, false, 1, 1.2);
    EXPECT_NEAR(f.FrostLimit, c.FrostLimit, 1e-9);
    EXPECT_NEAR(f.OutdoorLimit, c.OutdoorLimit, 1e-9);
    const TColdHours cold = ColdHours(c.OutdoorLimit, c.Mean, false);
    EXPECT_NEAR(f.Hours, cold.Hours, 1e-9);
    EXPECT_NEAR(f.Heat, 1.2 * c.Eta * cold.DegreeHours, 1e-9);
    EXPECT_GT(f.Hours, 0);
  }
  EXPECT_DOUBLE_EQ(FrostProtection(21, 0, 0.8, 6.4, false, 1, 1.2).Heat, 0);

  // A calculated unit: the frost heat moves from recovered to additional heat.
  TUnit u = Unit("frostunit", {"550", 0.5, HeaterElectric});
  TEnergyUtils energy(&u.A());
  TEnergyInput in = energy.GatherInput();
  in.DTYP = "H";
  in.DTID = 8760;
  in.MTEMP = 2;
  const auto with = energy.CalcEnergy(in);
  in.RHe = 0; // no water in the extract air: no frost
  const auto without = energy.CalcEnergy(in);
  const double heat = (*with)["EAVFROST"].AsFloat();
  EXPECT_GT(heat, 0);
  EXPECT_GT((*with)["TAVFROST"].AsFloat(), 0);
  EXPECT_NEAR((*with)["EATERV"].AsFloat(), (*without)["EATERV"].AsFloat() - heat, 1e-6);
  EXPECT_NEAR((*with)["ETILLS"].AsFloat(), (*without)["ETILLS"].AsFloat() + heat, 1e-6);
}
