// solvo-cli's document commands end to end: one aggregate's reports as PDF, RTF and text,
// whole projects recalculated and documented, and the refusals.
#include <QDir>
#include <csignal>
#include <sys/types.h>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "clirun.h"
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Each test gets a fixture of its own, and with it an empty temporary home, so projects with the
// same name in different tests do not meet. The tests go through the program alone: Unit builds a
// project with the commands a user would give, Run starts one command and collects its exit code
// and both output streams, and Tool reads a finished PDF back as text. State passes from one
// command to the next only through the files under Home, which is how the tests can tell stored
// results from those of a single process.
class CliReports : public ::testing::Test {
protected:
  QTemporaryDir Home;

  // solvo-cli sets the offscreen platform itself.
  TResult Run(const QStringList &args, const QString &program = SOLVO_CLI) {
    return RunCli(program, Home.path(), args, true);
  }

  // Returns standard output only. A tool that fails or runs out of its 60 seconds gives an empty
  // or partial string, so a check that some text is absent means something only beside a check
  // that other text is present.
  static QString Tool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // Gives supply and extract air the same flow and leaves the unit uncalculated. A failed ASSERT
  // marks the test as failed but returns from this helper only; the calling test carries on.
  void Unit(const QString &project, const QString &name, const QString &flow) {
    // The project's database file tells whether the project exists, so several calls with one
    // project name add units to it. If the program stored projects elsewhere, the second call
    // would try to create the project again.
    if (!QFile::exists(Home.path() + "/Data/User/" + project + ".fdb"))
      ASSERT_EQ(Run({"project", "new", project}).Code, 0);
    ASSERT_EQ(Run({"agg", "new", project, name}).Code, 0);
    const TResult set = Run({"agg", "set", project, name, "flow_sa=" + flow, "flow_ea=" + flow});
    ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
  }
};

} // namespace

TEST_F(CliReports, OneUnitAsPdfRtfAndText) {
  Unit("Kv. Åkern", "LB 01", "0.5");
  // Not calculated yet: the report calculates first, like the print tab.
  const QString pdf = Home.filePath("LB 01.pdf");
  TResult r = Run({"agg", "report", "Kv. Åkern", "LB 01", "--reports", "technical,fancurves,drawing,ecodesign",
                   "--format", "pdf", "--out", pdf});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  // Standard output holds the path of the document and nothing else. Notices, such as the one
  // about recalculation, go to standard error; one of them here would break this equality.
  EXPECT_EQ(r.Out.trimmed(), pdf);
  const QString text = Tool("pdftotext", {"-layout", pdf, "-"});
  for (const char *expected :
       {"Tekniska Data", "Fläktkurvor", "Måttskiss", "Ekodesign", "Kv. Åkern", "LB 01", "Flöde tilluft"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

  const QString txt = Home.filePath("out.txt");
  r = Run({"agg", "report", "Kv. Åkern", "LB 01", "--reports", "technical", "--format", "txt", "--out", txt});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  QFile t(txt);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  const QString plain = QString::fromUtf8(t.readAll());
  EXPECT_TRUE(plain.contains("AGGREGATINFORMATION")); // headings in capitals on a line printer
  EXPECT_TRUE(plain.contains("Lw, oktavband Hz"));
  // A form feed shares its line with the first text of the next page, so it is removed before the
  // width is measured. The copy is needed because remove() changes the string in place.
  for (const QString &line : plain.split('\n')) EXPECT_LE(QString(line).remove('\f').size(), 118);

  const QString rtf = Home.filePath("out.rtf");
  r = Run({"agg", "report", "Kv. Åkern", "LB 01", "--reports", "technical", "--format", "rtf", "--out", rtf});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  QFile rf(rtf);
  ASSERT_TRUE(rf.open(QIODevice::ReadOnly));
  // An RTF reader recognises the format by this opening group, so nothing may be written before
  // it.
  EXPECT_TRUE(rf.readAll().startsWith("{\\rtf1"));
}

// Every row runs against the same uncalculated unit. In this table exit code 2 stands for a
// missing --reports or an unknown value of --format or --features; code 1 is for the other
// requests, which parse but cannot be carried out.
TEST_F(CliReports, RefusalsAndBadOutput) {
  Unit("P", "A", "0.5");
  // Message is a fragment looked for in standard error, not the whole text. It is UTF-8 in the
  // source and must be converted with fromUtf8, or the Swedish letters would not match.
  struct TCase {
    QStringList Args;
    int Code;
    const char *Message;
  };
  const QString dir = Home.path();
  // The two bad paths fail differently: /no/such is a folder that does not exist, while /proc
  // exists but takes no new files, not even from root.
  const TCase cases[] = {
      {{"agg", "report", "P", "A", "--reports", "kalkyl", "--out", dir + "/k.pdf"}, 1, "funktionen är avstängd"},
      {{"agg", "report", "P", "A", "--reports", "lcc", "--out", dir + "/k.pdf"}, 1, "funktionen är avstängd"},
      {{"agg", "report", "P", "A", "--reports", "technical,nonsense", "--out", dir + "/k.pdf"},
       1,
       "Okänd rapport: nonsense"},
      {{"agg", "report", "P", "A", "--reports", "technical", "--out", dir + "/no/such/k.pdf"}, 1, "finns inte"},
      {{"agg", "report", "P", "A", "--reports", "technical", "--out", "/proc/k.pdf"}, 1, "kan inte skrivas"},
      {{"agg", "report", "P", "A", "--reports", "technical", "--format", "doc", "--out", dir + "/k.doc"},
       2,
       "--format"},
      {{"agg", "report", "P", "A", "--out", dir + "/k.pdf"}, 2, "--reports"},
      {{"agg", "report", "P", "Nobody", "--reports", "technical", "--out", dir + "/k.pdf"}, 1, "finns inte"},
      // A PDF is never written under another format's name.
      {{"agg", "report", "P", "A", "--reports", "technical", "--format", "pdf", "--out", dir + "/k.rtf"},
       1,
       "utskriften är PDF"},
      {{"--features", "price,nonsense", "project", "list"}, 2, "unknown feature"},
  };
  for (const TCase &c : cases) {
    const TResult r = Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args.join(' ').toStdString() << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.Message)))
        << c.Args.join(' ').toStdString() << ": " << r.Err.toStdString();
  }
  // Several refused rows share this path, so one look after the loop covers them. It includes the
  // list with one good and one unknown report name, which must not yield a document with just the
  // good one.
  EXPECT_FALSE(QFile::exists(dir + "/k.pdf"));
  // A feature switched on for the run lets its report through to its data: the cost
  // calculation then needs the material table.
  const TResult on =
      Run({"--features", "price", "agg", "report", "P", "A", "--reports", "technical", "--out", dir + "/ok.pdf"});
  EXPECT_EQ(on.Code, 0) << on.Err.toStdString();
  EXPECT_FALSE(QFile::exists(dir + "/k.rtf"));
  // "all" is every report whose feature is on; the others are named once.
  const TResult all = Run({"agg", "report", "P", "A", "--reports", "all", "--out", dir + "/all.pdf"});
  ASSERT_EQ(all.Code, 0) << all.Err.toStdString();
  // One notice lists all the reports left out. With a notice for each of the three names below,
  // the count would be 3.
  EXPECT_EQ(all.Err.count("Inte med (funktionen är avstängd)"), 1) << all.Err.toStdString();
  for (const char *off : {"Kalkyl", "Underlag för LCC", "Energiberäkning"})
    EXPECT_TRUE(all.Err.contains(QString::fromUtf8(off))) << off;
  const QString text = Tool("pdftotext", {"-layout", dir + "/all.pdf", "-"});
  // Finding these titles first shows that the PDF was really read; on an empty text the next check
  // would pass for nothing.
  EXPECT_TRUE(text.contains("Materialspecifikation") && text.contains("Ekodesign"));
  EXPECT_FALSE(text.contains("Underlag för LCC"));
}

TEST_F(CliReports, WholeProjectCalculatedAndDocumented) {
  Unit("Hus 1", "TA 01", "0.5");
  Unit("Hus 1", "TA 02", "0.9");
  TResult calc = Run({"project", "calc", "Hus 1"});
  ASSERT_EQ(calc.Code, 0) << calc.Err.toStdString();
  // The row is the unit's name, one column without spaces, then supply and extract flow with a
  // decimal comma: 0.5 is shown as 0,50.
  EXPECT_TRUE(calc.Out.contains(QRegularExpression("TA 01\\s+\\S+\\s+0,50\\s+0,50"))) << calc.Out.toStdString();
  EXPECT_TRUE(calc.Out.contains("2 aggregat beräknade, 0 med fel."));
  const TResult json = Run({"project", "calc", "Hus 1", "--json"});
  ASSERT_EQ(json.Code, 0);
  const auto j = nlohmann::json::parse(json.Out.toStdString());
  ASSERT_EQ(j["aggregates"].size(), 2u);
  // Index 1 is the second of two entries, so a run that got no further than the first unit fails
  // here.
  EXPECT_TRUE(j["aggregates"][1]["ok"].get<bool>());
  EXPECT_GT(j["aggregates"][1]["sfpv"].get<double>(), 0);

  const QString pdf = Home.filePath("hus.pdf");
  const TResult rep = Run({"project", "report", "Hus 1", "--reports", "technical,drawing", "--out", pdf});
  ASSERT_EQ(rep.Code, 0) << rep.Err.toStdString();
  const QString text = Tool("pdftotext", {"-layout", pdf, "-"});
  // pdftotext ends each page with a form feed, which would leave an empty part after the last
  // page; skipping empty parts drops it.
  const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
  // A front page and two reports for each of two units make 1 + 2 × 2 = 5 pages. It is an ASSERT
  // because pages[0] is read next.
  ASSERT_GE(pages.size(), 5);
  EXPECT_TRUE(pages[0].contains("Projektdokumentation"));
  EXPECT_TRUE(pages[0].contains("TA 01") && pages[0].contains("TA 02"));
  EXPECT_EQ(text.count("Tekniska Data") >= 2, true);
  // The project command answers a name ending in .rtf with code 2, whereas the single-unit command
  // gives 1 for a PDF under such a name.
  EXPECT_EQ(Run({"project", "report", "Hus 1", "--reports", "technical", "--out", Home.filePath("x.rtf")}).Code, 2);
}

// Project-wide work at a terminal shows which unit it is at; Ctrl+C stops a project document
// cleanly: the status of an interrupted program, and neither the PDF nor any part of it left
// in the output folder or the temporary folder.
TEST_F(CliReports, ProjectWorkShowsProgressAndStopsCleanlyOnCtrlC) {
  // The names and their number come back in the progress check below, which expects "Aggregat 3 av
  // 6: A 3" for the third unit. Change them together. Several units also leave work to interrupt
  // after the first notice.
  const QStringList names{"A 1", "A 2", "A 3", "A 4", "A 5", "A 6"};
  for (const QString &n : names) Unit("Stopp", n, "0.5");
  QTemporaryDir out, temp;
  // The rest of the environment is inherited. The settings folder is moved into Home so that the
  // settings of whoever runs the tests play no part, and Qt takes its temporary folder from
  // TMPDIR.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", Home.path() + "/config");
  env.insert("LANGUAGE", "sv");
  env.insert("TMPDIR", temp.path());
  {
    // Started directly and not through Run, because the signal must be sent while the program is
    // still working.
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(SOLVO_CLI, {"--home", Home.path(), "project", "report", "Stopp", "--reports", "all", "--out",
                        out.filePath("stopp.pdf")});
    ASSERT_TRUE(p.waitForStarted());
    // waitForReadyRead() watches the current read channel, which is standard output unless
    // changed. The progress notice comes on standard error.
    p.setReadChannel(QProcess::StandardError);
    // The first unit is being recalculated (its notice is out): then Ctrl+C.
    QString err;
    while (!err.contains("A 1") && p.waitForReadyRead(60000)) err += QString::fromUtf8(p.readAllStandardError());
    // The loop also ends after 60 seconds without output or when the program exits, so the notice
    // must be confirmed before the signal is sent.
    ASSERT_TRUE(err.contains("A 1")) << err.toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(120000));
    err += QString::fromUtf8(p.readAllStandardError());
    // A program killed by the signal itself would be reported as CrashExit. A normal exit shows
    // that it caught SIGINT and ended by its own choice, with 128 + 2 = 130 as its code.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains("Avbrutet; ingen fil skrevs.")) << err.toStdString();
    // Hidden entries are listed too, so a partial file with a leading dot would be found.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  }
  // At a terminal (script(1) gives the program one): a line per unit, none when not a terminal.
  const auto atTerminal = [&](const QStringList &args) {
    QStringList quoted{SOLVO_CLI, "--home", Home.path()};
    for (const QString &a : args) quoted << a;
    // script takes the command as one string and hands it to a shell, so each argument is quoted
    // to keep paths whole. This works for arguments without a single quote in them.
    for (QString &a : quoted) a = "'" + a + "'";
    QProcess p;
    p.setProcessEnvironment(env);
    // The terminal joins the program's standard output and error into one stream, so the progress
    // lines are found in script's standard output. The recording goes to /dev/null.
    p.start("script", {"-qec", quoted.join(' '), "/dev/null"});
    p.waitForFinished(180000);
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  for (const QStringList &args : {QStringList{"project", "calc", "Stopp"},
                                  QStringList{"project", "report", "Stopp", "--reports", "technical", "--out",
                                              out.filePath("teknik.pdf")}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const QString terminal = atTerminal(args);
    for (int i = 1; i <= 6; ++i)
      EXPECT_TRUE(terminal.contains(QString("Aggregat %1 av 6: A %1").arg(i))) << terminal.toStdString();
    // The same command without a terminal. For the report this also writes over the PDF from the
    // run before, which must succeed.
    const TResult piped = Run(args);
    EXPECT_EQ(piped.Code, 0) << piped.Err.toStdString();
    EXPECT_FALSE(piped.Err.contains("av 6")) << piped.Err.toStdString();
  }
  EXPECT_TRUE(QFile::exists(out.filePath("teknik.pdf")));
}

// Two people print energy and LCC reports at the same moment, sharing one temporary folder in
// which somebody has planted links under the names the charts used to have. Both reports are
// made, nothing outside the temporary folder is touched, and nothing is left in it.
TEST_F(CliReports, ConcurrentRunsShareTheTemporaryFolderAndLeaveNothing) {
  Unit("P", "Liten", "0.5");
  Unit("P", "Stor", "1.6");
  QTemporaryDir shared;
  const QString victim = Home.filePath("victim.txt");
  {
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("untouched");
  }
  for (const char *name : {"EnergyChart.svg", "LccChart.svg", "AggDrawing.svg", "HxChart.svg"})
    ASSERT_TRUE(QFile::link(victim, shared.filePath(name)));
  // Taken with the links in place, as the list to compare with at the end.
  const QStringList planted = QDir(shared.path()).entryList(QDir::System | QDir::Files | QDir::Hidden);

  // A QProcess can be neither copied nor moved, so the vector holds pointers. Both programs are
  // started before either is waited for; waiting inside the first loop would run them one after
  // the other.
  std::vector<std::unique_ptr<QProcess>> runs;
  for (const QString unit : {"Liten", "Stor"}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Home.path() + "/config");
    env.insert("LANGUAGE", "sv");
    env.insert("TMPDIR", shared.path());
    // Qt's runtime location falls back to the temporary folder when this variable is unset, so
    // files put there would show in the final listing.
    env.remove("XDG_RUNTIME_DIR");
    p->setProcessEnvironment(env);
    p->start(SOLVO_CLI, {"--home", Home.path(), "--features", "energy,lcc", "agg", "report", "P", unit, "--reports",
                         "technical,fancurves,drawing,energy,lcc", "--format", "pdf", "--out",
                         Home.filePath(unit + ".pdf")});
    runs.push_back(std::move(p));
  }
  for (auto &p : runs) {
    ASSERT_TRUE(p->waitForFinished(180000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  }
  for (const QString unit : {"Liten", "Stor"}) {
    const QString text = Tool("pdftotext", {Home.filePath(unit + ".pdf"), "-"});
    EXPECT_TRUE(text.contains("LCC")) << unit.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Energi"))) << unit.toStdString();
  }
  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "untouched");
  // Folders are listed here as well, so a working folder left behind counts. The names must match
  // exactly: an extra entry fails, and so does a planted link that has gone.
  EXPECT_EQ(QDir(shared.path()).entryList(QDir::System | QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
            planted);
}

// A change saved after a calculation: every later process knows the stored results are stale,
// and no document prints an old figure beside a new input.
TEST_F(CliReports, StaleResultsAreRecalculatedBeforeTheyArePrinted) {
  Unit("Hus", "LB 01", "0.5");
  // Each call starts a new process, so the answer comes from what is stored in the project and not
  // from memory.
  const auto current = [&] {
    return nlohmann::json::parse(Run({"agg", "show", "Hus", "LB 01", "--json"}).Out.toStdString())["results_current"];
  };
  EXPECT_EQ(current(), false);
  ASSERT_EQ(Run({"agg", "calc", "Hus", "LB 01"}).Code, 0);
  EXPECT_EQ(current(), true);
  // Evaluation inputs change no calculated figure.
  ASSERT_EQ(Run({"agg", "set", "Hus", "LB 01", "energy.EPRIS=0.6", "lcc.TGUT=16"}).Code, 0);
  EXPECT_EQ(current(), true);
  // Reads the whole number after the first "Totaltryck" that has one. Without a match it gives -1,
  // which makes the comparison below fail for the later report, since even -1 + 200 is 199.
  const auto pressure = [&](const QString &file) {
    const QString text = Tool("pdftotext", {"-layout", file, "-"});
    const QRegularExpressionMatch m = QRegularExpression("Totaltryck\\s+(\\d+)").match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  };
  const QString before = Home.path() + "/before.pdf", after = Home.path() + "/after.pdf";
  ASSERT_EQ(Run({"agg", "report", "Hus", "LB 01", "--reports", "technical", "--out", before}).Code, 0);

  // Both are inputs to the calculation, unlike the evaluation inputs above, so the stored results
  // stop being current at once, before anything is calculated.
  ASSERT_EQ(Run({"agg", "set", "Hus", "LB 01", "press_sa=450", "flow_sa=0.7"}).Code, 0);
  EXPECT_EQ(current(), false);
  const TResult report = Run({"agg", "report", "Hus", "LB 01", "--reports", "technical", "--out", after});
  ASSERT_EQ(report.Code, 0) << report.Err.toStdString();
  EXPECT_TRUE(report.Err.contains("beräknas om")) << report.Err.toStdString();
  // The margin keeps a small change from passing: if the first report says 500, the second must
  // say at least 701.
  EXPECT_GT(pressure(after), pressure(before) + 200) << "the total pressure follows the new external pressure";
  EXPECT_EQ(current(), true) << "the recalculated results were kept";
}

TEST_F(CliReports, ASeriesWithoutSectionsIsRefusedWithAReason) {
  ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
  const TResult r = Run({"agg", "new", "Hus", "M1", "--series", "3"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains("kan inte dimensioneras")) << r.Err.toStdString();
  // The refusal must come before anything is stored, so the project has no half-made unit in it.
  EXPECT_TRUE(Run({"agg", "list", "Hus"}).Out.trimmed().isEmpty());
}
