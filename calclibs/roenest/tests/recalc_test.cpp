// The coil library as the program uses it: loaded from the program folder with dlopen and
// called through DLLv5 with one coil geometry at a time.
#include <dlfcn.h>
#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recalc.h"

namespace {

// The inputs of one call; the defaults are a 2-row heating coil of 600 x 381 mm.
struct CoilCall {
  int mode = 1, geometry = 1, tubesType = 1, finSpacing = 20;
  double freeFinSpacing = 0;
  int finType = 1, turboFins = 0, fluid = 1;
  double fluidSpecification = 0;
  int headerValue1 = 28, headerValue2 = 35, circuitsType = 3, notUsedTubes = 0;
  double maxAllowFluidPressureDrop = 0, amsl = 0, foulingFactor = 0, safetyFactor = 0;
  double airFlowRate = 0.45, airVelocity = 0, airInletTemperature = -5, airInletHumidity = 0.5;
  double airOutletTemperature = 0, fluidInletTemperature = 60, fluidOutletTemperature = 0;
  double fluidFlowRate = 0.15e-3, capacity = 0, length = 600, height = 381, nRows = 2, nCircuits = 3;
  int headerConfiguration = 0;
  double percentageDehumidification = 1, airProperties = 2;
  std::string userFluidName;
  double userSpecificHeat = 0, userDensity = 0, userViscosity = 0, userConductivity = 0;
  int inverse = 1, checkInput = 0;
};

struct CoilResult {
  int status = -1, warnings = -1;
  double airFlowRate, airVelocity, airInletTemperature, airInletHumidity, airOutletTemperature, airOutletHumidity,
      airPressureDrop, shf, condensedWater, fluidInletTemperature, fluidOutletTemperature, superheating, subcooling,
      tEvapCond, fluidFlowRate, fluidVelocity, fluidPressureDrop, nominalCapacity, maxCapacity, length, height, nRows,
      nCircuits, primarySurface, secondarySurface, volume, weight, airPressure, headerPressureDrop, airMassFlowRate,
      fluidMassFlowRate, inletWaterOnAir, outletWaterOnAir, inletVaporFraction, evapCondPressure, reynolds,
      fluidSpecificHeat, fluidDensity, fluidViscosity, fluidConductivity;
  std::string code, fluidName;

  double airSideHeat() const // W, from the air's temperatures and humidities
  {
    const double hIn = 1006 * airInletTemperature + inletWaterOnAir * (2501e3 + 1860 * airInletTemperature);
    const double hOut = 1006 * airOutletTemperature + outletWaterOnAir * (2501e3 + 1860 * airOutletTemperature);
    return airMassFlowRate * std::abs(hOut - hIn);
  }
  double fluidSideHeat() const {
    return fluidMassFlowRate * fluidSpecificHeat * std::abs(fluidInletTemperature - fluidOutletTemperature);
  }
};

CoilResult rate(const CoilCall &c) {
  static void *library = dlopen(RECALC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(dlerror());
  static auto *entry = reinterpret_cast<decltype(&DLLv5)>(dlsym(library, "DLLv5"));
  if (!entry) throw std::runtime_error("DLLv5 missing");

  CoilResult r;
  char code[RECALC_TEXT_SIZE] = "", fluidName[RECALC_TEXT_SIZE] = "";
  r.status = entry(
      c.mode, c.geometry, c.tubesType, c.finSpacing, c.freeFinSpacing, c.finType, c.turboFins, c.fluid,
      c.fluidSpecification, c.headerValue1, c.headerValue2, c.circuitsType, c.notUsedTubes, c.maxAllowFluidPressureDrop,
      c.amsl, c.foulingFactor, c.safetyFactor, c.airFlowRate, c.airVelocity, c.airInletTemperature, c.airInletHumidity,
      c.airOutletTemperature, c.fluidInletTemperature, c.fluidOutletTemperature, 0, 0, 0, c.fluidFlowRate, 0,
      c.capacity, c.length, c.height, c.nRows, c.nCircuits, c.headerConfiguration, c.percentageDehumidification,
      &r.airFlowRate, &r.airVelocity, &r.airInletTemperature, &r.airInletHumidity, &r.airOutletTemperature,
      &r.airOutletHumidity, &r.airPressureDrop, &r.shf, &r.condensedWater, &r.fluidInletTemperature,
      &r.fluidOutletTemperature, &r.superheating, &r.subcooling, &r.tEvapCond, &r.fluidFlowRate, &r.fluidVelocity,
      &r.fluidPressureDrop, &r.nominalCapacity, &r.maxCapacity, &r.length, &r.height, &r.nRows, &r.nCircuits,
      &r.primarySurface, &r.secondarySurface, &r.volume, &r.weight, &r.airPressure, &r.headerPressureDrop,
      &r.airMassFlowRate, &r.fluidMassFlowRate, &r.inletWaterOnAir, &r.outletWaterOnAir, &r.inletVaporFraction, code,
      fluidName, &r.evapCondPressure, c.airProperties, c.userFluidName.c_str(), c.userSpecificHeat, c.userDensity,
      c.userViscosity, c.userConductivity, c.inverse, 0, &r.reynolds, &r.warnings, &r.fluidSpecificHeat,
      &r.fluidDensity, &r.fluidViscosity, &r.fluidConductivity, c.checkInput);
  r.code = code;
  r.fluidName = fluidName;
  return r;
}

// Effectiveness of one row, air unmixed as the smaller capacity rate, solved for NTU.
double oneRowNtu(double effectiveness, double cr) { return -std::log(1 + std::log(1 - cr * effectiveness) / cr); }

// One row of 1000 x 1016 mm, 40 circuits of one pass, so every tube carries the fluid at the
// velocity asked: the coil the reference figures describe.
CoilCall referenceRow(double faceVelocity, double fluidVelocity) {
  CoilCall c;
  c.nRows = 1;
  c.length = 1000;
  c.height = 1016;
  c.nCircuits = 40;
  c.airFlowRate = faceVelocity * 1.016;
  c.airInletTemperature = 15;
  c.fluidInletTemperature = 60;
  c.fluidFlowRate = fluidVelocity * 40 * M_PI / 4 * 0.0088 * 0.0088;
  return c;
}

TEST(CoilLibrary, ReproducesTheReferenceCoilFigures) {
  struct AirCase {
    double faceVelocity, pressureDropPerRow;
  };
  for (const AirCase a : {AirCase{2.0, 10}, AirCase{2.5, 14}, AirCase{3.0, 18}}) {
    const CoilResult r = rate(referenceRow(a.faceVelocity, 1.0));
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.airVelocity, a.faceVelocity, 1e-9);
    EXPECT_NEAR(r.airPressureDrop, a.pressureDropPerRow, 0.15 * a.pressureDropPerRow) << a.faceVelocity;
    EXPECT_NEAR((r.primarySurface + r.secondarySurface) / 1.016, 20, 1.0); // m2 per m2 face and row
  }

  // Overall coefficient on the air-side surface, from the rated capacity by effectiveness-NTU
  // (one row: air unmixed and the smaller rate, fluid mixed); tube pressure drop per metre.
  struct FluidCase {
    int fluid;
    double share, overallCoefficient, pressureDropPerMetre;
  };
  for (const FluidCase f : {FluidCase{1, 0, 48, 1500}, FluidCase{2, 30, 42, 2000}, FluidCase{3, 30, 42, 2200}}) {
    SCOPED_TRACE(testing::Message() << "fluid " << f.fluid << " " << f.share << " %");
    CoilCall c = referenceRow(2.5, 1.0);
    c.fluid = f.fluid;
    c.fluidSpecification = f.share;
    const CoilResult r = rate(c);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.fluidVelocity, 1.0, 0.01);
    const double cAir = r.airMassFlowRate * 1006;
    const double cFluid = r.fluidMassFlowRate * r.fluidSpecificHeat;
    ASSERT_LT(cAir, cFluid);
    const double eps = r.nominalCapacity / (cAir * (60 - 15));
    const double ua = oneRowNtu(eps, cAir / cFluid) * cAir;
    EXPECT_NEAR(ua / (r.primarySurface + r.secondarySurface), f.overallCoefficient, 0.12 * f.overallCoefficient);
    EXPECT_NEAR(r.fluidPressureDrop - r.headerPressureDrop, f.pressureDropPerMetre, 0.2 * f.pressureDropPerMetre);
  }
}

TEST(CoilLibrary, AirAndFluidExchangeTheSameHeat) {
  struct Case {
    const char *what;
    int mode, fluid;
    double share, airIn, humidity, fluidIn, fluidOut, fluidFlow;
  };
  const Case cases[] = {
      {"heating, water flow given", 1, 1, 0, -5, 0.5, 60, 0, 0.15e-3},
      {"heating, water outlet given", 1, 1, 0, 14, 0.4, 60, 40, 0},
      {"heating from frost, 80/60", 1, 1, 0, -20, 0.9, 80, 60, 0},
      {"heating, ethylene glycol 30 %", 1, 2, 30, -10, 0.8, 55, 35, 0},
      {"heating, propylene glycol 40 %", 1, 3, 40, 0, 0.5, 50, 0, 0.2e-3},
      {"cooling, dry", 2, 1, 0, 26, 0.3, 14, 18, 0},
      {"cooling, condensing", 2, 1, 0, 28, 0.6, 7, 12, 0},
      {"cooling, condensing, glycol", 2, 2, 25, 30, 0.5, 6, 0, 0.4e-3},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    CoilCall c;
    c.mode = k.mode;
    c.fluid = k.fluid;
    c.fluidSpecification = k.share;
    c.airInletTemperature = k.airIn;
    c.airInletHumidity = k.humidity;
    c.fluidInletTemperature = k.fluidIn;
    c.fluidOutletTemperature = k.fluidOut;
    c.fluidFlowRate = k.fluidFlow;
    c.nRows = k.mode == 2 ? 4 : 2;
    c.nCircuits = k.mode == 2 ? 6 : 3;
    const CoilResult r = rate(c);
    ASSERT_EQ(r.status, 0) << r.status;
    EXPECT_NEAR(r.airSideHeat(), r.fluidSideHeat(), 0.02 * r.fluidSideHeat());
    EXPECT_NEAR(r.nominalCapacity, r.fluidSideHeat(), 0.02 * r.fluidSideHeat());
    EXPECT_GT(r.nominalCapacity, 1000);
    if (k.fluidOut != 0) {
      EXPECT_NEAR(r.fluidOutletTemperature, k.fluidOut, 0.05);
    }
    const double low = std::min(k.airIn, k.fluidIn), high = std::max(k.airIn, k.fluidIn);
    for (double t : {r.airOutletTemperature, r.fluidOutletTemperature}) {
      EXPECT_GT(t, low);
      EXPECT_LT(t, high);
    }
    EXPECT_LE(r.airOutletHumidity, 1.0);
    EXPECT_NEAR(r.airPressureDrop, (k.mode == 2 ? 4 : 2) * 9.0, 4.0 * (k.mode == 2 ? 4 : 2));
    EXPECT_GE(r.maxCapacity, r.nominalCapacity);
  }
}

TEST(CoilLibrary, CondensesOnlyBelowTheDewPoint) {
  CoilCall c;
  c.mode = 2;
  c.nRows = 4;
  c.nCircuits = 6;
  c.fluidFlowRate = 0;
  c.airInletTemperature = 28;
  c.fluidInletTemperature = 7;
  c.fluidOutletTemperature = 12;
  c.airInletHumidity = 0.6; // dew point 19.5 C
  const CoilResult wet = rate(c);
  ASSERT_EQ(wet.status, 0);
  EXPECT_GT(wet.condensedWater, 0);
  EXPECT_NEAR(wet.condensedWater, wet.airMassFlowRate * (wet.inletWaterOnAir - wet.outletWaterOnAir) * 3600, 1e-9);
  EXPECT_LT(wet.shf, 0.9);
  EXPECT_GT(wet.shf, 0.4);
  EXPECT_GT(wet.airOutletHumidity, 0.8);

  c.airInletHumidity = 0.2; // dew point 3 C, below the coldest water
  const CoilResult dry = rate(c);
  ASSERT_EQ(dry.status, 0);
  EXPECT_DOUBLE_EQ(dry.condensedWater, 0);
  EXPECT_DOUBLE_EQ(dry.shf, 1);
  EXPECT_DOUBLE_EQ(dry.outletWaterOnAir, dry.inletWaterOnAir);
  EXPECT_LT(dry.nominalCapacity, wet.nominalCapacity);
}

TEST(CoilLibrary, MoreRowsAndDenserFinsGiveMoreCapacityAndMoreAirPressureDrop) {
  CoilCall c;
  std::vector<CoilResult> byRows, byFinPitch;
  for (int rows : {1, 2, 3, 4}) {
    c.nRows = rows;
    byRows.push_back(rate(c));
  }
  c.nRows = 2;
  for (int pitch : {30, 25, 20, 16}) {
    c.finSpacing = pitch;
    byFinPitch.push_back(rate(c));
  }
  for (const auto *series : {&byRows, &byFinPitch})
    for (size_t i = 1; i < series->size(); ++i) {
      const CoilResult &smaller = (*series)[i - 1], &larger = (*series)[i];
      ASSERT_EQ(larger.status, 0);
      EXPECT_GT(larger.nominalCapacity, smaller.nominalCapacity * 1.02) << i;
      EXPECT_GT(larger.airPressureDrop, smaller.airPressureDrop * 1.05) << i;
      EXPECT_GT(larger.airOutletTemperature, smaller.airOutletTemperature) << i;
    }
  // Air pressure drop grows about in proportion to the rows.
  EXPECT_NEAR(byRows[3].airPressureDrop / byRows[0].airPressureDrop, 4, 0.8);
}

TEST(CoilLibrary, GlycolCarriesLessHeatThanWater) {
  struct Case {
    int fluid;
    double share;
    const char *name;
  };
  const Case fluids[] = {{1, 0, "Water"},
                         {2, 30, "Ethylene glycol 30 %"},
                         {2, 50, "Ethylene glycol 50 %"},
                         {3, 30, "Propylene glycol 30 %"},
                         {3, 50, "Propylene glycol 50 %"}};
  std::vector<CoilResult> results;
  for (const Case &f : fluids) {
    CoilCall c;
    c.fluid = f.fluid;
    c.fluidSpecification = f.share;
    results.push_back(rate(c));
    ASSERT_EQ(results.back().status, 0);
    EXPECT_EQ(results.back().fluidName, f.name);
  }
  for (size_t i = 1; i < results.size(); ++i)
    EXPECT_LT(results[i].nominalCapacity, results[0].nominalCapacity * 0.99) << fluids[i].name;
  EXPECT_LT(results[2].nominalCapacity, results[1].nominalCapacity);
  EXPECT_LT(results[4].nominalCapacity, results[3].nominalCapacity);
  // Heavier, more viscous: a higher pressure drop at the same flow.
  EXPECT_GT(results[1].fluidPressureDrop, results[0].fluidPressureDrop);
  EXPECT_GT(results[3].fluidPressureDrop, results[0].fluidPressureDrop);
  EXPECT_NEAR(results[1].fluidDensity, 1040, 15);
  EXPECT_NEAR(results[1].fluidSpecificHeat, 3650, 120);
}

TEST(CoilLibrary, AnswersInvalidInputsWithTheirStatus) {
  struct Case {
    const char *what;
    void (*change)(CoilCall &);
    int status;
  };
  const Case cases[] = {
      {"mode 3", [](CoilCall &c) { c.mode = 3; }, RECALC_INVALIDMODE},
      {"no air", [](CoilCall &c) { c.airFlowRate = 0; }, RECALC_NOAIRFLOWRATEANDVELOCITYSPECIFIED},
      {"geometry 9", [](CoilCall &c) { c.geometry = 9; }, RECALC_INVALIDGEOMETRY},
      {"length 50", [](CoilCall &c) { c.length = 50; }, RECALC_INVALIDLENGTH},
      {"height 20", [](CoilCall &c) { c.height = 20; }, RECALC_INVALIDHEIGHT},
      {"negative air", [](CoilCall &c) { c.airVelocity = -1; }, RECALC_INVALIDAIRFLOWRATE},
      {"air at 150 C", [](CoilCall &c) { c.airInletTemperature = 150; }, RECALC_INVALIDAIRINLETTEMPERATURE},
      {"humidity 1.5", [](CoilCall &c) { c.airInletHumidity = 1.5; }, RECALC_INVALIDAIRINLETHUMIDITY},
      {"no fluid flow", [](CoilCall &c) { c.fluidFlowRate = 0; }, RECALC_NOFLUIDFLOWRATEANDOUTLETTEMPERATURESPECIFIED},
      {"tubes 7", [](CoilCall &c) { c.tubesType = 7; }, RECALC_INVALIDTUBESTYPE},
      {"fins 0.5 mm", [](CoilCall &c) { c.finSpacing = 5; }, RECALC_INVALIDFINSPACING},
      {"free fins 9 mm", [](CoilCall &c) { c.finSpacing = 0, c.freeFinSpacing = 9; }, RECALC_INVALIDFREEFINSPACING},
      {"fin type 8", [](CoilCall &c) { c.finType = 8; }, RECALC_INVALIDFINTYPE},
      {"fluid 6", [](CoilCall &c) { c.fluid = 6; }, RECALC_INVALIDFLUID},
      {"user fluid without data", [](CoilCall &c) { c.fluid = 4; }, RECALC_INVALIDFLUID},
      {"circuits type 5", [](CoilCall &c) { c.circuitsType = 5; }, RECALC_INVALIDCIRCUITSTYPE},
      {"0 rows", [](CoilCall &c) { c.nRows = 0; }, RECALC_INVALIDNUMBEROFROWS},
      {"2.5 rows", [](CoilCall &c) { c.nRows = 2.5; }, RECALC_INVALIDNUMBEROFROWS},
      {"more circuits than tubes", [](CoilCall &c) { c.nCircuits = 31; }, RECALC_INVALIDNUMBEROFCIRCUITS},
      {"glycol 80 %", [](CoilCall &c) { c.fluid = 2, c.fluidSpecification = 80; }, RECALC_INVALIDFLUIDSPECIFICATION},
      {"no connection", [](CoilCall &c) { c.headerValue1 = 0; }, RECALC_INVALIDHEADERVALUE1},
      {"no header", [](CoilCall &c) { c.headerValue2 = 0; }, RECALC_INVALIDHEADERVALUE2},
      {"all tubes dry", [](CoilCall &c) { c.notUsedTubes = 30; }, RECALC_INVALIDNOTUSEDTUBES},
      {"safety 1.1", [](CoilCall &c) { c.safetyFactor = 1.1; }, RECALC_INVALIDSAFETYFACTOR},
      {"air properties 0", [](CoilCall &c) { c.airProperties = 0; }, RECALC_INVALIDAIRPROPERTIES},
      {"inverse 0", [](CoilCall &c) { c.inverse = 0; }, RECALC_INVALIDINVERSEMODE},
      {"water colder than air", [](CoilCall &c) { c.fluidInletTemperature = -10; }, RECALC_INVALIDFLUIDTEMPERATURES},
      {"outlet above inlet", [](CoilCall &c) { c.fluidOutletTemperature = 70; }, RECALC_INVALIDFLUIDTEMPERATURES},
      {"cooling with warm water", [](CoilCall &c) { c.mode = 2; }, RECALC_INVALIDFLUIDTEMPERATURES},
      {"heating that cools the air", [](CoilCall &c) { c.airOutletTemperature = -10; }, RECALC_INVALIDAIRTEMPERATURES},
      {"outlet below the air", [](CoilCall &c) { c.fluidOutletTemperature = -8; }, RECALC_NOSOLUTIONFOUND},
      {"more than the coil can", [](CoilCall &c) { c.capacity = 1e6; }, RECALC_NOMINALCAPACITYGREATERTHANMAXCAPACITY},
  };
  for (const Case &k : cases) {
    CoilCall c;
    k.change(c);
    EXPECT_EQ(rate(c).status, k.status) << k.what;
  }

  CoilCall onlyCheck;
  onlyCheck.checkInput = 1;
  const CoilResult checked = rate(onlyCheck);
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.nominalCapacity, 0);
}

TEST(CoilLibrary, ReportsItsCoilFluidAndWarnings) {
  CoilCall c;
  c.finSpacing = 0;
  c.freeFinSpacing = 2.5;
  const CoilResult r = rate(c);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.code, "RE1-V2R-FP25-0600x0381-3C");
  EXPECT_EQ(r.fluidName, "Water");
  EXPECT_EQ(r.nRows, 2);
  EXPECT_EQ(r.nCircuits, 3);
  EXPECT_NEAR(r.airVelocity, 0.45 / (0.6 * 0.381), 1e-9);
  EXPECT_NEAR(r.fluidFlowRate, 0.15e-3, 1e-9);
  EXPECT_NEAR(r.airPressure, 101325, 1);
  EXPECT_NEAR(r.volume, 30 * M_PI / 4 * 0.0088 * 0.0088 * 0.6 * 1000 + 2 * M_PI / 4 * 0.035 * 0.035 * 0.381 * 1000,
              1e-6);
  EXPECT_GT(r.weight, 4);
  EXPECT_LT(r.weight, 15);
  EXPECT_EQ(r.warnings, 0);

  // A trickle of water runs laminar and slow.
  CoilCall trickle = c;
  trickle.airInletTemperature = 10;
  trickle.fluidFlowRate = 0.01e-3;
  EXPECT_EQ(rate(trickle).warnings, 2 | 16);

  // A pressure-drop limit flags the flow beyond it and caps the maximum capacity.
  c.maxAllowFluidPressureDrop = 2000;
  const CoilResult limited = rate(c);
  EXPECT_EQ(limited.warnings, 1);
  EXPECT_GT(limited.fluidPressureDrop, 2000);
  EXPECT_DOUBLE_EQ(limited.maxCapacity, limited.nominalCapacity);
  c.maxAllowFluidPressureDrop = 0;
  EXPECT_GT(rate(c).maxCapacity, 1.1 * limited.nominalCapacity);

  // Brine within 2 K of its freezing point (ethylene glycol 30 % freezes at -15 C).
  c.fluid = 2;
  c.fluidSpecification = 30;
  c.airInletTemperature = -25;
  c.fluidInletTemperature = -14;
  EXPECT_EQ(rate(c).warnings & 8, 8);
}

struct CatalogueCoil {
  std::string size, code;
  int geometry, tubes, finSpacing, finType, turbo, header1, header2, unused, length, height, rows, circuits, safety;
  double qmax, frontArea;
  int spaceY, spaceZ;
};

std::vector<CatalogueCoil> catalogueCoils() {
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(SYSDATA_FILE, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " SYSDATA_FILE);
  sqlite3_stmt *q = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT c.AGG_SIZE, c.code, c.geometry, c.tubestype, c.finspacing, c.fintype, c.turbofins, "
                     "c.headervalue1, c.headervalue2, c.notusedtubes, c.length, c.height, c.nrows, c.ncircuits, "
                     "c.safety, s.QMAX, s.frontarea, p.Y, p.Z FROM RE_COIL c "
                     "JOIN agg_size s ON s.AGG_SERIE_ID = c.AGG_SERIE AND s.AGG_SIZE = c.AGG_SIZE "
                     "JOIN AGG_PART_SIZE p ON p.AGG_PART_ID = 2 AND p.AGG_SIZE = c.AGG_SIZE "
                     "WHERE c.TYPE = 1 AND c.AGG_SERIE = 2 ORDER BY s.QMAX, c.RE_COIL_ID",
                     -1, &q, nullptr);
  std::vector<CatalogueCoil> rows;
  auto text = [&](int col) { return std::string(reinterpret_cast<const char *>(sqlite3_column_text(q, col))); };
  auto integer = [&](int col) { return sqlite3_column_int(q, col); };
  while (sqlite3_step(q) == SQLITE_ROW)
    rows.push_back({text(0), text(1), integer(2), integer(3), integer(4), integer(5), integer(6), integer(7),
                    integer(8), integer(9), integer(10), integer(11), integer(12), integer(13), integer(14),
                    sqlite3_column_double(q, 15), sqlite3_column_double(q, 16), integer(17), integer(18)});
  sqlite3_finalize(q);
  sqlite3_close(db);
  return rows;
}

// The call the heater selection makes for one catalogue row.
CoilCall heaterCall(const CatalogueCoil &k, double airFlow, double airIn, double waterIn, double waterOut) {
  CoilCall c;
  c.geometry = k.geometry;
  c.tubesType = k.tubes;
  c.finSpacing = k.finSpacing;
  c.finType = k.finType;
  c.turboFins = k.turbo;
  c.headerValue1 = k.header1;
  c.headerValue2 = k.header2;
  c.notUsedTubes = k.unused;
  c.circuitsType = 3;
  c.safetyFactor = k.safety / 100.0;
  c.airFlowRate = airFlow;
  c.airInletTemperature = airIn;
  c.airInletHumidity = 0.5;
  c.fluidInletTemperature = waterIn;
  c.fluidOutletTemperature = waterOut;
  c.fluidFlowRate = 0;
  c.length = k.length;
  c.height = k.height;
  c.nRows = k.rows;
  c.nCircuits = k.circuits;
  return c;
}

// Every heating coil of the catalogue, in each size's order of preference: the face fits the
// heater space and is about three quarters of the filter face; the coils grow in capacity
// along the order; the smallest covers the usual duty after the wheel and the largest a
// unit without recovery.
TEST(CoilLibrary, CatalogueCoilsFitTheirUnitsAndGrowAlongTheOrderOfPreference) {
  const auto coils = catalogueCoils();
  ASSERT_EQ(coils.size(), 5u * 5u);
  std::string size;
  double previous = 0;
  for (const CatalogueCoil &k : coils) {
    SCOPED_TRACE(k.code);
    EXPECT_LE(k.length, k.spaceZ - 100);
    EXPECT_LE(k.height, k.spaceY);
    // The filter face is the whole section less its frame; the coil leaves room for its
    // headers, so its face is about three quarters of the filter's.
    const double face = k.length * k.height / 1e6;
    EXPECT_GE(face / k.frontArea, 0.6);
    EXPECT_LE(face / k.frontArea, 0.8);

    const double nominal = std::stod(k.size) / 1000;
    const CoilResult afterWheel = rate(heaterCall(k, nominal, 14, 60, 40));
    ASSERT_EQ(afterWheel.status, 0);
    EXPECT_NEAR(afterWheel.airSideHeat(), afterWheel.fluidSideHeat(), 0.02 * afterWheel.fluidSideHeat());
    EXPECT_GE(afterWheel.fluidVelocity, 0.3);
    EXPECT_LE(afterWheel.fluidVelocity, 1.5);
    if (k.size != size) {
      EXPECT_GE(afterWheel.airOutletTemperature, 20);
      size = k.size;
    } else {
      EXPECT_GT(afterWheel.nominalCapacity, 1.05 * previous);
    }
    previous = afterWheel.nominalCapacity;

    const CoilResult atMaximum = rate(heaterCall(k, k.qmax, -20, 60, 40));
    ASSERT_EQ(atMaximum.status, 0);
    EXPECT_LE(atMaximum.airPressureDrop, 15.0 * k.rows);
    if (k.rows == 4) {
      EXPECT_GE(rate(heaterCall(k, nominal, -20, 60, 40)).airOutletTemperature, 30);
    }
  }
}
} // namespace
