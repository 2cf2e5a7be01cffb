// The rotary-wheel library as the program uses it: loaded from the program folder with
// dlopen, started with its folder, then asked with JSON commands.
#include <dlfcn.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "caser.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

const std::string libraryFolder = CASER_FOLDER;

// Owns the loaded library and its four entry points, and turns the replies, which arrive as raw
// text, into std::string or json. The function pointers are valid only while the library is
// loaded, so dlclose waits for the destructor.
class Library {
public:
  Library() {
    // RTLD_NOW resolves undefined functions during the load, so a library with an unresolved one
    // fails here with dlerror's text and not in the middle of a test. RTLD_LOCAL keeps its symbols
    // out of the lookup for libraries loaded later.
    handle_ = dlopen((libraryFolder + "/libCASER.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    // dlsym finds an entry by its plain name and checks no types. The casts take the signatures
    // from caser.h, so that header and the library must agree.
    startup_ = reinterpret_cast<decltype(startup_)>(dlsym(handle_, "caser_startup"));
    command_ = reinterpret_cast<decltype(command_)>(dlsym(handle_, "caser_command"));
    free_ = reinterpret_cast<decltype(free_)>(dlsym(handle_, "caser_free"));
    version_ = reinterpret_cast<decltype(version_)>(dlsym(handle_, "caser_version"));
    // dlsym gives null for an unknown name, so this check comes before a call through one of the
    // pointers can happen.
    if (!startup_ || !command_ || !free_ || !version_) throw std::runtime_error("an entry is missing");
  }
  ~Library() { dlclose(handle_); }

  std::string startup(const char *folder) const { return take(startup_(folder)); }
  std::string commandText(const char *text) const { return take(command_(text)); }
  // A reply that is not JSON makes json::parse throw and so fails the running test. Broken request
  // text goes through commandText, because a json value cannot hold it.
  json command(const json &request) const { return json::parse(commandText(request.dump().c_str())); }
  // This text is copied but not handed to free_, unlike the replies that pass through take.
  std::string version() const { return version_(); }

private:
  // The copy must come before free_, which ends the life of the text. A null reply becomes
  // "<null>", which is no valid JSON, so a parse of it throws and a missing reply cannot pass
  // unnoticed.
  std::string take(char *text) const {
    std::string copy = text ? text : "<null>";
    free_(text);
    return copy;
  }
  void *handle_;
  // decltype does not evaluate its operand, so naming the functions here takes their types without
  // making the test program link against the library.
  decltype(&caser_startup) startup_;
  decltype(&caser_command) command_;
  decltype(&caser_free) free_;
  decltype(&caser_version) version_;
};

// The static is built on the first call and lives until the process ends. The tests therefore
// share one library and its state: a start-up in one test, good or failed, is what the next test
// finds.
const Library &library() {
  static const Library lib;
  return lib;
}

// ASSERT_EQ returns from the enclosing function, which is why this one is void. A failure ends
// just this function and the caller runs on. A reply without RState reads as an empty text and
// fails too.
void startLibrary() {
  const json reply = library().command({{"CMD", "STARTUP"}, {"DataPath", libraryFolder}});
  ASSERT_EQ(reply.value("RState", ""), "OK") << reply.dump();
}

// The catalogue's one-letter codes as the program translates them into request members.
const std::map<std::string, int> waveCode{{"X", 1}, {"S", 2}, {"L", 3}, {"M", 4}, {"N", 5}, {"H", 6}};
// These two tables hold just the codes that the catalogue letters need. The bad-command test
// relies on codes outside them: depth 1 and construction 3 must be refused.
const std::map<std::string, int> depthCode{{"L", 2}, {"N", 3}};
const std::map<std::string, int> constructionCode{{"W", 1}, {"S", 2}};

// Filled by position, so the order of the six numbers matters: extract air first, then outdoor
// air, with flow, temperature and humidity for both.
struct Conditions {
  double extractFlow, extractTemp, extractHumidity; // m3/s, C, %
  double outdoorFlow, outdoorTemp, outdoorHumidity;
};

const Conditions en308(double flow) { return {flow, 25, 27, flow, 5, 0}; }

// The request exactly as the program sends it.
ordered_json calcRequest(int fdist, int wdepth, int dparts, int diameter, const Conditions &c) {
  const json null = nullptr;
  // The conditions go into the F, T and V members that end in w, while their s counterparts are
  // zero. Index 1 is the extract side and 2 the outdoor side. Flows change from m3/s to m3/h, so
  // 0.5 becomes 1800. ordered_json keeps the members in the order written here.
  return {{"CMD", "CALCRHE"},
          {"BatchMode", 0},
          {"PriceFileName", ""},
          {"Actives", 0},
          {"Activew", 1},
          {"AirDir", 0},
          {"AirflowCorr", 0},
          {"BMode", 0},
          {"BPres", 1013},
          {"BSea", 0},
          {"CableBush", 0},
          {"CableLength", 0},
          {"CasExec", 0},
          {"CasH", 0},
          {"CasPaint1", 0},
          {"CasW", 0},
          {"ClosedSide4", 0},
          {"CtrlDeliv", 0},
          {"CUnitPlace", 0},
          {"DParts", dparts},
          {"DriveTp", "WO"},
          {"EtaD", null},
          {"EtaW", null},
          {"ExtraBelt", 0},
          {"ExtraSeal", 0},
          {"F11s", 0},
          {"F11w", c.extractHumidity},
          {"F21s", 0},
          {"F21w", c.outdoorHumidity},
          {"Family", "RHE"},
          {"FDist", fdist},
          {"FixedCasDim", 0},
          {"FThkMat", 1},
          {"FType", 1},
          {"HClass", 0},
          {"Install", 0},
          {"M1s", null},
          {"M1w", null},
          {"M2s", null},
          {"M2w", null},
          {"MatrixEdgeP", 0},
          {"MaxFWNSize", null},
          {"MinErP", "0"},
          {"NSize", diameter},
          {"Orient", "V"},
          {"PDifs", 0},
          {"PDifw", 0},
          {"PMax", null},
          {"Pulley75", 0},
          {"Product", "A"},
          {"Purge", 0},
          {"RotGuard", 0},
          {"SCode", ""},
          {"SecAss", 0},
          {"ShaftH", null},
          {"SizeStep", 50},
          {"T11s", 0},
          {"T11w", c.extractTemp},
          {"T21s", 0},
          {"T21w", c.outdoorTemp},
          {"TInspect", 0},
          {"V1s", 0},
          {"V1w", c.extractFlow * 3600},
          {"V2s", 0},
          {"V2w", c.outdoorFlow * 3600},
          {"W11s", null},
          {"W11w", null},
          {"W21s", null},
          {"W21w", null},
          {"WDepth", wdepth},
          {"X11s", null},
          {"X11w", null},
          {"X12s", null},
          {"X12w", null}};
}

// Starts the library before the request because an earlier test may have ended with a failed
// start-up. Tests that calculate through here do not depend on the order in which they run.
json calculate(const ordered_json &request) {
  startLibrary();
  return library().command(request);
}

// Humidity ratio (kg/kg) by the Magnus form, for the moisture balances.
double humidityRatio(double t, double rh) {
  // The relative humidity in percent scales the saturation pressure to the vapour pressure. At 25
  // C and 27 % that is 0.27 * 3162 = 854 Pa, and 0.622 * 854 / (101300 - 854) gives 0.0053 kg/kg.
  // The total pressure matches the BPres of 1013 in the request.
  const double pw = rh / 100 * 610.94 * std::exp(17.625 * t / (t + 243.04));
  return 0.622 * pw / (101300 - pw);
}

TEST(RotorLibrary, StartsOnlyWithAFolderThatHoldsItsWheelData) {
  EXPECT_EQ(library().startup(libraryFolder.c_str()), "OK");
  EXPECT_NE(library().version().find("reference model"), std::string::npos);

  // An existing folder without wheel data must be answered with the name of the file, so that the
  // user learns what is absent. For an unknown folder and a null pointer, anything but OK will do.
  const auto empty = std::filesystem::temp_directory_path() / "caser_test_empty";
  std::filesystem::create_directories(empty);
  const std::string noData = library().startup(empty.c_str());
  EXPECT_NE(noData.find("rhe_wheels.json"), std::string::npos) << noData;
  EXPECT_NE(library().startup("/no/such/folder"), "OK");
  EXPECT_NE(library().startup(nullptr), "OK");

  // Follows three failed attempts, so it also shows that a failed start-up can be repaired by a
  // good one.
  const json ok = library().command({{"CMD", "STARTUP"}, {"DataPath", libraryFolder}});
  EXPECT_EQ(ok["RState"], "OK");
  EXPECT_NE(ok["Version"].get<std::string>().find("not the maker's published data"), std::string::npos);

  // The three requests fail for different reasons: a folder without data, a folder that does not
  // exist and no DataPath at all. They also leave the library unstarted, which the calculation
  // after the loop needs.
  for (const json &bad : {json{{"CMD", "STARTUP"}, {"DataPath", empty.string()}},
                          json{{"CMD", "STARTUP"}, {"DataPath", "/no/such/folder"}}, json{{"CMD", "STARTUP"}}}) {
    const json reply = library().command(bad);
    EXPECT_NE(reply.value("RState", ""), "OK") << bad.dump();
    EXPECT_EQ(reply.value("RType", ""), "1") << bad.dump();
    EXPECT_FALSE(reply.value("RInfo", "").empty()) << bad.dump();
  }
  // A failed start-up leaves nothing to calculate with.
  const json unstarted = library().command(calcRequest(3, 2, 1, 1000, en308(0.9)));
  // That request went through command and not through calculate, which would have started the
  // library first. The error has to name STARTUP, the step the caller left out.
  EXPECT_EQ(unstarted["RType"], "1");
  EXPECT_NE(unstarted["RInfo"].get<std::string>().find("STARTUP"), std::string::npos);
}

// Reference figures of the rotary-regenerator model (1 m wheel, 200 mm deep, 12 rpm): the
// face velocity is that of one air side's free face, half the wheel less 6 % hub and spokes.
TEST(RotorLibrary, ReproducesTheReferenceWheelFigures) {
  struct Case {
    int fdist;
    double waveHeight, faceVelocity, efficiency, pressureDrop;
  };
  // Laminar pressure drop grows in proportion to the velocity, so the second row expects 2.0 / 2.5
  // = 0.8 of the first: 223 Pa at 2.5 m/s becomes 178 Pa at 2.0 m/s. The efficiency rises as the
  // air slows down.
  const Case cases[] = {
      {1, 1.4, 2.5, 0.86, 223},       {3, 1.8, 2.5, 0.79, 128},       {6, 2.5, 2.5, 0.66, 63},
      {1, 1.4, 2.0, 0.89, 0.8 * 223}, {3, 1.8, 2.0, 0.83, 0.8 * 128}, {6, 2.5, 2.0, 0.71, 0.8 * 63},
  };
  // For the 1 m wheel this is 0.785 * 0.94 / 2 = 0.369 m2. A face velocity of 2.5 m/s then needs
  // 0.923 m3/s, which calcRequest sends as about 3322 m3/h.
  const double sideFace = std::numbers::pi / 4 * (1 - 0.06) / 2;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.waveHeight << " mm at " << c.faceVelocity << " m/s");
    const json r = calculate(calcRequest(c.fdist, 2, 1, 1000, en308(c.faceVelocity * sideFace)));
    ASSERT_EQ(r["RState"], "OK") << r.dump();
    EXPECT_NEAR(r["V2Face"].get<double>(), c.faceVelocity, 0.002);
    EXPECT_DOUBLE_EQ(r["FDist"].get<double>(), c.waveHeight);
    // The efficiency may miss its reference by 1.5 percentage points and the pressure drops by 8
    // %, which is about 18 Pa at 223 Pa. Flows are equal, so both sides share one expected
    // pressure drop.
    EXPECT_NEAR(r["EtaD2w"].get<double>() / 100, c.efficiency, 0.015);
    EXPECT_NEAR(r["DPN2w"].get<double>(), c.pressureDrop, 0.08 * c.pressureDrop);
    EXPECT_NEAR(r["DPN1w"].get<double>(), c.pressureDrop, 0.08 * c.pressureDrop);
  }
}

TEST(RotorLibrary, SupplyAndExhaustTemperaturesFollowTheEfficiencyAndTheEnergyBalance) {
  const Conditions cases[] = {
      en308(0.5),                    // balanced test conditions
      {0.5, 22, 0, 0.5, -20, 0},     // winter design
      {0.45, 21, 30, 0.55, -25, 80}, // more supply than extract
      {0.6, 20, 40, 0.4, -5, 60},    // more extract than supply
      {0.5, 20, 30, 0.5, 20, 30},    // nothing to recover
  };
  for (const Conditions &c : cases) {
    SCOPED_TRACE(testing::Message() << "extract " << c.extractFlow << " m3/s " << c.extractTemp << " C, outdoor "
                                    << c.outdoorFlow << " m3/s " << c.outdoorTemp << " C");
    const json r = calculate(calcRequest(3, 2, 1, 900, c));
    ASSERT_EQ(r["RState"], "OK") << r.dump();
    const double t22 = r["T22w"], t12 = r["T12w"], eta2 = r["EtaD2w"].get<double>() / 100;
    EXPECT_NEAR(t22, c.outdoorTemp + eta2 * (c.extractTemp - c.outdoorTemp), 0.02);
    // What the extract air loses, the outdoor air gains. Volume flows stand in for heat capacity
    // rates, as if density and specific heat were the same on both sides.
    EXPECT_NEAR(c.extractFlow * (c.extractTemp - t12), c.outdoorFlow * (t22 - c.outdoorTemp), 0.01);
    // Neither outlet may pass the other stream's inlet. With both inlets at 20 C the bounds meet,
    // so both outlets must be exactly 20 C.
    EXPECT_GE(t22, c.outdoorTemp);
    EXPECT_LE(t22, c.extractTemp);
    EXPECT_GE(t12, c.outdoorTemp);
    EXPECT_LE(t12, c.extractTemp);
    // The smaller stream sees the higher efficiency.
    const double eta1 = r["EtaD1w"].get<double>() / 100;
    // The energy balance ties the two efficiencies to the flows: with 0.45 m3/s extract and 0.55
    // m3/s outdoor air, eta1 is 0.55 / 0.45 = 1.22 times eta2. The small margins make both sides
    // of the comparison false for equal flows.
    EXPECT_EQ(eta2 > eta1 + 1e-3, c.outdoorFlow < c.extractFlow - 1e-9);
    for (const char *humidity : {"F22w", "F12w"}) {
      EXPECT_GE(r[humidity].get<double>(), 0);
      EXPECT_LE(r[humidity].get<double>(), 100);
    }
  }
}

TEST(RotorLibrary, MovesMoistureByCarryOverAndCondensateOnly) {
  // Dry test air: the extract air keeps its water except what the channels carry across.
  const json dry = calculate(calcRequest(3, 2, 1, 900, en308(0.5)));
  // About 0.0053 kg/kg. The dry outdoor air brings no water, so a carry-over of 3 % should leave
  // about 0.00016 kg/kg in the supply air.
  const double x11 = humidityRatio(25, 27);
  const double x12 = humidityRatio(dry["T12w"], dry["F12w"]);
  const double x22 = humidityRatio(dry["T22w"], dry["F22w"]);
  const double carried = dry["CarryOver"].get<double>() / 100;
  EXPECT_GT(carried, 0.02); // about 3 % at 12 rpm
  EXPECT_LT(carried, 0.06);
  EXPECT_NEAR(x22, carried * x11, 0.03 * x22);
  // With equal flows, the water missing from the exhaust must be the water found in the supply
  // air. The tolerance is relative to x22, the smallest of the three amounts.
  EXPECT_NEAR(x11 - x12, x22, 0.03 * x22);

  // Humid extract air in frost: the exhaust leaves saturated and the supply air takes up
  // the condensate.
  const Conditions winter{0.5, 22, 45, 0.5, -15, 90};
  const json wet = calculate(calcRequest(3, 2, 1, 900, winter));
  EXPECT_NEAR(wet["F12w"].get<double>(), 100, 0.1);
  const double x21 = humidityRatio(-15, 90);
  const double gained = humidityRatio(wet["T22w"], wet["F22w"]) - x21;
  // The exhaust is taken as fully saturated, which the check of F12w above has established, so its
  // water content follows from its temperature alone.
  const double lost = humidityRatio(22, 45) - humidityRatio(wet["T12w"], 100);
  // The inlets hold about 0.0074 and 0.0011 kg/kg. A carry-over of 3 % would move 0.00019 of that
  // difference, and the gain must exceed three times as much, which takes condensate as well.
  EXPECT_GT(gained, 3 * 0.03 * (humidityRatio(22, 45) - x21));
  EXPECT_NEAR(gained, lost, 0.03 * lost);
}

// One wheel of one unit size. The size is a text that reads as the nominal flow in l/s, qmin and
// qmax are in m3/s, and wave, depth and construction are letters that the code tables above turn
// into request numbers.
struct CatalogueWheel {
  std::string size;
  int type;
  std::string rotorType, wave, depth, construction;
  int diameter;
  double qmin, qmax;
};

// Reads the wheels of series 2, joined with the flow range of their size and sorted by maximum
// flow. A query without rows gives an empty vector, which the caller's count of 21 rejects.
std::vector<CatalogueWheel> catalogueWheels() {
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(SYSDATA_FILE, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " SYSDATA_FILE);
  sqlite3_stmt *q = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT v.AGG_SIZE, v.VVX_TYPE_ID, v.ROTOR_TYPE, v.WAVE_HEIGHT, v.WHEEL_DEPTH, "
                     "v.WHEEL_CONSTR, v.ROTOR_DIAM, s.QMIN, s.QMAX FROM VVX_DATA v "
                     "JOIN agg_size s ON s.AGG_SERIE_ID = v.SERIE AND s.AGG_SIZE = v.AGG_SIZE "
                     "WHERE v.SERIE = 2 ORDER BY s.QMAX, v.VVX_TYPE_ID",
                     -1, &q, nullptr);
  std::vector<CatalogueWheel> rows;
  // SQLite owns the column text and drops it at the next step or at finalize, so it is copied into
  // a std::string at once.
  auto text = [&](int col) { return std::string(reinterpret_cast<const char *>(sqlite3_column_text(q, col))); };
  while (sqlite3_step(q) == SQLITE_ROW)
    rows.push_back({text(0), sqlite3_column_int(q, 1), text(2), text(3), text(4), text(5), sqlite3_column_int(q, 6),
                    sqlite3_column_double(q, 7), sqlite3_column_double(q, 8)});
  sqlite3_finalize(q);
  sqlite3_close(db);
  return rows;
}

// Every wheel of the catalogue at its size's flows: QMIN, the nominal flow (the size's name
// in l/s) and QMAX, under the EN 308 test conditions.
TEST(RotorLibrary, CatalogueWheelsReachCredibleEfficienciesAndPressureDrops) {
  const auto wheels = catalogueWheels();
  // Seven sizes with three wheels each. The test stops here on another count, since the loop would
  // pass without checking anything if the list were empty.
  ASSERT_EQ(wheels.size(), 7u * 3u);
  for (const CatalogueWheel &w : wheels) {
    SCOPED_TRACE(testing::Message() << "size " << w.size << " type " << w.type);
    ASSERT_EQ(w.rotorType, "ST1");
    // Checks the letters before at() is called with them, so an unknown one is reported with its
    // size and type and not as an exception from the map.
    ASSERT_TRUE(waveCode.count(w.wave) && depthCode.count(w.depth) && constructionCode.count(w.construction));
    const double nominal = std::stod(w.size) / 1000;
    std::vector<json> replies;
    // The order fixes the indexes used below: replies[0] is the smallest flow, replies[1] the
    // nominal one and replies[2] the largest. A size named 700 has a nominal flow of 0.7 m3/s.
    for (double flow : {w.qmin, nominal, w.qmax}) {
      replies.push_back(calculate(calcRequest(waveCode.at(w.wave), depthCode.at(w.depth),
                                              constructionCode.at(w.construction), w.diameter, en308(flow))));
      ASSERT_EQ(replies.back()["RState"], "OK") << replies.back().dump();
    }
    const double etaNominal = replies[1]["EtaD2w"].get<double>() / 100;
    EXPECT_GE(etaNominal, 0.70);
    EXPECT_LE(etaNominal, 0.87);
    // More flow through the same wheel must lower the efficiency and raise the pressure drop.
    // Strict comparison means that the three flows of a size have to differ.
    EXPECT_GT(replies[0]["EtaD2w"], replies[1]["EtaD2w"]);
    EXPECT_GT(replies[1]["EtaD2w"], replies[2]["EtaD2w"]);
    EXPECT_GE(replies[2]["EtaD2w"].get<double>(), 65);

    EXPECT_LT(replies[0]["DPN2w"], replies[1]["DPN2w"]);
    EXPECT_LT(replies[1]["DPN2w"], replies[2]["DPN2w"]);
    EXPECT_GE(replies[1]["DPN2w"].get<double>(), 50);
    EXPECT_LE(replies[1]["DPN2w"].get<double>(), 130);
    EXPECT_GE(replies[2]["DPN2w"].get<double>(), 70);
    EXPECT_LE(replies[2]["DPN2w"].get<double>(), 200);
    EXPECT_LE(replies[2]["V2Face"].get<double>(), 3.1);
  }
}

TEST(RotorLibrary, DescribesTheWheelItCalculated) {
  const json r = calculate(calcRequest(3, 3, 2, 1450, en308(1.4)));
  ASSERT_EQ(r["RState"], "OK") << r.dump();
  EXPECT_EQ(r["RInfo"], "");
  EXPECT_EQ(r["RType"], "0");
  // The code joins family, product, diameter in mm, wave letter with the height in tenths of a
  // millimetre, depth letter and construction letter. FDist 3 gives L18, WDepth 3 gives N and
  // DParts 2 gives S.
  EXPECT_EQ(r["Code"], "RHE-A-1450-L18-N-S");
  EXPECT_EQ(r["FDistCode"], "L");
  EXPECT_DOUBLE_EQ(r["FDist"].get<double>(), 1.8);
  EXPECT_EQ(r["WDepthCode"], "N");
  EXPECT_DOUBLE_EQ(r["WDepth"].get<double>(), 250);
  EXPECT_DOUBLE_EQ(r["NSize"].get<double>(), 1450);
  for (const char *member : {"DPN2w", "DPN1w", "T22w", "F22w", "T12w", "F12w", "EtaD2w"})
    EXPECT_TRUE(r[member].is_number()) << member;

  // A reply array around the command and numbers sent as texts are understood alike.
  ordered_json asTexts = calcRequest(3, 3, 2, 1450, en308(1.4));
  // V1w becomes the text of its own number, and T21w the text "5", the outdoor temperature that
  // en308 sets. The inputs are unchanged, so the efficiency must be exactly equal and no tolerance
  // is used.
  asTexts["V1w"] = asTexts["V1w"].dump();
  asTexts["T21w"] = "5";
  const json wrapped = library().command(json::array({asTexts}));
  EXPECT_EQ(wrapped["EtaD2w"], r["EtaD2w"]);
}

TEST(RotorLibrary, AnswersBadCommandsWithAnErrorReply) {
  startLibrary();
  const ordered_json good = calcRequest(3, 2, 1, 700, en308(0.35));
  // Both helpers work on a copy of the good request, so a case differs from it in one member and
  // the error can come from that member alone.
  auto changed = [&](const char *member, const json &value) {
    ordered_json r = good;
    r[member] = value;
    return r.dump();
  };
  auto without = [&](const char *member) {
    ordered_json r = good;
    r.erase(member);
    return r.dump();
  };
  struct Case {
    std::string command, infoPart;
  };
  // The cases run from text that does not parse, through values that are no command object and
  // unknown or incomplete commands, to codes and numbers out of range. The second text is the part
  // of RInfo that tells the user what to correct.
  const Case cases[] = {
      {"{\"CMD\": \"CALCRHE\", ", "not valid JSON"},
      {"", "not valid JSON"},
      {"42", "not a JSON object"},
      {"[]", "not a JSON object"},
      {"{}", "CMD"},
      {R"({"CMD": "CALCXYZ"})", "Unknown command CALCXYZ"},
      {without("V1w"), "V1w"},
      {without("T21w"), "T21w"},
      {without("NSize"), "NSize"},
      {changed("FDist", nullptr), "FDist"},
      {changed("FDist", 9), "wave height"},
      {changed("WDepth", 1), "wheel depth"},
      {changed("DParts", 3), "construction"},
      {changed("FType", 4), "foil"},
      {changed("Family", "XYZ"), "family"},
      {changed("NSize", 9000), "NSize"},
      {changed("V2w", 0), "V2w"},
      {changed("V1w", -500), "V1w"},
      {changed("T21w", 300), "T21w"},
      {changed("F11w", 150), "F11w"},
      {changed("T11w", "warm"), "T11w"},
      {changed("V2w", 0.35 * 3600 * 4), "Face velocity"},
  };
  for (const Case &c : cases) {
    const json reply = json::parse(library().commandText(c.command.c_str()));
    // The default is OK, so a reply that lacks RState fails the check and does not count as an
    // error reply.
    EXPECT_NE(reply.value("RState", "OK"), "OK") << c.command;
    EXPECT_EQ(reply.value("RType", ""), "1") << c.command;
    EXPECT_NE(reply.value("RInfo", "").find(c.infoPart), std::string::npos) << reply.dump();
  }
  const json none = json::parse(library().commandText(nullptr));
  EXPECT_EQ(none["RType"], "1");

  // A fast but admissible face velocity is a warning with usable results; the laminar
  // channels' pressure drop doubles with the flow.
  const json normal = library().command(good);
  // The 0.7 m wheel has a free face of about 0.18 m2 per side at 6 % blocked share, so 0.35 m3/s
  // means about 1.9 m/s. Doubled to 3.9 m/s it must warn, while the fourfold 7.7 m/s in the cases
  // above is refused.
  const json fast = json::parse(library().commandText(changed("V2w", 0.35 * 3600 * 2).c_str()));
  EXPECT_EQ(fast["RState"], "WARNING");
  EXPECT_EQ(fast["RType"], "2");
  EXPECT_NE(fast["RInfo"].get<std::string>().find("Face velocity"), std::string::npos);
  EXPECT_NEAR(fast["DPN2w"].get<double>(), 2 * normal["DPN2w"].get<double>(), 0.03 * fast["DPN2w"].get<double>());
  // Just the outdoor flow was doubled, so the pressure drop on the extract side must hardly move.
  EXPECT_NEAR(fast["DPN1w"].get<double>(), normal["DPN1w"].get<double>(), 0.01 * normal["DPN1w"].get<double>());
}

} // namespace
