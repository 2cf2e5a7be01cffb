// solvo-cli's air states end to end: the state table and classes as JSON and text, the h-x
// chart as SVG read back by librsvg, the air-state page of the technical data sheet in both
// languages, and the refusals.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "clirun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Each test starts with a temporary home of its own, where SetUp has made project P with one
// uncalculated unit A. The tests then ask for the unit's air states in their different forms, and
// Tool reads the files back with outside programs, so a chart or data sheet has to be usable and
// not merely present. Within a test the commands share the stored unit, so the first one that
// needs results calculates them.
class CliStates : public ::testing::Test {
protected:
  QTemporaryDir Home;

  TResult Run(const QStringList &args) { return RunCli(SOLVO_CLI, Home.path(), args, true); }

  // Code is optional, for callers that need to know whether the tool succeeded. It receives the
  // exit code, or -1 if the tool crashed.
  static QString Tool(const QString &program, const QStringList &args, int *code = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // GoogleTest skips the test body after a fatal failure here, so no test runs against a half-made
  // unit.
  void SetUp() override {
    ASSERT_EQ(Run({"project", "new", "P"}).Code, 0);
    ASSERT_EQ(Run({"agg", "new", "P", "A"}).Code, 0);
    const TResult set = Run({"agg", "set", "P", "A", "flow_sa=0.5", "flow_ea=0.5"});
    ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
  }
};

} // namespace

TEST_F(CliStates, StatesChartAndDataSheet) {
  // Not calculated yet: the states calculate first, as the documents do.
  TResult r = Run({"agg", "states", "P", "A", "--json"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const auto j = nlohmann::json::parse(r.Out.toStdString());
  // The standard atmosphere in pascals.
  EXPECT_EQ(j["pressure_pa"], 101325);
  for (const char *season : {"winter", "summer"}) {
    const auto &points = j[season]["points"];
    // The size must be settled before indexing, because reading past the end of a constant JSON
    // array is undefined. Points 0 and 5 here are numbers 1 and 6 in the text table below.
    ASSERT_EQ(points.size(), 6u) << season;
    EXPECT_EQ(points[0]["point"], "outdoor");
    EXPECT_EQ(points[5]["point"], "exhaust_after_wheel");
  }
  EXPECT_EQ(j["winter"]["points"][0]["t"], -20.0); // the factory winter design
  EXPECT_TRUE(j["winter"]["heater_on"].get<bool>());
  // Only the start of each class is checked, so the class itself may shift with the calculation
  // without breaking the test.
  EXPECT_TRUE(j["classes"]["sfp_category_supply"].get<std::string>().starts_with("SFP "));
  EXPECT_TRUE(j["classes"]["velocity_class"].get<std::string>().starts_with("V"));
  EXPECT_TRUE(j["classes"]["heat_recovery_class"].get<std::string>().starts_with("H"));

  r = Run({"agg", "states", "P", "A"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  for (const char *text : {"Vinter", "Sommar", "1 Uteluft", "6 Avluft efter värmeväxlare", "Hastighetsklass"})
    EXPECT_TRUE(r.Out.contains(QString::fromUtf8(text))) << text;

  const QString svg = Home.filePath("hx.svg"), png = Home.filePath("hx.png");
  r = Run({"agg", "hx", "P", "A", "--out", svg});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_EQ(r.Out.trimmed(), svg);
  int code = -1;
  Tool("rsvg-convert", {"-o", png, svg}, &code);
  EXPECT_EQ(code, 0);
  // A missing file has size 0, and the lower limit also catches a picture with next to nothing
  // drawn in it.
  EXPECT_GT(QFile(png).size(), 10000);

  const QString pdf = Home.filePath("tech.pdf");
  r = Run({"agg", "report", "P", "A", "--reports", "technical", "--out", pdf});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QString text = Tool("pdftotext", {"-layout", pdf, "-"});
  for (const char *expected :
       {"Lufttillstånd", "Tilluft efter värmeväxlare", "h,x-diagram", "SFP-kategori tilluftsfläkt",
        "Hastighetsklass (EN 13053)", "Värmeåtervinningsklass (EN 13053)"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
  // One heading per season above its six rows (the chart's legend names the seasons too, on a
  // line of its own words).
  int summerHeadings = 0;
  // Each comparison adds 0 or 1. The whole trimmed line must equal the word, so a line with other
  // words beside it is not counted.
  for (const QString &line : text.split('\n')) summerHeadings += line.trimmed() == QString::fromUtf8("Sommar");
  EXPECT_EQ(summerHeadings, 1);
  // The air states start their own page.
  const QStringList pages = text.split('\f');
  // Starts at -1 for "not found". The check for more than 0 therefore rejects both a missing
  // heading and one on the first page.
  qsizetype statesPage = -1;
  for (qsizetype i = 0; i < pages.size(); ++i)
    if (pages[i].contains(QString::fromUtf8("Lufttillstånd"))) statesPage = i;
  ASSERT_GT(statesPage, 0);
  // This heading belongs to the unit's own data, so finding it here would mean that the states had
  // run on below that text.
  EXPECT_FALSE(pages[statesPage].contains("Aggregatinformation"));

  const QString en = Home.filePath("tech-en.pdf");
  // The language option stands before the command. The unit is the same, so only the wording of
  // the sheet should differ.
  r = Run({"--lang", "en", "agg", "report", "P", "A", "--reports", "technical", "--out", en});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QString english = Tool("pdftotext", {"-layout", en, "-"});
  for (const char *expected :
       {"Air states", "Supply air after heat exchanger", "Velocity class", "Heat recovery class"})
    EXPECT_TRUE(english.contains(expected)) << expected;
}

TEST_F(CliStates, Refusals) {
  const QString dir = Home.path();
  struct Case {
    QStringList args;
    int code;
    const char *message;
  };
  // Code 2 is for a command line that is wrong in itself: no --out, a name that does not end in
  // .svg, an unknown option. Code 1 is for a folder or unit that does not exist.
  const Case cases[] = {
      {{"agg", "hx", "P", "A"}, 2, "--out"},
      {{"agg", "hx", "P", "A", "--out", dir + "/chart.png"}, 2, ".svg"},
      {{"agg", "hx", "P", "A", "--out", dir + "/no/such/chart.svg"}, 1, "finns inte"},
      {{"agg", "states", "P", "A", "--pdf"}, 2, "unknown option: --pdf"},
      {{"agg", "states", "P", "Nobody"}, 1, "finns inte"},
  };
  // The checks are EXPECTs, so one failing row does not hide the rest, and the arguments in the
  // message tell which row it was.
  for (const Case &c : cases) {
    const TResult r = Run(c.args);
    EXPECT_EQ(r.Code, c.code) << c.args.join(' ').toStdString() << ": " << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.message))) << r.Err.toStdString();
  }
}
