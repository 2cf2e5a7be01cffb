// Reviewed results: `agg show --json`, `agg calc --json` and `agg states --json` of a few units
// (and the h-x chart of one) compared with the files in tests/cli/golden/, numbers within a
// relative tolerance, so that a changed result shows up in review. SOLVO_UPDATE_GOLDEN=1
// rewrites the files from the current program.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

struct TGoldenUnit {
  const char *Name;
  QStringList Set;
};

// Small and large, both deliveries, electric and water heater, balanced and unbalanced.
const TGoldenUnit Units[] = {
    {"small-top-electric", {"flow_sa=0.1", "flow_ea=0.1"}},
    {"mid-side-electric-unbalanced",
     {"flow_sa=0.5", "flow_ea=0.45", "size=auto", "delivery=7", "vvx=5", "insp_side=left"}},
    {"mid-top-water", {"flow_sa=0.7", "flow_ea=0.7", "heater=2", "press_sa=300"}},
    {"large-side-water", {"flow_sa=1.6", "flow_ea=1.6", "delivery=7", "heater=2", "sa_placement=top"}},
};

// Every difference between two JSON values, by path; numbers within `tolerance` relative.
void Compare(const json &want, const json &got, const std::string &path, std::vector<std::string> &diffs) {
  if (want.is_number() && got.is_number()) {
    const double a = want.get<double>(), b = got.get<double>();
    if (std::abs(a - b) > 1e-6 * std::max({1.0, std::abs(a), std::abs(b)}))
      diffs.push_back(path + ": " + want.dump() + " -> " + got.dump());
  } else if (want.is_object() && got.is_object()) {
    for (auto it = want.begin(); it != want.end(); ++it)
      if (got.contains(it.key()))
        Compare(it.value(), got[it.key()], path + "/" + it.key(), diffs);
      else
        diffs.push_back(path + "/" + it.key() + ": missing");
    for (auto it = got.begin(); it != got.end(); ++it)
      if (!want.contains(it.key())) diffs.push_back(path + "/" + it.key() + ": new");
  } else if (want.is_array() && got.is_array() && want.size() == got.size()) {
    for (size_t i = 0; i < want.size(); ++i) Compare(want[i], got[i], path + "/" + std::to_string(i), diffs);
  } else if (want != got) {
    diffs.push_back(path + ": " + want.dump() + " -> " + got.dump());
  }
}

class Golden : public ::testing::Test {
protected:
  QTemporaryDir Home;

  QByteArray Run(const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Home.path() + "/config");
    env.insert("LANGUAGE", "sv");
    env.remove("SOLVO_HOME");
    p.setProcessEnvironment(env);
    p.start(SOLVO_CLI, QStringList{"--home", Home.path()} + args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
  }

  void Check(const QString &file, const QByteArray &output) {
    const QString path = QString(SOLVO_GOLDEN_DIR) + "/" + file;
    const json got = json::parse(output.toStdString());
    if (qEnvironmentVariableIsSet("SOLVO_UPDATE_GOLDEN")) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray::fromStdString(got.dump(2) + "\n"));
      return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<std::string> diffs;
    Compare(json::parse(f.readAll().toStdString()), got, "", diffs);
    std::string report;
    for (const std::string &d : diffs) report += "\n  " + d;
    EXPECT_TRUE(diffs.empty()) << file.toStdString() << " differs:" << report;
  }
};

TEST_F(Golden, ShowAndCalculationOfReviewedUnits) {
  Run({"project", "new", "Golden"});
  for (const TGoldenUnit &u : Units) {
    SCOPED_TRACE(u.Name);
    Run({"agg", "new", "Golden", u.Name});
    Run(QStringList{"agg", "set", "Golden", u.Name} + u.Set);
    Check(QString(u.Name) + ".show.json", Run({"agg", "show", "Golden", u.Name, "--json"}));
    Check(QString(u.Name) + ".calc.json", Run({"agg", "calc", "Golden", u.Name, "--json"}));
    Check(QString(u.Name) + ".states.json", Run({"agg", "states", "Golden", u.Name, "--json"}));
  }
  // The h-x chart of one unit as a picture, compared as text: any change to the drawing
  // shows up in review (look at it: rsvg-convert -o hx.png mid-top-water.hx.svg).
  const QString svg = Home.filePath("hx.svg");
  Run({"agg", "hx", "Golden", "mid-top-water", "--out", svg});
  QFile got(svg);
  ASSERT_TRUE(got.open(QIODevice::ReadOnly));
  const QByteArray picture = got.readAll();
  QFile want(QString(SOLVO_GOLDEN_DIR) + "/mid-top-water.hx.svg");
  if (qEnvironmentVariableIsSet("SOLVO_UPDATE_GOLDEN")) {
    ASSERT_TRUE(want.open(QIODevice::WriteOnly));
    want.write(picture);
    return;
  }
  ASSERT_TRUE(want.open(QIODevice::ReadOnly));
  EXPECT_TRUE(want.readAll() == picture) << "the h-x chart differs from tests/cli/golden/mid-top-water.hx.svg";
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
