// solvo-cli killed at many moments of each writing command, and two solvo-cli writing one project
// at once: every project file is found either as it was before the command or as the command
// leaves it, never mixed, and no change reported as saved is lost.
// SOLVO_KILL_ROUNDS sets the kills per command (a long run: several hundred).
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Makes a file or folder (with what it holds) look two minutes old.
void Age(const QString &path) {
  if (QFileInfo(path).isDir()) {
    const QDir dir(path);
    for (const QString &f : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) Age(dir.filePath(f));
  }
  const timespec when{QDateTime::currentSecsSinceEpoch() - 120, 0};
  const timespec times[2] = {when, when};
  ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

struct TResult {
  int Code = -1;
  QString Out, Err;
};

// The times a run writes (a new project's creation, a calculation's date) differ from run to run.
bool IsRunTime(const QString &table, const QString &column) {
  return (table == "PROJ" && column == "CRE_DATE") || (table == "AGG" && column == "AGG_CALC_DATE");
}

// Everything a project file holds, as text: every row of every table in a fixed order, the
// integrity check first. "<none>" for a missing file. The times of the run are left out.
QString Dump(const QString &file) {
  if (!QFile::exists(file)) return "<none>";
  QString out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dump");
    db.setDatabaseName(file);
    if (!db.open()) return "<cannot open>";
    QSqlQuery q(db);
    if (!q.exec("pragma integrity_check") || !q.next()) return "<no database: " + q.lastError().text() + ">";
    out += "integrity " + q.value(0).toString() + "\n";
    QStringList tables;
    q.exec("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
    while (q.next()) tables << q.value(0).toString();
    for (const QString &t : tables) {
      QStringList rows;
      q.exec(QString("select * from [%1]").arg(t));
      while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
          cols << (IsRunTime(t, q.record().fieldName(i)) ? "*" : q.value(i).toString());
        rows << cols.join('|');
      }
      rows.sort();
      out += t + "\n" + rows.join('\n') + "\n";
    }
  }
  QSqlDatabase::removeDatabase("dump");
  return out;
}

class CliKill : public ::testing::Test {
protected:
  QTemporaryDir Home, Base;

  QProcessEnvironment Environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Home.path() + "/config");
    env.insert("LANGUAGE", "sv");
    env.remove("SOLVO_HOME");
    return env;
  }

  TResult Run(const QStringList &args) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(SOLVO_CLI, QStringList{"--home", Home.path()} + args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }

  QString Folder() { return Home.path() + "/Data/User/"; }

  // Half-built projects in the project folder (hidden files).
  QFileInfoList Leftovers() { return QDir(Folder()).entryInfoList({".bygg-*"}, QDir::Files | QDir::Hidden); }

  // The projects every round starts from: P with A (flows and a free row) and a new B; E empty.
  void MakeBase() {
    ASSERT_EQ(Run({"project", "new", "P", "--user", "Eva"}).Code, 0);
    ASSERT_EQ(Run({"agg", "new", "P", "A"}).Code, 0);
    const TResult set = Run({"agg", "set", "P", "A", "flow_sa=0.5", "flow_ea=0.5", "free.1=Montage;2;4500"});
    ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
    ASSERT_EQ(Run({"agg", "new", "P", "B"}).Code, 0);
    ASSERT_EQ(Run({"project", "new", "E"}).Code, 0);
    for (const QString &f : QDir(Folder()).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(Folder() + f, Base.path() + "/" + f));
  }

  void RestoreBase() {
    for (const QString &f : QDir(Folder()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(Folder() + f);
    for (const QString &f : QDir(Base.path()).entryList(QDir::Files)) QFile::copy(Base.path() + "/" + f, Folder() + f);
  }

  std::map<QString, QString> State(const QStringList &files) {
    std::map<QString, QString> state;
    for (const QString &f : files) state[f] = Dump(Folder() + f + ".fdb");
    return state;
  }
};

struct TOperation {
  QStringList Args;
  QStringList Files; // the project files it may touch
};

const TOperation Operations[] = {
    {{"project", "new", "Q", "--user", "Eva"}, {"Q"}},
    {{"project", "rename", "P", "R"}, {"P", "R"}},
    {{"project", "delete", "E"}, {"E"}},
    {{"agg", "new", "P", "C", "--desc", "Plan 2"}, {"P"}},
    {{"agg", "copy", "P", "A"}, {"P"}},
    {{"agg", "rename", "P", "A", "A2", "--desc", "Ny not"}, {"P"}},
    {{"agg", "delete", "P", "A"}, {"P"}},
    {{"agg", "set", "P", "A", "press_sa=111", "press_ea=222", "discount=5", "free.2=Extra;1;100", "acc.41=2"}, {"P"}},
    {{"agg", "calc", "P", "A"}, {"P"}},
};

TEST_F(CliKill, EveryFileIsOldOrNewWhereverTheCommandIsKilled) {
  MakeBase();
  const int rounds =
      qEnvironmentVariableIsSet("SOLVO_KILL_ROUNDS") ? qEnvironmentVariableIntValue("SOLVO_KILL_ROUNDS") : 4;
  QRandomGenerator random(20261215); // fixed seed: the same moments every run
  int kills = 0, oldStates = 0, newStates = 0, leftovers = 0;
  for (const TOperation &op : Operations) {
    RestoreBase();
    const std::map<QString, QString> before = State(op.Files);
    // The command run to its end once: the new state and how long it takes.
    QElapsedTimer timer;
    timer.start();
    const TResult done = Run(op.Args);
    const qint64 took = std::max<qint64>(timer.elapsed(), 20);
    ASSERT_EQ(done.Code, 0) << op.Args.join(' ').toStdString() << ": " << done.Err.toStdString();
    const std::map<QString, QString> after = State(op.Files);
    ASSERT_NE(before, after) << op.Args.join(' ').toStdString();
    for (int round = 0; round < rounds; ++round) {
      RestoreBase();
      QProcess p;
      p.setProcessEnvironment(Environment());
      p.start(SOLVO_CLI, QStringList{"--home", Home.path()} + op.Args);
      ASSERT_TRUE(p.waitForStarted());
      // Moments spread over the whole run, the end included.
      QThread::usleep(random.bounded(quint32(took * 1100)));
      p.kill();
      p.waitForFinished(60000);
      ++kills;
      // A half-built project has the project files' mode from the start: never world-readable.
      for (const QFileInfo &left : Leftovers())
        EXPECT_FALSE(left.permissions() & QFile::ReadOther) << left.fileName().toStdString();
      leftovers += Leftovers().size();
      for (const QString &f : op.Files) {
        const QString now = Dump(Folder() + f + ".fdb");
        const bool isOld = now == before.at(f), isNew = now == after.at(f);
        EXPECT_TRUE(isOld || isNew) << op.Args.join(' ').toStdString() << " killed in round " << round << ": "
                                    << f.toStdString() << " is mixed\n"
                                    << now.left(2000).toStdString();
        oldStates += isOld && !isNew;
        newStates += isNew && !isOld;
      }
    }
    // Whatever was killed, the project still works, and the next start removes what the killed
    // run left once it is a minute old.
    for (const QFileInfo &left : Leftovers()) Age(left.absoluteFilePath());
    const QString project = QFile::exists(Folder() + "P.fdb") ? "P" : "R";
    const TResult list = Run({"agg", "list", project});
    EXPECT_EQ(list.Code, 0) << list.Err.toStdString();
    EXPECT_EQ(Leftovers().size(), 0) << op.Args.join(' ').toStdString();
  }
  std::printf("%d kills: %d files in the old state, %d in the new; %d files left by killed runs\n", kills, oldStates,
              newStates, leftovers);
}

// Two processes started together on one project.
std::pair<TResult, TResult> Together(const QProcessEnvironment &env, const QStringList &a, const QStringList &b) {
  QProcess pa, pb;
  pa.setProcessEnvironment(env);
  pb.setProcessEnvironment(env);
  pa.start(SOLVO_CLI, a);
  pb.start(SOLVO_CLI, b);
  pa.waitForFinished(60000);
  pb.waitForFinished(60000);
  return {{pa.exitCode(), QString::fromUtf8(pa.readAllStandardOutput()), QString::fromUtf8(pa.readAllStandardError())},
          {pb.exitCode(), QString::fromUtf8(pb.readAllStandardOutput()), QString::fromUtf8(pb.readAllStandardError())}};
}

QString Value(const QString &file, const QString &sql) {
  QString v;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "value");
    db.setDatabaseName(file);
    db.open();
    QSqlQuery q(db);
    if (q.exec(sql) && q.next()) v = q.value(0).toString();
  }
  QSqlDatabase::removeDatabase("value");
  return v;
}

// A refusal of the second writer is one of these, never a database text.
bool IsRefusal(const TResult &r) {
  return r.Code == 1 && (r.Err.contains("Projektet används av ett annat program, försök igen.") ||
                         r.Err.contains("Aggregatet har ändrats av någon annan sedan det öppnades.") ||
                         r.Err.contains("Aggregatet har tagits bort av någon annan") ||
                         r.Err.contains("Aggregatet A finns inte i projektet P."));
}

TEST_F(CliKill, TwoWritersNeverBothSucceedWhileAChangeIsLost) {
  MakeBase();
  const QString file = Folder() + "P.fdb";
  const QStringList home{"--home", Home.path()};
  int bothSaved = 0, oneRefused = 0;
  for (int round = 0; round < 3; ++round) {
    RestoreBase();
    const auto [a, b] = Together(Environment(), home + QStringList{"agg", "set", "P", "A", "press_sa=111"},
                                 home + QStringList{"agg", "set", "P", "A", "press_ea=222"});
    EXPECT_TRUE(a.Code == 0 || IsRefusal(a)) << a.Err.toStdString();
    EXPECT_TRUE(b.Code == 0 || IsRefusal(b)) << b.Err.toStdString();
    if (a.Code == 0) {
      EXPECT_EQ(Value(file, "select EXT_PRESS_SA from AGG_INFO where AGG_ID=1"), "111");
    }
    if (b.Code == 0) {
      EXPECT_EQ(Value(file, "select EXT_PRESS_EA from AGG_INFO where AGG_ID=1"), "222");
    }
    bothSaved += a.Code == 0 && b.Code == 0;
    oneRefused += (a.Code == 0) != (b.Code == 0);

    // A calculation beside a change: the change is not lost under the results.
    RestoreBase();
    const auto [calc, set] = Together(Environment(), home + QStringList{"agg", "calc", "P", "A"},
                                      home + QStringList{"agg", "set", "P", "A", "press_sa=123"});
    EXPECT_TRUE(calc.Code == 0 || IsRefusal(calc)) << calc.Err.toStdString();
    EXPECT_TRUE(set.Code == 0 || IsRefusal(set)) << set.Err.toStdString();
    if (set.Code == 0) {
      EXPECT_EQ(Value(file, "select EXT_PRESS_SA from AGG_INFO where AGG_ID=1"), "123");
    }

    // A change beside a delete: no rows of a deleted aggregate come back.
    RestoreBase();
    const auto [change, del] = Together(Environment(), home + QStringList{"agg", "set", "P", "A", "press_sa=124"},
                                        home + QStringList{"agg", "delete", "P", "A"});
    EXPECT_TRUE(change.Code == 0 || IsRefusal(change)) << change.Err.toStdString();
    EXPECT_EQ(del.Code, 0) << del.Err.toStdString();
    for (const char *t : {"AGG_INFO", "AGG_PART", "DIM_DATA", "ACC_DATA", "FREEROWS", "CALC_FAN", "FAN_TYPE_DATA"})
      EXPECT_EQ(Value(file, QString("select count(*) from %1 where AGG_ID not in (select AGG_ID from AGG)").arg(t)),
                "0")
          << t;

    // Two new aggregates at once: each gets its own row and its own data.
    RestoreBase();
    const auto [x, y] = Together(Environment(), home + QStringList{"agg", "new", "P", "X", "--desc", "x"},
                                 home + QStringList{"agg", "new", "P", "Y", "--desc", "y"});
    EXPECT_TRUE(x.Code == 0 || IsRefusal(x)) << x.Err.toStdString();
    EXPECT_TRUE(y.Code == 0 || IsRefusal(y)) << y.Err.toStdString();
    if (x.Code == 0) {
      EXPECT_EQ(Value(file, "select AGG_DESC from AGG where AGG_NAME='X'"), "x");
    }
    if (y.Code == 0) {
      EXPECT_EQ(Value(file, "select AGG_DESC from AGG where AGG_NAME='Y'"), "y");
    }
    EXPECT_EQ(
        Value(file, "select count(*) from AGG a where not exists (select 1 from AGG_INFO i where i.AGG_ID=a.AGG_ID)"),
        "0");
  }
  std::printf("two set commands: both saved %d times, one refused %d times\n", bothSaved, oneRefused);
}

} // namespace

// What killed runs left (half-built projects with their journals, private and runtime folders
// in the temporary folder) goes at the next start once it is a minute old and its process has
// ended; what is newer, still in use, another name or an older version's file in use stays.
TEST_F(CliKill, TheNextStartRemovesWhatAKilledRunLeft) {
  ASSERT_EQ(Run({"project", "new", "P"}).Code, 0);
  QTemporaryDir tmp;
  QProcess gone;
  gone.start("true");
  gone.waitForFinished();
  const QString dead = QString::number(gone.processId() ? gone.processId() : 999999);
  const QString live = QString::number(QCoreApplication::applicationPid());
  auto make = [](const QString &path, bool folder) {
    if (folder) return QDir().mkpath(path) && QFile(path + "/~db").open(QIODevice::WriteOnly);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
  };
  struct TEntry {
    QString Path;
    bool Folder, Old, Stays;
  };
  const std::vector<TEntry> entries = {
      {Folder() + ".bygg-" + dead + "-aB3xYz.tmp", false, true, false},
      {Folder() + ".bygg-" + dead + "-aB3xYz.tmp-journal", false, true, false},
      {Folder() + ".bygg-Qw12Er.tmp", false, true, false},          // an older version's name
      {Folder() + ".bygg-" + dead + "-nEw123.tmp", false, false, true}, // not yet a minute old
      {Folder() + ".bygg-" + live + "-LiVe12.tmp", false, true, true},  // its process still runs
      {tmp.path() + "/solvo-" + dead + "-Kx81pQ", true, true, false},
      {tmp.path() + "/solvo-runtime-" + dead + "-Ru7nT1", true, true, false},
      {tmp.path() + "/solvo-runtime-Ab12Cd", true, true, true}, // an older version's, not empty
      {tmp.path() + "/solvo-notes.txt", false, true, true},     // someone else's name
  };
  for (const TEntry &e : entries) {
    ASSERT_TRUE(make(e.Path, e.Folder)) << e.Path.toStdString();
    if (e.Old) Age(e.Path);
  }
  QProcessEnvironment env = Environment();
  env.insert("TMPDIR", tmp.path());
  env.remove("XDG_RUNTIME_DIR");
  QProcess p;
  p.setProcessEnvironment(env);
  // A command that paints makes a runtime folder of its own, and removes it at its end.
  p.start(SOLVO_CLI, {"--home", Home.path(), "agg", "list", "P"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  for (const TEntry &e : entries) EXPECT_EQ(QFileInfo::exists(e.Path), e.Stays) << e.Path.toStdString();
  p.start(SOLVO_CLI, {"--home", Home.path(), "agg", "hx", "P", "nope", "--out", tmp.path() + "/hx.svg"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(QDir(tmp.path()).entryList({"solvo-runtime-" + QString::number(p.processId()) + "-*"}, QDir::Dirs),
            QStringList());
}

// The loser of two simultaneous "project new" of one name is told so, and nothing of its attempt
// stays behind; a name of 100 000 characters is refused without being echoed.
TEST_F(CliKill, TwoNewProjectsOfOneNameAndAnEndlessName) {
  for (int round = 0; round < 3; ++round) {
    const QString name = QString("Samma %1").arg(round);
    const QStringList args = QStringList{"--home", Home.path(), "project", "new", name};
    const auto [a, b] = Together(Environment(), args, args);
    EXPECT_EQ((a.Code == 0) + (b.Code == 0), 1) << a.Err.toStdString() << b.Err.toStdString();
    const TResult &loser = a.Code == 0 ? b : a;
    EXPECT_EQ(loser.Code, 1);
    EXPECT_TRUE(loser.Err.contains("Ett projekt med samma namn finns redan.") ||
                loser.Err.contains("Ett projekt med namnet " + name + " skapades nyss av ett annat program."))
        << loser.Err.toStdString();
    EXPECT_EQ(Leftovers().size(), 0);
  }
  const QString endless(100000, QChar('x'));
  for (const QStringList &args : {QStringList{"project", "new", endless}, QStringList{"project", "rename", endless, "Y"},
                                  QStringList{"agg", "new", "Samma 0", endless}, QStringList{"agg", "list", endless}}) {
    const TResult r = Run(args);
    EXPECT_EQ(r.Code, 1) << args.first().toStdString() << " " << args.at(1).toStdString();
    EXPECT_LT(r.Err.size(), 300) << r.Err.left(300).toStdString();
    EXPECT_FALSE(r.Err.trimmed().isEmpty());
  }
}

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
