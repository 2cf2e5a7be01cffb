// solvo-cli agg ifc / project ifc: every size in both deliveries written as IFC 4 and read back
// by an independent reader, web-ifc (tests/ifc/read_ifc.js, installed by the test fixture):
// the file parses without a message and every instance has the schema's attributes; one air
// handler with its type, four ports with the right flow directions at the DXF's connections
// (read with ezdxf), the body as large as the unit, the property values those of agg calc
// --json; stale results refused with the session's message.
#include "clirun.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

const QString Project = QString::fromUtf8("Kv. Åkern 'A'");

// One row of the test matrix. SetUpTestSuite turns it into the arguments of agg set, and the port
// test uses Flow again as the expected volume flow.
struct TUnitCase {
  const char *Size;
  double Flow;  // m³/s, inside the size's range
  int Delivery; // 6 top-connected, 7 side-connected
};

// Every size of the compact series, in both deliveries.
const TUnitCase Units[] = {{"110", 0.095, 6},  {"110", 0.095, 7}, {"200", 0.18, 6},   {"200", 0.18, 7},
                           {"350", 0.32, 6},   {"350", 0.32, 7},  {"550", 0.51, 6},   {"550", 0.51, 7},
                           {"700", 0.685, 6},  {"700", 0.685, 7}, {"1000", 0.975, 6}, {"1000", 0.975, 7},
                           {"1400", 1.475, 6}, {"1400", 1.475, 7}};

// Gives "LB Ö 110 T" for size 110 with delivery 6 and "LB Ö 110 S" with delivery 7. Names must
// stay unique, because they are also the base names of the DXF and IFC files in one directory.
QString UnitName(const TUnitCase &u) {
  return QString::fromUtf8("LB Ö %1 %2").arg(u.Size).arg(u.Delivery == 6 ? "T" : "S");
}

// Runs a helper program and parses what it prints. A bad exit code or bad JSON is recorded as a
// failure without stopping the caller, which then may get a null value; tests therefore check
// is_object() before they go into it.
json RunJson(const QString &program, const QStringList &args, const QString &workDir = QString()) {
  QProcess p;
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  p.start(program, args);
  p.waitForFinished(300000);
  // Only standard output is parsed. Standard error stays in its own channel and goes into the
  // failure message, so warnings from a script do not spoil the JSON.
  const QByteArray out = p.readAllStandardOutput();
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                             << p.readAllStandardError().toStdString();
  try {
    // parse throws on empty or cut-off output; the catch turns that into a test failure showing at
    // most the first 2000 bytes.
    return json::parse(out.toStdString());
  } catch (const std::exception &e) {
    ADD_FAILURE() << "not JSON: " << e.what() << "\n" << out.left(2000).toStdString();
    return json();
  }
}

// All that is gathered about one unit: Calc and Show come from the CLI, Read from the IFC through
// web-ifc, Connections from the DXF through ezdxf. The fixture fills it once and the tests only
// compare the parts with each other.
struct TExported {
  TUnitCase Case;
  QString Name, Ifc, Dxf;
  json Calc, Show, Read, Connections;
};

// The calculations and exports are slow, so they run once for the suite and the tests share the
// result. A test that changes the project must put it back, as the stale-results test does by
// deleting its copy.
class IfcExport : public ::testing::Test {
protected:
  // The order matters: set makes earlier results stale, so calc must follow it, and the IFC export
  // comes after every unit is calculated because it refuses units whose results are not current.
  static void SetUpTestSuite() {
    // Serves both as the directory handed to every CLI call and as the place for the exported
    // files.
    Home = new QTemporaryDir;
    Exported = new std::vector<TExported>;
    ASSERT_EQ(Run({"project", "new", Project}).Code, 0);
    for (const TUnitCase &u : Units) {
      // The initialisers follow the field order of TExported. Ifc and the four JSON values start
      // empty; Ifc and Read can be filled only after the project export below.
      TExported e{u, UnitName(u), {}, Home->filePath(UnitName(u) + ".dxf"), {}, {}, {}, {}};
      ASSERT_EQ(Run({"agg", "new", Project, e.Name}).Code, 0);
      // QString::number keeps six significant digits, enough for every flow in Units (1.475 needs
      // four). A flow of 0.1234567 would be sent as 0.123457 and miss the 1e-9 tolerance of the
      // port test.
      const QString flow = QString::number(u.Flow);
      // Both air paths get the same flow, so one number is right for all four ports. The pressures
      // differ, 200 and 180, so supply and extract values that changed places would show in the
      // property test.
      const TResult set = Run({"agg", "set", Project, e.Name, "flow_sa=" + flow, "flow_ea=" + flow, "press_sa=200",
                               "press_ea=180", QString("delivery=%1").arg(u.Delivery), QString("size=%1").arg(u.Size)});
      ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
      const TResult calc = Run({"agg", "calc", Project, e.Name, "--json"});
      ASSERT_EQ(calc.Code, 0) << calc.Err.toStdString();
      e.Calc = json::parse(calc.Out.toStdString());
      const TResult show = Run({"agg", "show", Project, e.Name, "--json"});
      ASSERT_EQ(show.Code, 0) << show.Err.toStdString();
      e.Show = json::parse(show.Out.toStdString());
      ASSERT_EQ(Run({"agg", "dxf", Project, e.Name, "--out", e.Dxf}).Code, 0);
      // The script's JSON has the connections with their centres and line counts, and the min and
      // max corners of the drawing.
      e.Connections = RunJson("/usr/bin/python3", {QStringLiteral(SOLVO_IFC_SCRIPTS) + "/dxf_connections.py", e.Dxf});
      Exported->push_back(e);
    }
    // One file per unit, named after it.
    const TResult written = Run({"project", "ifc", Project, "--out", Home->filePath("ifc")});
    ASSERT_EQ(written.Code, 0) << written.Err.toStdString();
    // The command prints one path per line. Without trimmed() the last newline would give an extra
    // empty entry, and the count would be 15 instead of 14.
    ProjectOutput = new QStringList(written.Out.trimmed().split('\n'));
    for (TExported &e : *Exported) {
      // ProjectWritesOneFilePerUnit looks this exact string up in the command's output, so it must
      // be built in the form in which the command prints it.
      e.Ifc = QDir(Home->filePath("ifc")).filePath(e.Name + ".ifc");
      e.Read = Read(e.Ifc);
    }
  }
  // Deleting the QTemporaryDir also removes the directory with the project and the files exported
  // into it.
  static void TearDownTestSuite() {
    delete Exported;
    delete ProjectOutput;
    delete Home;
  }
  // Every CLI call of the suite passes the same Home path, which is how later commands find the
  // project made in the setup.
  static TResult Run(const QStringList &args) { return RunCli(SOLVO_CLI, Home->path(), args, true, 300000); }
  // Returns the reader's JSON for one IFC file. With meshOut the script is also told to write the
  // triangles there, which the rendering test needs.
  static json Read(const QString &file, const QString &meshOut = QString()) {
    QStringList args{QStringLiteral(SOLVO_IFC_SCRIPTS) + "/read_ifc.js", QStringLiteral(SOLVO_WEBIFC), file};
    if (!meshOut.isEmpty()) args << "--mesh" << meshOut;
    return RunJson("node", args);
  }

  // Static because googletest makes a new fixture object for each test, while this data has to
  // last for the whole suite.
  static QTemporaryDir *Home;
  static std::vector<TExported> *Exported;
  static QStringList *ProjectOutput;
};
QTemporaryDir *IfcExport::Home = nullptr;
std::vector<TExported> *IfcExport::Exported = nullptr;
QStringList *IfcExport::ProjectOutput = nullptr;

std::string Label(const TExported &e) { return e.Name.toStdString(); }

// Finds a port by its duct code. The result refers into read, so read must outlive it; an unknown
// code gives a null value, which callers catch with is_object().
const json &Port(const json &read, const std::string &code) {
  // Static because the function returns a reference; a local value would be gone on return.
  static const json none;
  for (const json &p : read["ports"])
    if (p["name"] == code) return p;
  return none;
}

// The box of the unit's triangulated items of one representation, of one style when given.
std::array<double, 6> ItemsBox(const json &read, const std::string &representation, const char *style = nullptr) {
  // Elements 0 to 2 are the minimum and 3 to 5 the maximum. The start is inside out, so the first
  // item sets all six: items from 0 to 1200 and 1100 to 2500 along x give 0 and 2500. If nothing
  // matches, the box stays inside out and the size comparisons fail.
  std::array<double, 6> box{1e18, 1e18, 1e18, -1e18, -1e18, -1e18};
  for (const json &item : read["items"]) {
    if (item["representation"] != representation || (style && item["style"] != style)) continue;
    for (int k = 0; k < 3; ++k) {
      box[k] = std::min(box[k], item["min"][k].get<double>());
      box[k + 3] = std::max(box[k + 3], item["max"][k].get<double>());
    }
  }
  return box;
}
std::array<double, 6> BodyBox(const json &read) { return ItemsBox(read, "Body"); }

TEST_F(IfcExport, ProjectWritesOneFilePerUnit) {
  ASSERT_EQ(ProjectOutput->size(), qsizetype(std::size(Units))) << ProjectOutput->join('\n').toStdString();
  for (const TExported &e : *Exported) {
    EXPECT_TRUE(ProjectOutput->contains(e.Ifc)) << Label(e);
    EXPECT_TRUE(QFileInfo(e.Ifc).isFile()) << Label(e);
  }
  // Together with the checks above this makes the match one to one: a file written but not printed
  // would raise this count.
  EXPECT_EQ(QDir(Home->filePath("ifc")).entryList(QDir::Files).size(), qsizetype(std::size(Units)));
}

TEST_F(IfcExport, ReaderFindsOneAirHandlerItsTypeAndFourPorts) {
  // Directions are seen from the unit: air enters at a SINK and leaves at a SOURCE. Hence one of
  // each on the supply side (UL, TL) and one of each on the extract side (FL, AL).
  const std::map<std::string, std::pair<std::string, std::string>> flows = {{"UL", {"SINK", "VENTILATION"}},
                                                                            {"TL", {"SOURCE", "VENTILATION"}},
                                                                            {"FL", {"SINK", "EXHAUST"}},
                                                                            {"AL", {"SOURCE", "EXHAUST"}}};
  for (const TExported &e : *Exported) {
    SCOPED_TRACE(Label(e));
    const json &r = e.Read;
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(r["opened"].get<bool>());
    EXPECT_EQ(r["schema"], "IFC4");
    EXPECT_TRUE(r["badLines"].empty()) << r["badLines"].dump(1);
    EXPECT_TRUE(r["messages"].empty()) << r["messages"].dump(1);
    EXPECT_EQ(r["sites"], 0);
    ASSERT_EQ(r["units_equipment"].size(), 1u);
    const json &unit = r["units_equipment"][0];
    EXPECT_EQ(unit["predefinedType"], "AIRHANDLER");
    EXPECT_EQ(unit["name"], e.Name.toStdString());
    ASSERT_EQ(r["types"].size(), 1u);
    EXPECT_EQ(r["types"][0]["predefinedType"], "AIRHANDLER");
    ASSERT_EQ(r["typeOf"].size(), 1u);
    // Ids are compared, not names, so the relation must point at this very type and, below, at
    // this very unit and nothing else.
    EXPECT_EQ(r["typeOf"][0]["type"], r["types"][0]["id"]);
    EXPECT_EQ(r["typeOf"][0]["objects"], json::array({unit["id"]}));
    ASSERT_EQ(r["ports"].size(), 4u);
    ASSERT_EQ(r["nests"].size(), 1u);
    // The ports belong to the unit through a single nesting relation, whose host must be the air
    // handler itself.
    EXPECT_EQ(r["nests"][0]["host"], unit["id"]);
    EXPECT_EQ(r["nests"][0]["parts"].size(), 4u);
    for (const auto &[code, expected] : flows) {
      const json &port = Port(r, code);
      ASSERT_TRUE(port.is_object()) << code;
      EXPECT_EQ(port["flowDirection"], expected.first) << code;
      EXPECT_EQ(port["systemType"], expected.second) << code;
      EXPECT_EQ(port["predefinedType"], "DUCT") << code;
      const json &duct = port["psets"]["Pset_DistributionPortTypeDuct"];
      EXPECT_GT(duct["NominalWidth"]["value"].get<double>(), 0) << code;
      // The flow is stored in m³/s, the unit of the test table, although the file's lengths are in
      // millimetres.
      EXPECT_NEAR(duct["VolumetricFlowRate"]["value"].get<double>(), e.Case.Flow, 1e-9) << code;
    }
    // Millimetres, and the unit's shape with its clearance beside it.
    EXPECT_NE(std::find(r["units"].begin(), r["units"].end(), "LENGTHUNIT:MILLI METRE"), r["units"].end());
    std::vector<std::string> reps;
    for (const json &rep : unit["representations"]) reps.push_back(rep["identifier"].get<std::string>());
    // Comparing whole vectors also fixes the order, Body before Clearance, and rules out any
    // further representation.
    EXPECT_EQ(reps, (std::vector<std::string>{"Body", "Clearance"}));
  }
}

TEST_F(IfcExport, PortsSitAtTheDxfConnections) {
  for (const TExported &e : *Exported) {
    SCOPED_TRACE(Label(e));
    const json &dxf = e.Connections;
    ASSERT_EQ(dxf["connections"].size(), 4u) << dxf.dump();
    // Both files put the unit elsewhere (the DXF centred, the IFC on the floor at the origin):
    // compared from the corner of everything each of them draws.
    const std::array<double, 6> body = BodyBox(e.Read);
    for (const char *code : {"UL", "TL", "FL", "AL"}) {
      const json &port = Port(e.Read, code);
      ASSERT_TRUE(port.is_object()) << code;
      const bool supplySide = std::string(code) == "UL" || std::string(code) == "TL";
      // Stays at 1e18 if the DXF has no connection on this side, so the check below then fails
      // rather than passing unnoticed.
      double best = 1e18;
      for (const json &c : dxf["connections"]) {
        // The DXF's connections are told apart by their number of lines: two means the supply
        // side. A port is thus compared only with connections of its own air path.
        if ((c["lines"].get<int>() == 2) != supplySide) continue;
        double d = 0;
        for (int k = 0; k < 3; ++k) {
          const double fromIfc = port["location"][k].get<double>() - body[k];
          const double fromDxf = c["centre"][k].get<double>() - dxf["min"][k].get<double>();
          // Keeps the largest difference over the three axes. Differences of 0.4, 0.2 and 0.9 give
          // 0.9, so the limit of 1.0 holds for each coordinate.
          d = std::max(d, std::abs(fromIfc - fromDxf));
        }
        best = std::min(best, d);
      }
      EXPECT_LE(best, 1.0) << code << " at " << port["location"].dump() << "; the DXF's: " << dxf.dump();
      // The port's axis leaves the unit: it points away from the body's centre.
      double outward = 0;
      // Dot product of the port's axis with the vector from the box centre to the port. With a box
      // from 0 to 2000 along x and a port at x = 2000, the direction (1,0,0) gives 1000; turned
      // inwards it gives -1000.
      for (int k = 0; k < 3; ++k)
        outward +=
            port["direction"][k].get<double>() * (port["location"][k].get<double>() - (body[k] + body[k + 3]) / 2);
      EXPECT_GT(outward, 0) << code;
    }
  }
}

TEST_F(IfcExport, BodyIsAsLargeAsTheUnit) {
  for (const TExported &e : *Exported) {
    SCOPED_TRACE(Label(e));
    // Everything drawn (casing, legs, roof box, duct stubs) as the DXF's 3D model, standing on
    // the floor at the origin.
    const std::array<double, 6> all = BodyBox(e.Read);
    const json &dxf = e.Connections;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(all[k + 3] - all[k], dxf["max"][k].get<double>() - dxf["min"][k].get<double>(), 1.0) << k;
    EXPECT_NEAR(all[0], 0, 1.0);
    EXPECT_NEAR(all[1], 0, 1.0);
    EXPECT_NEAR(all[2], 0, 1.0);
    // The unit body (the casing) has the outer dimensions of the technical data.
    const std::array<double, 6> body = ItemsBox(e.Read, "Body", "Casing");
    const json &dims = e.Show["dimensions"];
    EXPECT_NEAR(body[3] - body[0], dims["length"].get<double>(), 1.0);
    EXPECT_NEAR(body[4] - body[1], dims["depth"].get<double>(), 1.0);
    EXPECT_NEAR(body[5] - body[2], dims["height"].get<double>(), 1.0);
    // The service space in front of the inspection side: the unit's depth, at least 1200 mm
    // with the built-in control package these units have; along the body, floor to top.
    const std::array<double, 6> clearance = ItemsBox(e.Read, "Clearance");
    // The 1200 mm minimum used below holds only with this choice, so the test stops here if the
    // default changes.
    ASSERT_EQ(e.Show["choices"]["styr"], 1);
    EXPECT_NEAR(clearance[0], body[0], 1.0);
    EXPECT_NEAR(clearance[3], body[3], 1.0);
    // The space touches the casing's low y face and extends towards negative y, so its maximum y
    // equals the casing's minimum.
    EXPECT_NEAR(clearance[4], body[1], 1.0);
    // A depth of 900 gives a clearance of 1200, a depth of 1500 gives 1500.
    EXPECT_NEAR(clearance[4] - clearance[1], std::max(1200.0, dims["depth"].get<double>()), 1.0);
    // Measured from the floor and not from the casing's underside, since the legs are part of the
    // body too.
    EXPECT_NEAR(clearance[2], 0, 1.0);
    EXPECT_NEAR(clearance[5], body[5], 1.0);
    const json &quantities = e.Read["units_equipment"][0]["psets"]["Qto_UnitaryEquipmentBaseQuantities"];
    // Stricter than the dimensions: the weight has to pass through the file without rounding.
    EXPECT_DOUBLE_EQ(quantities["GrossWeight"]["value"].get<double>(), dims["weight"].get<double>());
  }
}

// A section's results in agg calc --json by its catalogue id and air path.
const json &Section(const json &calc, int id, const char *airstream) {
  // An empty object and not null, because the callers use value(), which throws on null. A missing
  // section thus ends as a null expected value that the test reports by property name.
  static const json none = json::object();
  // The first match wins. A null airstream accepts any air path, as for section 30, which is
  // looked up without one.
  for (const json &s : calc["sections"])
    if (s["id"] == id && (!airstream || s["airstream"] == airstream)) return s["results"];
  return none;
}

TEST_F(IfcExport, PropertiesAreTheCalculatedValues) {
  // Ties a property in the IFC to its source in the CLI's JSON. Expected is a function because the
  // table is built once and evaluated for each unit.
  struct TRow {
    const char *Property;
    std::function<json(const TExported &)> Expected;
    // With 100, an IFC value of 0.82 must match 82 in the JSON: the file holds a ratio where the
    // JSON has per cent.
    double Scale; // the IFC value times this is the JSON's
  };
  // A missing key gives null instead of an exception, so the ASSERT in the loop can name the
  // property concerned.
  auto agg = [](const char *key) {
    return [key](const TExported &e) { return e.Calc["aggregate"].value(key, json()); };
  };
  auto eco = [](const char *key) {
    return [key](const TExported &e) { return e.Calc["ecodesign"].value(key, json()); };
  };
  // Captures the pointers by value. That is enough for string literals, which live as long as the
  // program.
  auto section = [](int id, const char *stream, const char *key) {
    return [=](const TExported &e) { return Section(e.Calc, id, stream).value(key, json()); };
  };
  std::vector<TRow> rows = {
      {"Designation", [](const TExported &e) { return e.Show["choices"]["designation"]; }, 1},
      {"Size", [](const TExported &e) { return e.Show["choices"]["size"]; }, 1},
      {"SupplyAirFlow", [](const TExported &e) { return e.Show["choices"]["flow_sa"]; }, 1},
      {"ExtractAirFlow", [](const TExported &e) { return e.Show["choices"]["flow_ea"]; }, 1},
      {"SupplyExternalPressure", [](const TExported &e) { return e.Show["choices"]["press_sa"]; }, 1},
      {"ExtractExternalPressure", [](const TExported &e) { return e.Show["choices"]["press_ea"]; }, 1},
      {"SFPv", agg("SFPV"), 1},
      {"SFPint", agg("SFPINT"), 1},
      {"SFPintLimit2018", eco("SFP_INT_MAX_2018"), 1},
      {"Ecodesign2018", [](const TExported &e) { return e.Calc["ecodesign_2018"]; }, 1},
      {"EcodesignVerdict", [](const TExported &e) { return e.Calc["verdict"]; }, 1},
      {"TemperatureEfficiency", section(30, nullptr, "NT"), 100},
      {"TemperatureEfficiencyEN308", eco("VVX_NT"), 100},
      {"HeaterPower", section(2, "T", "EFFEKT"), 1},
      {"HeaterInstalledPower", section(2, "T", "STD_EFFEKT"), 1},
      {"SupplyFanInputPower", section(1, "T", "ELEFF"), 1},
      {"SupplyFanMotorPower", section(1, "T", "MEFF"), 1},
      {"SupplyFanRatedCurrent", section(1, "T", "MAMP"), 1},
      {"SupplyFanVoltage", section(1, "T", "MVOLT"), 1},
      {"SupplyFanName", section(1, "T", "FAN_NAME"), 1},
      {"ExtractFanInputPower", section(1, "F", "ELEFF"), 1},
      {"ExtractFanMotorPower", section(1, "F", "MEFF"), 1},
      {"ExtractFanRatedCurrent", section(1, "F", "MAMP"), 1},
      {"ExtractFanTotalPressure", section(1, "F", "PTOT"), 1},
      {"Weight", [](const TExported &e) { return e.Show["dimensions"]["weight"]; }, 1},
      {"Length", [](const TExported &e) { return e.Show["dimensions"]["length"]; }, 1},
      {"Height", [](const TExported &e) { return e.Show["dimensions"]["height"]; }, 1},
  };
  const char *bands[] = {"63", "125", "250", "500", "1000", "2000", "4000", "8000"};
  const std::pair<const char *, const char *> ducts[] = {
      {"UL", "TILW"}, {"TL", "TULW"}, {"FL", "FILW"}, {"AL", "FULW"}};
  // These vectors own the text that the sound rows point to, so they must outlive rows and must
  // not change once the pointers are taken.
  std::vector<std::string> soundNames, soundKeys;
  for (const auto &[code, prefix] : ducts)
    for (int b = 0; b < 8; ++b) {
      // For UL the first band pairs SoundPower_UL_63Hz with TILW1 and the last pairs
      // SoundPower_UL_8000Hz with TILW8: the JSON numbers the bands from 1.
      soundNames.push_back(std::string("SoundPower_") + code + "_" + bands[b] + "Hz");
      soundKeys.push_back(prefix + std::to_string(b + 1));
    }
  // A loop of its own, after both vectors are complete. Taking c_str() while they still grow would
  // leave dangling pointers, since reallocation moves the strings.
  for (size_t i = 0; i < soundNames.size(); ++i) rows.push_back({soundNames[i].c_str(), agg(soundKeys[i].c_str()), 1});

  for (const TExported &e : *Exported) {
    SCOPED_TRACE(Label(e));
    EXPECT_TRUE(e.Calc["results_current"].get<bool>());
    const json &set = e.Read["units_equipment"][0]["psets"]["Solvo_Selection"];
    ASSERT_TRUE(set.is_object()) << e.Read["units_equipment"][0]["psets"].dump(1);
    for (const TRow &row : rows) {
      const json expected = row.Expected(e);
      ASSERT_FALSE(expected.is_null()) << row.Property << " is not in agg calc --json";
      ASSERT_TRUE(set.contains(row.Property)) << row.Property;
      const json &value = set[row.Property]["value"];
      // Numbers get a tolerance that grows with the value: 2500 allows 2.5e-6, anything below 1
      // allows 1e-9. Strings and booleans must be equal.
      if (expected.is_number())
        EXPECT_NEAR(value.get<double>() * row.Scale, expected.get<double>(),
                    1e-9 * std::max(1.0, std::abs(expected.get<double>())))
            << row.Property;
      else
        EXPECT_EQ(value, expected) << row.Property;
    }
    // The schema's sets on the type, the program and the day of the calculation on the unit.
    const json &typeSets = e.Read["types"][0]["psets"];
    EXPECT_EQ(typeSets["Pset_UnitaryEquipmentTypeCommon"]["Reference"]["value"], e.Show["choices"]["designation"]);
    // An enumerated property can hold several values, so the reader gives an array even for one.
    EXPECT_EQ(typeSets["Pset_UnitaryEquipmentTypeAirHandler"]["AirHandlerConstruction"]["value"],
              json::array({"MANUFACTUREDITEM"}));
    EXPECT_EQ(set["SFPv"]["unit"], "kW/(m3/s)");
    EXPECT_FALSE(set["ProgramVersion"]["value"].get<std::string>().empty());
    EXPECT_EQ(set["CalculationDate"]["value"].get<std::string>().substr(0, 4),
              QDate::currentDate().toString("yyyy").toStdString());
    // Only the presence of these is checked; their values are not compared with the JSON.
    for (const char *name : {"SfpCategorySupplyFan", "VelocityClass", "HeatRecoveryClass", "RecommendedSupply"})
      EXPECT_TRUE(set.contains(name)) << name;
  }
}

TEST_F(IfcExport, NamesRoundTripThroughTheStepEncoding) {
  const TExported &e = Exported->front();
  // The way back: the reader must decode the escapes to the same UTF-8 text that the CLI was
  // given.
  EXPECT_EQ(e.Read["projects"], json::array({Project.toStdString()}));
  QFile file(e.Ifc);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // Only line feeds and printable ASCII may occur. Where char is signed, a byte from 0x80 up is
  // negative and fails the lower limit; where it is unsigned, it fails the upper one.
  for (const char c : text) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
  EXPECT_TRUE(text.contains("'Kv. \\X2\\00C5\\X0\\kern ''A'''"));
  EXPECT_TRUE(text.startsWith("ISO-10303-21;\nHEADER;\n"));
  EXPECT_TRUE(text.contains("FILE_SCHEMA(('IFC4'));"));
  // A second export keeps every id: the GUIDs come from the names.
  const QString again = Home->filePath("again.ifc");
  // The first file came from project ifc and this one from agg ifc, so the id must not depend on
  // the command or the file name.
  ASSERT_EQ(Run({"agg", "ifc", Project, e.Name, "--out", again}).Code, 0);
  const json second = Read(again);
  EXPECT_EQ(second["units_equipment"][0]["globalId"], e.Read["units_equipment"][0]["globalId"]);
}

TEST_F(IfcExport, StaleResultsAreRefusedWithTheSessionsMessage) {
  // A copy of one unit with a changed flow and no calculation.
  const TResult copy = Run({"agg", "copy", Project, Exported->front().Name});
  ASSERT_EQ(copy.Code, 0) << copy.Err.toStdString();
  // The copy command prints the name it gave the new unit; the later commands and the expected
  // message need it.
  const QString stale = copy.Out.trimmed();
  // The copied unit had 0.095, so 0.1 is a real change and makes the results out of date.
  ASSERT_EQ(Run({"agg", "set", Project, stale, "flow_sa=0.1"}).Code, 0);
  const QString message =
      QString::fromUtf8("Resultaten för aggregatet %1 är inte aktuella. Beräkna aggregatet före exporten.").arg(stale);
  const QString path = Home->filePath("stale.ifc");
  const TResult one = Run({"agg", "ifc", Project, stale, "--out", path});
  // Exit code 1 is a refused export; the wrong file name at the end of this test gives 2, a usage
  // error.
  EXPECT_EQ(one.Code, 1);
  EXPECT_EQ(one.Err.trimmed(), message);
  EXPECT_FALSE(QFileInfo::exists(path));
  // The project command writes the others and names the one it refused.
  const QString folder = Home->filePath("with-stale");
  const TResult all = Run({"project", "ifc", Project, "--out", folder});
  EXPECT_EQ(all.Code, 1);
  EXPECT_TRUE(all.Err.contains(message)) << all.Err.toStdString();
  // The project now has 15 units and 14 files are expected: one stale unit does not keep the
  // others from being written.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), qsizetype(std::size(Units)));
  // The project is shared by the suite, so the copy must go, or a later export of the whole
  // project would fail on it.
  ASSERT_EQ(Run({"agg", "delete", Project, stale}).Code, 0);
  // Usage: the file must be named .ifc.
  EXPECT_EQ(Run({"agg", "ifc", Project, Exported->front().Name, "--out", Home->filePath("x.dxf")}).Code, 2);
}

// A picture of one exported unit from web-ifc's triangles, for a person to look at.
TEST_F(IfcExport, RendersFromTheReadersGeometry) {
  // The index follows the order of Units, two rows per size: 6 and 7 are the 550. Adding or moving
  // rows there changes which unit is drawn.
  const TExported &side = (*Exported)[7]; // 550, side-connected
  const QString mesh = Home->filePath("mesh.json");
  // The returned JSON is not needed, only the mesh file that the call writes.
  Read(side.Ifc, mesh);
  QDir().mkpath(QStringLiteral(SOLVO_SCREENSHOTS));
  const QString png = QStringLiteral(SOLVO_SCREENSHOTS) + "/ifc-unit.png";
  QProcess p;
  p.start("node", {QStringLiteral(SOLVO_IFC_SCRIPTS) + "/render_mesh.js", mesh, png});
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // QFileInfo gives size 0 for a file that does not exist, so a missing picture fails here as well
  // as a nearly empty one.
  EXPECT_GT(QFileInfo(png).size(), 10000);
}

} // namespace
