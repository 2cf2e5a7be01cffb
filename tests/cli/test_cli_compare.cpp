// solvo-cli agg compare: variants of one unit side by side as text and JSON, each variant's
// figures those agg calc gives a unit set to the same choices, nothing saved, and the refusals.
#include "clirun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Compares variants of one unit through the command line and checks the answer against other
// commands' answers rather than stored numbers. Each test starts from a fresh home with project P
// and unit A, whose flows and pressures are set before the test body runs; a failed assertion in
// the setup keeps the body from running. One test follows the same four variants through text,
// JSON and PDF and recalculates each as a unit of its own, the other goes through a table of
// refused arguments.
class CliCompare : public ::testing::Test {
protected:
  QTemporaryDir Home;
  TResult Run(const QStringList &args) { return RunCli(SOLVO_CLI, Home.path(), args, true); }
  void SetUp() override {
    ASSERT_EQ(Run({"project", "new", "P"}).Code, 0);
    ASSERT_EQ(Run({"agg", "new", "P", "A"}).Code, 0);
    const TResult set = Run({"agg", "set", "P", "A", "flow_sa=0.5", "flow_ea=0.5", "press_sa=200", "press_ea=200"});
    ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
  }
};

// Parsing throws when the output is not JSON, so callers assert the exit code first to get the
// program's own message.
nlohmann::json Json(const TResult &r) { return nlohmann::json::parse(r.Out.toStdString()); }

} // namespace

TEST_F(CliCompare, EveryCombinationAsTextAndJsonWithTheFiguresOfAggCalc) {
  // Taken before the first comparison and held against the same command's output near the end, so
  // that a change saved to A by a comparison in between shows.
  const TResult shown = Run({"agg", "show", "P", "A", "--json"});
  const QStringList vary = {"--vary", "size=550,700", "--vary", "wheel=1,5"};
  const TResult text = Run(QStringList{"agg", "compare", "P", "A"} + vary);
  ASSERT_EQ(text.Code, 0) << text.Err.toStdString();
  const QStringList lines = text.Out.split('\n', Qt::SkipEmptyParts);
  EXPECT_TRUE(lines.first().trimmed().startsWith("Variant 1")) << lines.first().toStdString();
  EXPECT_TRUE(lines.first().trimmed().endsWith("Variant 4"));
  // The first --vary changes slowest: both wheels for 550, then both for 700.
  EXPECT_EQ(lines.filter(QRegularExpression("^Storlek +550 +550 +700 +700$")).size(), 1) << text.Out.toStdString();
  EXPECT_EQ(lines.filter(QRegularExpression("^SFPv .*★ kW/\\(m³/s\\)$")).size(), 1) << text.Out.toStdString();
  EXPECT_TRUE(lines.last().startsWith("★ bäst i raden; lägre är bättre: SFPv")) << lines.last().toStdString();

  const TResult r = Run(QStringList{"agg", "compare", "P", "A", "--json"} + vary);
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const nlohmann::json all = Json(r);
  ASSERT_EQ(all["variants"].size(), 4u);
  // The expected order, as index = 2 * size index + wheel index: variant 2 (counted from 0) is
  // size 700 with wheel 1. The choices come back as strings.
  const char *combinations[4][2] = {{"550", "1"}, {"550", "5"}, {"700", "1"}, {"700", "5"}};
  std::map<std::string, nlohmann::json> rows;
  for (const auto &row : all["rows"]) rows[row["key"]] = row;
  EXPECT_EQ(rows["sfpv"]["better"], "lower");
  EXPECT_EQ(rows["efficiency"]["better"], "higher");
  // A flow is an input with no better direction, so the field is null.
  EXPECT_TRUE(rows["flow_sa"]["better"].is_null());
  int bestSfp = 0;
  // One flag per variant. Variants may tie for the best value, so the sum is at least one, not
  // exactly one.
  for (bool b : rows["sfpv"]["best"]) bestSfp += b;
  EXPECT_GE(bestSfp, 1);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const nlohmann::json &v = all["variants"][i];
    EXPECT_EQ(v["state"], "current");
    EXPECT_EQ(v["choices"]["size"], combinations[i][0]);
    EXPECT_EQ(v["choices"]["wheel"], combinations[i][1]);
    // A unit set to the same choices and calculated by agg calc shows the same figures.
    const QString unit = QString("V%1").arg(i + 1);
    ASSERT_EQ(Run({"agg", "new", "P", unit}).Code, 0);
    // The key for the wheel differs between the commands: agg set takes vvx where agg compare
    // takes wheel.
    const TResult set = Run({"agg", "set", "P", unit, "flow_sa=0.5", "flow_ea=0.5", "press_sa=200", "press_ea=200",
                             QString("size=") + combinations[i][0], QString("vvx=") + combinations[i][1]});
    ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
    const TResult calc = Run({"agg", "calc", "P", unit, "--json"});
    ASSERT_EQ(calc.Code, 0) << calc.Err.toStdString();
    int compared = 0;
    const nlohmann::json calculated = Json(calc);
    for (const auto &f : calculated["summary"]["figures"]) {
      // The size has already been checked through the variant's choices.
      if (f["key"] == "size") continue;
      // Must come before the lookup below, since operator[] on the map would insert an empty row
      // for a missing key.
      ASSERT_TRUE(rows.count(f["key"])) << f["key"];
      EXPECT_EQ(rows[f["key"]]["values"][i], f["value"]) << f["key"];
      ++compared;
    }
    // Keeps the loop from passing on an empty or much shortened list of figures.
    EXPECT_GE(compared, 20);
  }
  // The printed page: one page, the variants' columns and the starred best values.
  const QString pdf = Home.filePath("compare.pdf");
  ASSERT_EQ(Run(QStringList{"agg", "compare", "P", "A", "--out", pdf} + vary).Code, 0);
  QProcess info;
  info.start("pdfinfo", {pdf});
  // False also when the tool could not be started, so a missing pdfinfo fails here and not as a
  // puzzling empty text.
  ASSERT_TRUE(info.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages: +1\n")));
  QProcess page;
  page.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(page.waitForFinished(30000));
  const QString printed = QString::fromUtf8(page.readAllStandardOutput());
  EXPECT_TRUE(printed.contains(QRegularExpression("Variant 1 +Variant 2 +Variant 3 +Variant 4"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QRegularExpression("Storlek +550 +550 +700 +700")));
  EXPECT_TRUE(printed.contains("★ bäst i raden"));
  EXPECT_EQ(Run(QStringList{"agg", "compare", "P", "A", "--out", Home.filePath("compare.rtf")} + vary).Code, 1)
      << "a PDF is never named otherwise";
  // Nothing of the unit was saved.
  EXPECT_EQ(Run({"agg", "show", "P", "A", "--json"}).Out, shown.Out);

  // With the energy feature: the annual energy cost, lower being better.
  const TResult energy = Run({"--features", "energy", "agg", "compare", "P", "A", "--json", "--vary", "heater=2,3"});
  ASSERT_EQ(energy.Code, 0) << energy.Err.toStdString();
  const nlohmann::json withEnergy = Json(energy);
  // The cost is expected as the last row. This is a reference into withEnergy, which has to
  // outlive it.
  const nlohmann::json &cost = withEnergy["rows"].back();
  EXPECT_EQ(cost["key"], "energy_cost");
  EXPECT_EQ(cost["unit"], "kr/år");
  EXPECT_EQ(cost["better"], "lower");
  for (const auto &n : cost["numbers"]) EXPECT_GT(n.get<double>(), 0);
}

// The limit counts combinations, not keys: three sizes by two wheels make six, over the four
// allowed. Repeated values are not merged first, as heater=1,2,3,1,2 is refused for its five
// although only three differ. A trailing comma makes the value invalid instead of being ignored.
TEST_F(CliCompare, Refusals) {
  struct TCase {
    QStringList Vary;
    int Code;
    const char *Message;
  } cases[] = {
      {{"--vary", "size=350,550,700", "--vary", "wheel=1,5"}, 1, "Högst 4 varianter kan jämföras.\n"},
      {{"--vary", "heater=1,2,3,1,2"}, 1, "Högst 4 varianter kan jämföras.\n"},
      {{"--vary", "colour=red"}, 1, "Okänd nyckel: colour. Varianter skiljer sig i: size, wheel, heater, fklass_sa, fklass_ea.\n"},
      {{"--vary", "heater=x"}, 1, "Ogiltigt värde för heater: x\n"},
      {{"--vary", "heater=2,"}, 1, "Ogiltigt värde för heater: 2,\n"},
      {{"--vary", "heater=9"}, 1, "heater=9 erbjuds inte för aggregatet. Möjliga värden: 1 (Ingen värmare), 2 (Vattenvärmare), 3 (Elvärmare).\n"},
      {{"--vary", "size=110"}, 1, "Storleken 110 passar inte för aktuellt flöde.\n"},
      {{"--vary", "fklass_sa=2"}, 1, "Filterklass tilluft kan inte ändras för detta aggregat.\n"},
      {{}, 2, "missing --vary KEY=VALUE,VALUE..."},
      {{"--vary", "size=550", "--vary", "size=700"}, 2, "--vary size is given twice"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Vary.join(' ').toStdString());
    const TResult r = Run(QStringList{"agg", "compare", "P", "A"} + c.Vary);
    EXPECT_EQ(r.Code, c.Code);
    // Code 1 messages are compared whole, line break included, so a changed wording or list of
    // choices must be changed in the table too. For usage errors, code 2, the text need only be
    // contained in stderr.
    if (c.Code == 1)
      EXPECT_EQ(r.Err.toStdString(), c.Message);
    else
      EXPECT_TRUE(r.Err.contains(c.Message)) << r.Err.toStdString();
    // A refusal leaves stdout empty, so a script reading it never gets half a table.
    EXPECT_TRUE(r.Out.isEmpty());
  }
}
