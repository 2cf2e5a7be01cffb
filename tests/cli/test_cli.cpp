// solvo-cli end to end: the real program on real project files in a throw-away home folder.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

struct TResult {
  int Code = -1;
  QString Out, Err;
};

class Cli : public ::testing::Test {
protected:
  QTemporaryDir Home;

  TResult Run(const QStringList &args, const QString &program = SOLVO_CLI) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Home.path() + "/config");
    env.insert("LANGUAGE", "sv");
    env.remove("SOLVO_HOME");
    p.setProcessEnvironment(env);
    p.start(program, QStringList{"--home", Home.path()} + args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }

  QString ProjectFile(const QString &name) { return Home.path() + "/Data/User/" + name + ".fdb"; }

  // Reads a project file directly, as the sqlite3 shell would.
  QStringList Rows(const QString &project, const QString &sql) {
    QStringList rows;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
      db.setDatabaseName(ProjectFile(project));
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(sql));
      while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i) cols << q.value(i).toString();
        rows << cols.join('|');
      }
    }
    QSqlDatabase::removeDatabase("peek");
    return rows;
  }
};

const QString Project = "Kv. Åkern 'A'";

TEST_F(Cli, ProjectAndAggregateLifeCycle) {
  ASSERT_EQ(Run({"project", "new", Project, "--user", "Eva"}).Code, 0);
  TResult list = Run({"project", "list"});
  EXPECT_EQ(list.Code, 0);
  EXPECT_TRUE(list.Out.startsWith(Project + "\t" + QDate::currentDate().toString("yyyy-MM-dd")));
  EXPECT_EQ(Rows(Project, "select PROJ_ID, PROJ_NAME, PROJ_USER from PROJ"), QStringList{"1|" + Project + "|Eva"});

  ASSERT_EQ(Run({"agg", "new", Project, "LB 01 'ö'; \"x\""}).Code, 0);
  TResult again = Run({"agg", "new", Project, "LB 01 'ö'; \"x\""});
  EXPECT_EQ(again.Code, 1);
  EXPECT_TRUE(again.Err.contains("Det finns redan ett aggregat med namnet LB 01 'ö'; \"x\"."));
  TResult copy = Run({"agg", "copy", Project, "LB 01 'ö'; \"x\""});
  EXPECT_EQ(copy.Code, 0);
  EXPECT_EQ(copy.Out.trimmed(), "Kopia av LB 01 'ö'; \"x\"");
  EXPECT_EQ(Run({"agg", "list", Project}).Out, "LB 01 'ö'; \"x\"\tQVA\nKopia av LB 01 'ö'; \"x\"\tQVA\n");
  EXPECT_EQ(Rows(Project, "select AGG_ID, AGG_NAME, AGG_DESC, PROJ_ID, AGG_SERIE_ID from AGG"),
            QStringList({"1|LB 01 'ö'; \"x\"||1|2", "2|Kopia av LB 01 'ö'; \"x\"|Kopia av LB 01 'ö'; \"x\"|1|2"}));

  EXPECT_EQ(Run({"agg", "rename", Project, "Kopia av LB 01 'ö'; \"x\"", "LB 02", "--desc", "Plan 3"}).Code, 0);
  TResult notEmpty = Run({"project", "delete", Project});
  EXPECT_EQ(notEmpty.Code, 1);
  EXPECT_TRUE(notEmpty.Err.contains("Projektet måste vara tomt om det ska tas bort"));
  EXPECT_EQ(Run({"agg", "delete", Project, "LB 01 'ö'; \"x\""}).Code, 0);
  EXPECT_EQ(Run({"agg", "delete", Project, "LB 02"}).Code, 0);
  EXPECT_EQ(Run({"agg", "list", Project}).Out, "");

  EXPECT_EQ(Run({"project", "rename", Project, "Nytt namn"}).Code, 0);
  EXPECT_EQ(Rows("Nytt namn", "select PROJ_NAME from PROJ"), QStringList{"Nytt namn"});
  EXPECT_EQ(Run({"project", "delete", "Nytt namn"}).Code, 0);
  EXPECT_FALSE(QFile::exists(ProjectFile("Nytt namn")));
}

// The sample project: three units of different sizes and heaters, each calculated with its
// verdict and saved, named in the interface language; a second one of the name is refused.
TEST_F(Cli, SampleProjectIsMadeCalculated) {
  const TResult made = Run({"project", "sample"});
  ASSERT_EQ(made.Code, 0) << made.Err.toStdString();
  EXPECT_EQ(made.Out, "Exempelprojekt\n");
  EXPECT_EQ(Run({"agg", "list", "Exempelprojekt"}).Out, "LA 01\tQVA\nLA 02\tQVA\nLA 03\tQVA\n");
  QStringList sizes, heaters;
  for (const QString unit : {"LA 01", "LA 02", "LA 03"}) {
    // Calculated already: show --json reports the results as current without a new calculation.
    const TResult show = Run({"agg", "show", "Exempelprojekt", unit, "--json"});
    ASSERT_EQ(show.Code, 0) << show.Err.toStdString();
    const nlohmann::json j = nlohmann::json::parse(show.Out.toStdString());
    EXPECT_TRUE(j.value("results_current", false)) << unit.toStdString();
    sizes << QString::fromStdString(j["choices"]["size"].get<std::string>());
    heaters << QString::number(j["choices"]["heater"].get<int>());
  }
  EXPECT_EQ(sizes.size(), 3);
  EXPECT_EQ(QSet<QString>(sizes.begin(), sizes.end()).size(), 3) << sizes.join(' ').toStdString();
  EXPECT_EQ(heaters, (QStringList{"3", "2", "1"}));
  const TResult again = Run({"project", "sample"});
  EXPECT_EQ(again.Code, 1);
  EXPECT_TRUE(again.Err.contains("Ett projekt med samma namn finns redan.")) << again.Err.toStdString();
  const TResult english = Run({"--lang", "en", "project", "sample"});
  EXPECT_EQ(english.Out, "Sample project\n") << english.Err.toStdString();
  EXPECT_EQ(Run({"project", "sample", "Prov"}).Out, "Prov\n");
}

TEST_F(Cli, BadInputGetsAClearErrorAndTouchesNothing) {
  ASSERT_EQ(Run({"project", "new", "Bef"}).Code, 0);
  struct Case {
    QStringList args;
    int code;
    const char *message;
  };
  const Case cases[] = {
      {{"project", "new", "../utanför"}, 1, "Namnet innehåller otillåtna tecken."},
      {{"project", "new", "a/b"}, 1, "Namnet innehåller otillåtna tecken."},
      {{"project", "new", ""}, 1, "Projektet måste ha ett namn."},
      {{"project", "new", "BEF"}, 1, "Ett projekt med samma namn finns redan."},
      {{"project", "rename", "Bef", "x:y"}, 1, "Namnet innehåller otillåtna tecken."},
      {{"project", "delete", "Saknas"}, 1, "Projektet Saknas finns inte."},
      {{"agg", "new", "Bef", "A", "--series", "42"}, 1, "Serien 42 finns inte."},
      {{"agg", "delete", "Bef", "Saknas"}, 1, "Aggregatet Saknas finns inte i projektet Bef."},
      {{"agg", "frobnicate"}, 2, "usage"},
      {{"project"}, 2, "usage"},
      {{"project", "new"}, 2, "usage"},
      {{"--lang", "de", "project", "list"}, 2, "usage"},
  };
  for (const Case &c : cases) {
    const TResult r = Run(c.args);
    EXPECT_EQ(r.Code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.message))) << r.Err.toStdString();
  }
  QStringList files = QDir(Home.path() + "/Data/User").entryList(QDir::Files);
  EXPECT_EQ(files, QStringList{"Bef.fdb"});
  EXPECT_FALSE(QFile::exists(Home.path() + "/utanför.fdb"));
}

TEST_F(Cli, FileThatIsNoDatabaseIsNamedAndLeftAlone) {
  QDir().mkpath(Home.path() + "/Data/User");
  QFile junk(ProjectFile("Skräp"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("no database here");
  junk.close();
  const TResult r = Run({"agg", "new", "Skräp", "A"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains("Skräp")) << r.Err.toStdString();
  QFile back(ProjectFile("Skräp"));
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), "no database here");
}

TEST_F(Cli, MissingSystemDatabaseEndsStartupNamingTheFile) {
  QTemporaryDir program;
  const QString copy = program.path() + "/solvo-cli";
  ASSERT_TRUE(QFile::copy(SOLVO_CLI, copy));
  QFile::setPermissions(copy, QFile::ExeOwner | QFile::ReadOwner);
  const TResult r = Run({"project", "list"}, copy);
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains(program.path() + "/Data/SysData.fdb")) << r.Err.toStdString();
}

TEST_F(Cli, LanguageOptionTranslatesMessages) {
  ASSERT_EQ(Run({"project", "new", "P"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "P", "A"}).Code, 0);
  const TResult r = Run({"--lang", "en", "agg", "copy", "P", "A"});
  EXPECT_EQ(r.Out.trimmed(), "Copy of A");
  // The stored interface language is not changed by --lang.
  const TResult sv = Run({"agg", "copy", "P", "A"});
  EXPECT_EQ(sv.Out.trimmed(), "Kopia av A");
}

QByteArray FileBytes(const QString &file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

TEST_F(Cli, CompactUnitThroughSetAndShow) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Hus", "LB 01"}).Code, 0);
  // New: seven parts with the heater last on the right side.
  auto sections = [&](const QString &key) {
    const TResult js = Run({"agg", "show", "Hus", "LB 01", "--json"});
    const nlohmann::json all = nlohmann::json::parse(js.Out.toStdString());
    QStringList ids;
    for (const auto &s : all[key.toStdString()])
      ids << QString::number(s["id"].get<int>()) +
                 (key == "sections" ? QString() : QString::fromStdString(s["position_code"].get<std::string>()));
    return ids;
  };
  TResult show = Run({"agg", "show", "Hus", "LB 01"});
  ASSERT_EQ(show.Code, 0) << show.Err.toStdString();
  EXPECT_EQ(sections("sections"), QStringList({"17", "16", "1", "16", "1", "30", "2"}));

  TResult set = Run({"agg", "set", "Hus", "LB 01", "flow_sa=0.5", "flow_ea=0.5", "press_sa=200", "press_ea=200",
                     "acc.41=1", "acc.42=1", "acc.43=1", "acc.44=1", "insp_side=left"});
  ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
  show = Run({"--lang", "sv", "agg", "show", "Hus", "LB 01"});
  // Text as the program shows it: labels, units, the paths in air-flow order.
  EXPECT_TRUE(show.Out.contains(QRegularExpression("\n  Storlek +550\n"))) << show.Out.toStdString();
  EXPECT_TRUE(show.Out.contains(QRegularExpression("\n  Externt tryck tilluft +200 Pa\n")));
  EXPECT_TRUE(show.Out.contains(QRegularExpression("\nTilluft\n  [^\n]+ +UL\n"))) << "supply path from outdoor air";
  EXPECT_TRUE(show.Out.contains(QRegularExpression("\n  Tillbehör 41 +2\n"))); // compact units: class 3 only
  const nlohmann::json shown = nlohmann::json::parse(Run({"agg", "show", "Hus", "LB 01", "--json"}).Out.toStdString());
  EXPECT_EQ(shown["choices"]["size"], "550");
  EXPECT_EQ(shown["accessories"]["41"], 2);
  QStringList ids;
  for (const auto &part : shown["sections"])
    ids << QString::number(part["id"].get<int>()) + QString::fromStdString(part["position_code"].get<std::string>());
  EXPECT_EQ(ids, QStringList({"2TL", "36TL", "36FL", "17TL", "36AL", "36UL", "16TL", "1TL", "16AL", "1AL", "30TL"}));
  EXPECT_EQ(Rows("Hus", "select count(*) from AGG_PART"), QStringList{"11"});

  // JSON carries the same, and the extract path holds the wheel.
  const TResult js = Run({"agg", "show", "Hus", "LB 01", "--json"});
  EXPECT_TRUE(js.Out.contains("\"extract\"")) << js.Out.toStdString();
  EXPECT_TRUE(js.Out.contains("\"designation\": \"QVA 550 TE\""));
}

TEST_F(Cli, BadChoicesSaveNothing) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Hus", "LB 01"}).Code, 0);
  ASSERT_EQ(Run({"agg", "set", "Hus", "LB 01", "flow_sa=0.5", "flow_ea=0.5"}).Code, 0);
  const QByteArray before = FileBytes(ProjectFile("Hus"));
  struct Case {
    QStringList args;
    const char *message;
  };
  const Case cases[] = {
      {{"press_sa=100", "colour=red"}, "Okänd nyckel: colour"},
      {{"heater=9"}, "heater=9 erbjuds inte för aggregatet. Möjliga värden: 1 (Ingen värmare), 2 ("},
      {{"delivery=2"}, "delivery=2 erbjuds inte för aggregatet. Möjliga värden: "}, // a form of another series
      {{"press_sa=hög"}, "Ogiltigt värde för press_sa: hög"},
      {{"flow_sa=0.01"}, "Lägsta tillåtna flöde för ett aggregat är 0,03 m³/s"},
      {{"flow_ea=9"}, "Högsta tillåtna flöde för ett aggregat är 2,30 m³/s"},
      {{"flow_sa=0.05", "flow_ea=2.2"}, "Hittade ingen storlek som passade för aktuellt flöde"},
      {{"size=1400"}, "Storleken 1400 passar inte för aktuellt flöde."},
      {{"acc.51=1"}, "Tillbehöret 51 kan inte väljas för detta aggregat."},
      {{"dim.NOPE=1"}, "Okänd nyckel: dim.NOPE"},
  };
  for (const Case &c : cases) {
    const TResult r = Run(QStringList{"--lang", "sv", "agg", "set", "Hus", "LB 01"} + c.args);
    EXPECT_EQ(r.Code, 1) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.message))) << r.Err.toStdString();
  }
  EXPECT_EQ(FileBytes(ProjectFile("Hus")), before);
  EXPECT_EQ(Rows("Hus", "select AGG_SIZE from AGG_INFO"), QStringList{"550"});
}

TEST_F(Cli, HostileValuesAndNamesAreRefusedAndTouchNothing) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Hus", "LB 01"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Hus", "LB 02"}).Code, 0);
  ASSERT_EQ(Run({"agg", "set", "Hus", "LB 01", "flow_sa=0.5", "flow_ea=0.5", "styr=1"}).Code, 0);
  const QByteArray before = FileBytes(ProjectFile("Hus"));
  struct Case {
    QStringList args;
    const char *message;
  };
  const Case cases[] = {
      {{"agg", "set", "Hus", "LB 01", "discount=150"},
       "Ogiltigt värde för discount: 150 (tillåtet: ett heltal från 0 till 100)."},
      {{"agg", "set", "Hus", "LB 01", "discount=inf"},
       "Ogiltigt värde för discount: inf (tillåtet: ett heltal från 0 till 100)."},
      {{"agg", "set", "Hus", "LB 01", "discount=12.5"},
       "Ogiltigt värde för discount: 12.5 (tillåtet: ett heltal från 0 till 100)."},
      {{"agg", "set", "Hus", "LB 01", "discount=-1"}, "Ogiltigt värde för discount: -1"},
      {{"agg", "set", "Hus", "LB 01", "shipping=NaN"}, "Ogiltigt värde för shipping: NaN"},
      {{"agg", "set", "Hus", "LB 01", "loadmetre=1e308"},
       "Ogiltigt värde för loadmetre: 1e308 (tillåtet: 0 till 1000000)."},
      {{"agg", "set", "Hus", "LB 01", "dim.VTGDIM=NaN"}, "Ogiltigt värde för dim.VTGDIM: NaN (tillåtet: -50 till 20)."},
      {{"agg", "set", "Hus", "LB 01", "dim.VTGDIM=inf"}, "Ogiltigt värde för dim.VTGDIM: inf"},
      {{"agg", "set", "Hus", "LB 01", "dim.VTGDIM=-80"}, "Ogiltigt värde för dim.VTGDIM: -80 (tillåtet: -50 till 20)."},
      {{"agg", "set", "Hus", "LB 01", "dim.ETF_T=-5"}, "Ogiltigt värde för dim.ETF_T: -5 (tillåtet: 0 till 2000)."},
      {{"agg", "set", "Hus", "LB 01", "press_sa=-2147483648"},
       "Ogiltigt värde för press_sa: -2147483648 (tillåtet: ett heltal från 0 till 2000)."},
      {{"agg", "set", "Hus", "LB 01", "press_ea=2001"}, "Ogiltigt värde för press_ea: 2001"},
      {{"agg", "set", "Hus", "LB 01", "press_sa=12.5"}, "Ogiltigt värde för press_sa: 12.5"},
      {{"agg", "set", "Hus", "LB 01", "flow_sa=nan"}, "Ogiltigt värde för flow_sa: nan"},
      {{"agg", "set", "Hus", "LB 01", "flow_sa=-inf"}, "Ogiltigt värde för flow_sa: -inf"},
      {{"agg", "set", "Hus", "LB 01", "fan_sa.FAN_TYPE_ID=99"},
       "Ogiltigt värde för fan_sa.FAN_TYPE_ID: 99 (tillåtet: 3)."},
      {{"agg", "set", "Hus", "LB 01", "fan_sa.FAN_TYPE_ID=1.5"}, "Ogiltigt värde för fan_sa.FAN_TYPE_ID: 1.5"},
      {{"agg", "set", "Hus", "LB 01", "acc.52=1"}, "Tillbehöret 52 kan inte väljas för detta aggregat."},
      {{"agg", "set", "Hus", "LB 01", "acc.3=1"}, "Tillbehöret 3 kan inte väljas för detta aggregat."},
      {{"agg", "set", "Hus", "LB 01", "acc.41=7"}, "Ogiltigt värde för acc.41: 7"},
      {{"agg", "new", "Hus", "lb 01"}, "Det finns redan ett aggregat med namnet lb 01."},
      {{"agg", "new", "Hus", "A\tB"}, "Namnet innehåller otillåtna tecken."},
      {{"agg", "new", "Hus", "A\nLB 02\tQVA"}, "Namnet innehåller otillåtna tecken."},
      {{"agg", "new", "Hus", "  "}, "Namnet innehåller otillåtna tecken."},
      {{"agg", "new", "Hus", ""}, "Du måste ange ett namn för det nya aggregatet"},
      {{"agg", "new", "Hus", QString(100000, 'x')}, "Namnet får vara högst 30 tecken långt."},
      {{"agg", "rename", "Hus", "LB 02", "LB 01"}, "Det finns redan ett aggregat med namnet LB 01."},
      {{"agg", "rename", "Hus", "LB 02", "X "}, "Namnet innehåller otillåtna tecken."},
      {{"agg", "rename", "Hus", "LB 02", ""}, "Aggregatnamn måste ha ett värde."},
      {{"project", "rename", "Hus", "A\tB"}, "Namnet innehåller otillåtna tecken."},
      {{"agg", "delete", "Hus", "LB 03"}, "Aggregatet LB 03 finns inte i projektet Hus."},
  };
  for (const Case &c : cases) {
    QStringList args = c.args;
    const TResult r = Run(QStringList{"--lang", "sv"} + args);
    EXPECT_EQ(r.Code, 1) << args.join(' ').left(80).toStdString();
    EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.message)))
        << args.join(' ').left(80).toStdString() << ": " << r.Err.left(300).toStdString();
    EXPECT_EQ(FileBytes(ProjectFile("Hus")), before) << args.join(' ').left(80).toStdString();
  }
  EXPECT_EQ(Run({"agg", "list", "Hus"}).Out, "LB 01\tQVA\nLB 02\tQVA\n");
  // Project names in any letter case, on every command.
  EXPECT_EQ(Run({"agg", "list", "hus"}).Out, "LB 01\tQVA\nLB 02\tQVA\n");
  EXPECT_EQ(Run({"agg", "show", "HUS", "lb 01"}).Code, 0);

  // A delete that fails half-way (a file lacking a table) leaves the whole aggregate.
  Rows("Hus", "drop table calc_kyl");
  const QByteArray lacking = FileBytes(ProjectFile("Hus"));
  const TResult del = Run({"agg", "delete", "Hus", "LB 02"});
  EXPECT_EQ(del.Code, 1);
  EXPECT_EQ(FileBytes(ProjectFile("Hus")), lacking);
  // A copy skips the table the file lacks and copies the rest.
  EXPECT_EQ(Run({"agg", "copy", "Hus", "LB 01"}).Out, "Kopia av LB 01\n");
  EXPECT_EQ(Run({"agg", "copy", "Hus", "LB 01"}).Out, "Kopia av LB 01 (2)\n");
}

// Free rows and the energy and LCC inputs go through the ranges of their definitions: a
// refused value names the field and leaves the file as it was.
TEST_F(Cli, HostileFreeRowsAndEvaluationInputsAreRefused) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Hus", "LB 01"}).Code, 0);
  ASSERT_EQ(Run({"agg", "set", "Hus", "LB 01", "free.1=Montage;2;4500"}).Code, 0);
  const QByteArray before = FileBytes(ProjectFile("Hus"));
  struct Case {
    const char *value, *message;
  };
  const Case cases[] = {
      {"free.1=Montage;-3;100", "Ogiltigt värde för Antal: -3"},
      {"free.1=Montage;nan;100", "Ogiltigt värde för Antal: nan"},
      {"free.1=Montage;inf;100", "Ogiltigt värde för Antal: inf"},
      {"free.1=Montage;1.5;100", "Ogiltigt värde för Antal: 1.5"},
      {"free.1=Montage;abc;100", "Ogiltigt värde för Antal: abc"},
      {"free.1=Montage;99999999999;100", "Ogiltigt värde för Antal: 99999999999"},
      {"free.1=Montage;1;-100", "Ogiltigt värde för Pris: -100"},
      {"free.1=Montage;1;NaN", "Ogiltigt värde för Pris: NaN"},
      {"free.1=Montage;1;12.5", "Ogiltigt värde för Pris: 12.5"},
      {"free.1=Montage;1;2147483648", "Ogiltigt värde för Pris: 2147483648"},
      {"free.1=Montage;1;1e400", "Ogiltigt värde för Pris: 1e400"},
      {"free.1=Montage\nFläkt QVA;1;100", "Benämning får bara vara en rad utan styrtecken."},
      {"free.1=Montage\tX;1;100", "Benämning får bara vara en rad utan styrtecken."},
      {"free.1=Montage\u2028X;1;100", "Benämning får bara vara en rad utan styrtecken."},
      {"free.1=Montage\u0085X;1;100", "Benämning får bara vara en rad utan styrtecken."},
      {"energy.EPRIS=-1e308", "Ogiltigt värde för energy.EPRIS: -1e308 (tillåtet: 0 till 100)."},
      {"energy.DTID=1e308", "Ogiltigt värde för energy.DTID: 1e308"},
      {"energy.MTEMP=nan", "Ogiltigt värde för energy.MTEMP: nan"},
      {"lcc.TB=-1", "Ogiltigt värde för lcc.TB: -1"},
      {"lcc.RK=99999999999", "Ogiltigt värde för lcc.RK: 99999999999"},
      {"lcc.SA=-5", "Ogiltigt värde för lcc.SA: -5"},
      {"lcc.T_TOTN=101", "Ogiltigt värde för lcc.T_TOTN: 101"},
  };
  for (const Case &c : cases) {
    const QString value = QString::fromUtf8(c.value);
    const TResult r = Run({"agg", "set", "Hus", "LB 01", value});
    EXPECT_EQ(r.Code, 1) << c.value;
    EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.message))) << c.value << ": " << r.Err.left(300).toStdString();
    EXPECT_EQ(FileBytes(ProjectFile("Hus")), before) << c.value;
  }
  EXPECT_EQ(Rows("Hus", "select benamning, antal, pris from freerows"), QStringList{"Montage|2|4500"});
  // Within the ranges the values are taken; a row of text only keeps its empty count.
  const TResult good = Run({"agg", "set", "Hus", "LB 01", "free.2=Rubrik;;", "energy.EPRIS=1.25", "lcc.TB=15"});
  ASSERT_EQ(good.Code, 0) << good.Err.toStdString();
  EXPECT_EQ(Rows("Hus", "select benamning, antal, pris from freerows order by rowid"),
            (QStringList{"Montage|2|4500", "Rubrik|0|0"}));
}

// A project written by a newer program (a higher version stamp, or a column this version does
// not know) is read but never written back: every writing command is refused naming both
// versions, and the file stays byte for byte as it was.
TEST_F(Cli, ANewerProgramsProjectIsOnlyRead) {
  for (const bool byColumn : {false, true}) {
    SCOPED_TRACE(byColumn ? "unknown column" : "higher version");
    const QString p = byColumn ? "Nyare2" : "Nyare";
    ASSERT_EQ(Run({"project", "new", p}).Code, 0);
    ASSERT_EQ(Run({"agg", "new", p, "LB 01"}).Code, 0);
    ASSERT_EQ(Run({"agg", "set", p, "LB 01", "flow_sa=0.5", "flow_ea=0.5"}).Code, 0);
    const QString ours = Rows(p, "select app_version from db_info").value(0);
    if (byColumn) {
      Rows(p, "alter table AGG_INFO add column NEW_CHOICE integer default 7");
    } else {
      Rows(p, "update db_info set app_version = '9.9'");
      Rows(p, "alter table AGG_INFO add column NEW_CHOICE integer default 7");
    }
    const QString stamp = byColumn ? ours : "9.9";
    const QByteArray before = FileBytes(ProjectFile(p));
    const QString message = QString("Projektet är sparat med version %1 av programmet; den här versionen (%2) kan "
                                    "bara läsa det.")
                                .arg(stamp, ours);
    const QList<QStringList> writes = {{"agg", "set", p, "LB 01", "press_sa=300"},
                                       {"agg", "calc", p, "LB 01"},
                                       {"agg", "new", p, "LB 02"},
                                       {"agg", "copy", p, "LB 01"},
                                       {"agg", "rename", p, "LB 01", "LB 09"},
                                       {"agg", "delete", p, "LB 01"}};
    for (const QStringList &args : writes) {
      const TResult r = Run(args);
      EXPECT_EQ(r.Code, 1) << args.join(' ').toStdString();
      EXPECT_TRUE(r.Err.contains(message)) << args.join(' ').toStdString() << ": " << r.Err.toStdString();
      EXPECT_EQ(FileBytes(ProjectFile(p)), before) << args.join(' ').toStdString();
    }
    // Reading still works.
    EXPECT_EQ(Run({"agg", "list", p}).Out, "LB 01\tQVA\n");
    EXPECT_EQ(Run({"agg", "show", p, "LB 01"}).Code, 0);
    EXPECT_EQ(FileBytes(ProjectFile(p)), before);
  }
  // An older file is still brought up to date and written.
  ASSERT_EQ(Run({"project", "new", "Äldre"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Äldre", "LB 01"}).Code, 0);
  Rows("Äldre", "update db_info set app_version = '0.0.0.1'");
  EXPECT_EQ(Run({"agg", "set", "Äldre", "LB 01", "press_sa=300"}).Code, 0);
  EXPECT_NE(Rows("Äldre", "select app_version from db_info").value(0), "0.0.0.1");
}

TEST_F(Cli, AJournalLeftByAKilledWriterIsRolledBackBeforeARename) {
  ASSERT_EQ(Run({"project", "new", "P"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "P", "A"}).Code, 0);
  // A writer that dies in the middle of a large transaction (pages already in the file).
  const QString script =
      "import sqlite3, os, sys\n"
      "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
      "db.execute('pragma cache_size=1')\n"
      "db.execute('begin immediate')\n"
      "db.execute(\"update AGG set AGG_NAME='HALF'\")\n"
      "for i in range(3000): db.execute(\"insert into FREEROWS (agg_id, benamning) values (1, ?)\", ('x' * 200,))\n"
      "os._exit(0)\n";
  QProcess writer;
  writer.start("/usr/bin/python3", {"-c", script, ProjectFile("P")});
  ASSERT_TRUE(writer.waitForFinished(60000));
  ASSERT_TRUE(QFile::exists(ProjectFile("P") + "-journal"));
  // The journal belongs to P: a new project must not take it over.
  QFile::copy(ProjectFile("P") + "-journal", ProjectFile("Z") + "-journal");
  const TResult stale = Run({"project", "new", "Z"});
  EXPECT_EQ(stale.Code, 1);
  EXPECT_TRUE(stale.Err.contains("Z.fdb-journal")) << stale.Err.toStdString();
  EXPECT_FALSE(QFile::exists(ProjectFile("Z")));

  const TResult rename = Run({"project", "rename", "P", "Q"});
  ASSERT_EQ(rename.Code, 0) << rename.Err.toStdString();
  EXPECT_FALSE(QFile::exists(ProjectFile("P")));
  EXPECT_FALSE(QFile::exists(ProjectFile("P") + "-journal"));
  EXPECT_EQ(Rows("Q", "select AGG_NAME from AGG"), QStringList{"A"});
  EXPECT_EQ(Rows("Q", "select count(*) from FREEROWS where benamning like 'xx%'"), QStringList{"0"});
  EXPECT_EQ(Rows("Q", "pragma integrity_check"), QStringList{"ok"});
  EXPECT_EQ(Rows("Q", "select PROJ_NAME from PROJ"), QStringList{"Q"});
}

TEST_F(Cli, AProjectHeldByAnotherWriterGivesTheBusyMessage) {
  ASSERT_EQ(Run({"project", "new", "P"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "P", "A"}).Code, 0);
  const QByteArray before = FileBytes(ProjectFile("P"));
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
    other.setDatabaseName(ProjectFile("P"));
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
    for (const QStringList &args : {QStringList{"agg", "set", "P", "A", "press_sa=100"},
                                    QStringList{"agg", "new", "P", "B"}, QStringList{"agg", "delete", "P", "A"}}) {
      const TResult r = Run(args);
      EXPECT_EQ(r.Code, 1) << args.join(' ').toStdString();
      EXPECT_EQ(r.Err.trimmed(), "Projektet används av ett annat program, försök igen.") << r.Err.toStdString();
    }
    lock.exec("ROLLBACK");
  }
  QSqlDatabase::removeDatabase("holder");
  EXPECT_EQ(FileBytes(ProjectFile("P")), before);
  EXPECT_EQ(Run({"agg", "set", "P", "A", "press_sa=100"}).Code, 0);
}

TEST_F(Cli, CalculationWithTheEcodesignVerdictAndFanChoice) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Hus", "LB 01"}).Code, 0);
  ASSERT_EQ(Run({"agg", "set", "Hus", "LB 01", "flow_sa=0.5", "flow_ea=0.5", "press_sa=200", "press_ea=200",
                 "dim.VTGDIM=-20", "dim.VTGF=21", "heater.TGU=18"})
                .Code,
            0);
  const TResult bad = Run({"agg", "calc", "Hus", "LB 01", "--fan-sa", "9"});
  EXPECT_EQ(bad.Code, 1);
  EXPECT_TRUE(bad.Err.contains("9")) << bad.Err.toStdString();
  EXPECT_EQ(Rows("Hus", "select count(*) from CALC_FAN where FAN_NAME <> ''"), QStringList{"0"}); // nothing saved
  const TResult calc = Run({"--lang", "sv", "agg", "calc", "Hus", "LB 01", "--fan-sa", "2"});
  ASSERT_EQ(calc.Code, 0) << calc.Err.toStdString();
  // Read like the program: sections in air-flow order, labels, units and the definitions'
  // decimals in the interface language, the verdict last; no raw keys.
  const QStringList lines = calc.Out.trimmed().split('\n');
  EXPECT_EQ(lines.last(), "Aggregatet uppfyller Ekodesign 2018.");
  EXPECT_TRUE(lines.first().startsWith("Tilluft: ")) << lines.first().toStdString();
  EXPECT_TRUE(calc.Out.contains(QRegularExpression("\n  SFPv +\\d,\\d\\d kW/\\(m³/s\\)\n"))) << calc.Out.toStdString();
  EXPECT_TRUE(calc.Out.contains(QRegularExpression("\n  SFPint +\\d+ W/\\(m³/s\\)\n")));
  EXPECT_FALSE(calc.Out.contains("SFPINT"));
  EXPECT_LT(calc.Out.indexOf("\nFrånluft: "), calc.Out.indexOf("\nAggregat\n"));
  const TResult english = Run({"--lang", "en", "agg", "calc", "Hus", "LB 01"});
  EXPECT_TRUE(english.Out.contains(QRegularExpression("\n  SFPv +\\d\\.\\d\\d kW/\\(m³/s\\)\n")))
      << english.Out.toStdString();
  // --json stays complete and raw.
  const TResult js = Run({"agg", "calc", "Hus", "LB 01", "--json"});
  const nlohmann::json all = nlohmann::json::parse(js.Out.toStdString());
  EXPECT_TRUE(all["aggregate"]["SFPINT"].is_number_float());
  EXPECT_TRUE(all.contains("verdict"));
  EXPECT_EQ(Rows("Hus", "select FAN_VAR from CALC_FAN where AIRSTREAM='T'"), QStringList{"2"});
  EXPECT_EQ(Rows("Hus", "select NT_OK_2018, SFP_OK_2018 from ECODESIGN_DATA"), QStringList{"1|1"});
}

// Reopen and recalculate: each `agg calc` is a new process that loads the unit from its
// file, calculates and saves. A second run stores every result bit for bit as the first did
// (the doubles are compared through their shortest exact text). New units take the factory
// defaults, so they calculate to a real design without any design value set.
TEST_F(Cli, RecalculatingAReopenedUnitGivesIdenticalResults) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  const QStringList tables = {"CALC_AGG",  "CALC_FAN", "CALC_FILTER",   "CALC_KSPJALL",
                              "CALC_VARM", "CALC_VVX", "ECODESIGN_DATA"};
  auto stored = [&](const QString &unit) {
    const QString agg = Rows("Hus", "select AGG_ID from AGG where AGG_NAME = '" + unit + "'").value(0);
    QStringList all;
    for (const QString &table : tables) {
      QStringList columns;
      for (const QString &c : Rows("Hus", "select name from pragma_table_info('" + table + "')"))
        if (!c.endsWith("_ID")) columns << c;
      all << table + ": " +
                 Rows("Hus", "select " + columns.join(',') + " from " + table + " where AGG_ID = " + agg +
                                 (columns.contains("AIRSTREAM") ? " order by AIRSTREAM" : ""))
                     .join(" / ");
    }
    return all;
  };
  struct Case {
    const char *name;
    QStringList set;
  };
  const Case cases[] = {
      {"U550", {"flow_sa=0.5", "flow_ea=0.5"}},
      {"U110", {"flow_sa=0.1", "flow_ea=0.1"}},              // EBM-Papst fans
      {"U1000", {"flow_sa=1.0", "flow_ea=0.9", "heater=2"}}, // water heater, unbalanced
      {"U1400", {"flow_sa=1.6", "flow_ea=1.6", "vvx=5", "press_sa=300"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run({"agg", "new", "Hus", c.name}).Code, 0);
    const TResult set = Run(QStringList{"agg", "set", "Hus", c.name} + c.set);
    ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
    const TResult first = Run({"agg", "calc", "Hus", c.name});
    ASSERT_EQ(first.Code, 0) << first.Err.toStdString();
    const QStringList once = stored(c.name);
    const TResult second = Run({"agg", "calc", "Hus", c.name});
    ASSERT_EQ(second.Code, 0) << second.Err.toStdString();
    EXPECT_EQ(stored(c.name), once);
    EXPECT_EQ(second.Out, first.Out);
    // The factory design conditions: -20 °C outdoor, 21 °C extract, 18 °C supply.
    EXPECT_EQ(Rows("Hus", "select VTGDIM, VTGF from DIM_DATA d join AGG a on a.AGG_ID = d.AGG_ID where AGG_NAME = '" +
                              QString(c.name) + "'"),
              QStringList{"-20|21"});
    const QStringList supply = Rows("Hus", "select v.TGUT from CALC_VVX v join AGG a on a.AGG_ID = v.AGG_ID "
                                           "where AGG_NAME = '" +
                                               QString(c.name) + "'");
    ASSERT_EQ(supply.size(), 1);
    EXPECT_GT(supply[0].toDouble(), 5.0);
    EXPECT_LT(supply[0].toDouble(), 18.0);
  }
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace {
// A PNG's width and height from its header.
QSize PngSize(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QSize();
  const QByteArray head = file.read(24);
  auto be32 = [&](int at) {
    return (uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) | (uchar(head[at + 2]) << 8) | uchar(head[at + 3]);
  };
  return head.size() == 24 && head.mid(12, 4) == "IHDR" ? QSize(be32(16), be32(20)) : QSize();
}
} // namespace

// Every writer refuses a target that exists and is not a regular file (a FIFO, a device node,
// a folder) and leaves it as it is; a regular file is replaced keeping its mode.
TEST_F(Cli, OutputTargetsThatAreNoFilesAreRefused) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Hus", "LB 01"}).Code, 0);
  ASSERT_EQ(Run({"agg", "set", "Hus", "LB 01", "flow_sa=0.5", "flow_ea=0.5"}).Code, 0);
  ASSERT_EQ(Run({"agg", "calc", "Hus", "LB 01"}).Code, 0);
  struct Target {
    QString Path;
    mode_t Type;
  };
  std::vector<Target> targets;
  for (const char *ext : {"svg", "png", "dxf", "pdf", "rtf", "txt", "po"}) {
    const QString fifo = Home.filePath(QString("fifo.%1").arg(ext));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    targets.push_back({fifo, S_IFIFO});
    // A character device like /dev/null, only where the test may make one.
    const QString device = Home.filePath(QString("device.%1").arg(ext));
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
      targets.push_back({device, S_IFCHR});
    const QString folder = Home.filePath(QString("folder.%1").arg(ext));
    ASSERT_TRUE(QDir().mkpath(folder));
    targets.push_back({folder, S_IFDIR});
  }
  for (const Target &t : targets) {
    const QString ext = QFileInfo(t.Path).suffix();
    QStringList args;
    if (ext == "svg" || ext == "png") args = {"agg", "drawing", "Hus", "LB 01", "--out", t.Path};
    if (ext == "dxf") args = {"agg", "dxf", "Hus", "LB 01", "--out", t.Path};
    if (ext == "pdf" || ext == "rtf" || ext == "txt")
      args = {"agg", "report", "Hus", "LB 01", "--reports", "material", "--format", ext, "--out", t.Path};
    if (ext == "po") args = {"catalogue", "export", "--out", t.Path};
    const TResult r = Run(args);
    EXPECT_EQ(r.Code, 1) << t.Path.toStdString() << ": " << r.Err.toStdString();
    // (A folder may be named as such by the command before any writer sees it.)
    EXPECT_TRUE(r.Err.contains(t.Path) &&
                (r.Err.contains("målet finns och är ingen vanlig fil") || (t.Type == S_IFDIR && r.Err.contains("mapp"))))
        << t.Path.toStdString() << ": " << r.Err.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(t.Path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, t.Type) << t.Path.toStdString();
  }
  // The SVG of the h-x chart as well.
  const TResult hx = Run({"agg", "hx", "Hus", "LB 01", "--out", Home.filePath("fifo.svg")});
  EXPECT_EQ(hx.Code, 1) << hx.Err.toStdString();
  // A regular file is replaced and keeps its mode.
  const QString regular = Home.filePath("ritning.dxf");
  {
    QFile f(regular);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_EQ(::chmod(QFile::encodeName(regular).constData(), 0640), 0);
  ASSERT_EQ(Run({"agg", "dxf", "Hus", "LB 01", "--out", regular}).Code, 0);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(regular).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_GT(st.st_size, 1000);
}

TEST_F(Cli, DrawingAndDxfOfASideConnectedUnit) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Hus", "LB 01"}).Code, 0);
  ASSERT_EQ(Run({"agg", "set", "Hus", "LB 01", "flow_sa=0.5", "flow_ea=0.5", "delivery=7", "acc.41=2", "acc.42=2",
                 "acc.43=2", "acc.44=2", "insp_side=left"})
                .Code,
            0);
  const QString svg = Home.filePath("ritning.svg"), png = Home.filePath("ritning.png");
  const QString dxf = Home.filePath("lb 01.dxf");

  // SVG at 1:20; librsvg renders it to the size the command reports.
  TResult drawing = Run({"agg", "drawing", "Hus", "LB 01", "--out", svg});
  ASSERT_EQ(drawing.Code, 0) << drawing.Err.toStdString();
  EXPECT_TRUE(drawing.Err.isEmpty()) << drawing.Err.toStdString();
  const QStringList fields = drawing.Out.trimmed().split('\t');
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[1], "1:20");
  const QString svgText = QString::fromUtf8(FileBytes(svg));
  for (const char *measure : {">2100<", ">1300<", ">1080<", ">Inspektionssida<"})
    EXPECT_TRUE(svgText.contains(measure)) << measure;
  QProcess rsvg;
  rsvg.start("rsvg-convert", {"--dpi-x", "96", "--dpi-y", "96", "-o", Home.filePath("rsvg.png"), svg});
  ASSERT_TRUE(rsvg.waitForFinished(60000));
  EXPECT_EQ(rsvg.exitCode(), 0);
  const double widthMm = fields[2].section(' ', 0, 0).toDouble(), heightMm = fields[2].section(' ', 2, 2).toDouble();
  const QSize rendered = PngSize(Home.filePath("rsvg.png"));
  EXPECT_NEAR(rendered.width(), widthMm / 25.4 * 96, 1.5);
  EXPECT_NEAR(rendered.height(), heightMm / 25.4 * 96, 1.5);

  // PNG at 1:10 is twice as large; its resolution is 150 dpi unless told otherwise.
  drawing = Run({"agg", "drawing", "Hus", "LB 01", "--out", png, "--scale", "0.1", "--dpi", "96"});
  ASSERT_EQ(drawing.Code, 0) << drawing.Err.toStdString();
  EXPECT_NEAR(PngSize(png).width(), 2 * rendered.width(), 2);
  drawing = Run({"agg", "drawing", "Hus", "LB 01", "--out", png});
  ASSERT_EQ(drawing.Code, 0) << drawing.Err.toStdString();
  EXPECT_NEAR(PngSize(png).width(), rendered.width() * 150 / 96.0, 2);
  drawing = Run({"agg", "drawing", "Hus", "LB 01", "--out", png, "--dpi", "300"});
  ASSERT_EQ(drawing.Code, 0) << drawing.Err.toStdString();
  EXPECT_NEAR(PngSize(png).width(), rendered.width() * 300 / 96.0, 3);

  // DXF that ezdxf reads and audits without errors.
  const TResult exported = Run({"agg", "dxf", "Hus", "LB 01", "--out", dxf});
  ASSERT_EQ(exported.Code, 0) << exported.Err.toStdString();
  QProcess python;
  python.start("/usr/bin/python3", {"-c",
                                    "import sys, ezdxf\n"
                                    "doc = ezdxf.readfile(sys.argv[1])\n"
                                    "a = doc.audit()\n"
                                    "print(len(a.errors), len(doc.modelspace().query('3DFACE')))\n",
                                    dxf});
  ASSERT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QStringList read = QString::fromUtf8(python.readAllStandardOutput()).split(' ');
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read[0], "0");
  EXPECT_GT(read[1].toInt(), 30);

  // Bad usage: no file, an unknown kind of file, a scale that is no number, leftovers.
  for (const QStringList &bad :
       {QStringList{"agg", "drawing", "Hus", "LB 01"}, QStringList{"agg", "drawing", "Hus", "LB 01", "--out", "x.pdf"},
        QStringList{"agg", "drawing", "Hus", "LB 01", "--out", svg, "--scale", "stor"},
        QStringList{"agg", "drawing", "Hus", "LB 01", "--out", png, "--dpi", "0"},
        QStringList{"agg", "drawing", "Hus", "LB 01", "--out", png, "--dpi", "nan"},
        QStringList{"agg", "drawing", "Hus", "LB 01", "--out", png, "--dpi", "5000"},
        QStringList{"agg", "drawing", "Hus", "LB 01", "--out", svg, "--dpi", "150"},
        QStringList{"agg", "drawing", "Hus", "LB 01", "--out", png, "--scale", "5", "--dpi", "1200"},
        QStringList{"agg", "dxf", "Hus", "LB 01", "--out", dxf, "extra"}})
    EXPECT_EQ(Run(bad).Code, 2) << bad.join(' ').toStdString();
}

// Each command answers --help with its options; "agg set --help" lists every key with its
// unit, range or allowed values; the manual page comes from the same table.
TEST_F(Cli, EveryCommandHasItsOwnHelpAndTheManualPageHasEverySection) {
  const TResult usage = Run({"--help"});
  ASSERT_EQ(usage.Code, 0);
  QStringList commands;
  for (const QString &line : usage.Out.split('\n')) {
    const QStringList words = line.simplified().split(' ');
    if (line.startsWith("  ") && words.size() >= 2 && QStringList{"project", "agg", "prices", "catalogue"}.contains(words[0]))
      commands << words[0] + " " + words[1];
  }
  EXPECT_GE(commands.size(), 28);
  for (const QString &command : commands) {
    const TResult help = Run(command.split(' ') + QStringList{"--help"});
    EXPECT_EQ(help.Code, 0) << command.toStdString();
    EXPECT_TRUE(help.Out.startsWith("usage: solvo-cli " + command)) << help.Out.toStdString();
  }
  const TResult set = Run({"--lang", "sv", "agg", "set", "--help"});
  ASSERT_EQ(set.Code, 0);
  for (const char *expected : {"flow_sa=", "0 to 100 m³/s", "press_sa=", "0 to 2000 Pa", "heater=", "insp_side=",
                               "left or right", "size=", "auto", "free.N=NAME;COUNT;PRICE", "energy.KEY="})
    EXPECT_TRUE(set.Out.contains(QString::fromUtf8(expected))) << expected << "\n" << set.Out.toStdString();
  // The heaters the system knows, with their names.
  EXPECT_TRUE(set.Out.contains(QRegularExpression("heater=\\s+an id, [^\\n]*: 1 \\S"))) << set.Out.toStdString();
  EXPECT_EQ(Run({"agg", "calc", "--help"}).Out.count("--fan-"), 4); // two in the synopsis, two options
  EXPECT_EQ(Run({"agg", "nonsense", "--help"}).Code, 2);
  // What a command cannot run without stands in its synopsis without brackets.
  const std::pair<const char *, const char *> synopses[] = {
      {"agg report", " --reports LIST [--format pdf|rtf|txt] --out FILE"},
      {"project report", " --reports LIST --out FILE.pdf"},
      {"agg compare", " --vary KEY=VALUE,VALUE... [--json] [--out FILE.pdf]"},
      {"agg hx", " --out FILE.svg"},
      {"catalogue export", " [--out FILE.po]"}};
  for (const auto &[command, synopsis] : synopses) {
    const QString first = Run(QString(command).split(' ') << "--help").Out.section('\n', 0, 0);
    EXPECT_TRUE(first.endsWith(synopsis)) << first.toStdString();
  }

  const TResult man = Run({"--man"});
  ASSERT_EQ(man.Code, 0);
  for (const char *section : {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "AGG SET KEYS", "EXIT STATUS",
                              "ENVIRONMENT", "FILES", "EXAMPLES", "SEE ALSO"})
    EXPECT_TRUE(man.Out.contains(QString(".SH ") + section)) << section;
  for (const QString &command : commands)
    EXPECT_TRUE(man.Out.contains(".B " + command)) << command.toStdString();
}

namespace {
// Every file under a folder with its modification time in nanoseconds and its size.
QMap<QString, QString> FileStamps(const QString &folder) {
  QMap<QString, QString> stamps;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) continue;
    stamps.insert(file, QString("%1.%2 %3").arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec).arg(st.st_size));
  }
  return stamps;
}
} // namespace

TEST_F(Cli, ReadingCommandsChangeNoFile) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", "Hus", "LB 01"}).Code, 0);
  ASSERT_EQ(Run({"agg", "set", "Hus", "LB 01", "flow_sa=0.5", "flow_ea=0.5"}).Code, 0);
  const QString systemData = QFileInfo(SOLVO_CLI).absolutePath() + "/Data/SysData.fdb";
  const QMap<QString, QString> before = FileStamps(Home.path());
  ASSERT_TRUE(before.contains(Home.path() + "/config/Solvo/Solvo Designer.ini")) << "the settings file is watched";
  ASSERT_TRUE(before.contains(ProjectFile("Hus")));
  const QString systemBefore = FileStamps(QFileInfo(systemData).absolutePath()).value(systemData);
  const QList<QStringList> commands = {{"agg", "show", "Hus", "LB 01"},
                                       {"agg", "show", "Hus", "LB 01", "--json"},
                                       {"agg", "list", "Hus"},
                                       {"prices", "valid"},
                                       {"--version"},
                                       {"--lang", "sv", "agg", "list", "Hus"}};
  for (const QStringList &command : commands) {
    const TResult r = Run(command);
    EXPECT_EQ(r.Code, 0) << command.join(' ').toStdString() << "\n" << r.Err.toStdString();
    EXPECT_EQ(FileStamps(Home.path()), before) << command.join(' ').toStdString() << " changed a file";
  }
  EXPECT_EQ(FileStamps(QFileInfo(systemData).absolutePath()).value(systemData), systemBefore);
}
