// Interface language selection, catalogues, start-up switches and the log file.
#include "testenv.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/formats.h"
#include "sys/language.h"
#include "app/startup.h"
#include "sys/translate.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
QString StoredLangCode() {
  Config().Reload();
  return Config().Read(QString(), "LangCode", QString("<none>")).toString();
}
} // namespace

TEST(Language, StartupLanguageFallsBackToTheSystemThenEnglish) {
  struct Case {
    const char *stored;
    const char *system;
    const char *chosen;
  };
  const Case cases[] = {
      {"SV", "sv_SE.UTF-8", "sv"}, // case matters in the table: the system's language decides
      {"", "en_US.UTF-8", "en"},   {"", "de_DE.UTF-8", "en"}, // not in the table
      {"xx", "sv_SE.UTF-8", "xx"}, {"da", "en_US.UTF-8", "da"},
  };
  for (const Case &c : cases) {
    TestEnv::ClearSettings();
    if (*c.stored) Config().Write(QString(), "LangCode", QString(c.stored));
    qputenv("LANGUAGE", c.system);
    SelectStartupLanguage(QString());
    EXPECT_EQ(Translation::CurrentLanguage(), c.chosen) << c.stored << " " << c.system;
    EXPECT_EQ(StoredLangCode(), c.chosen);
  }
  qputenv("LANGUAGE", "en");
  SetLanguage(3);
  EXPECT_EQ(FormatFixed(1.5, 1), "1,5"); // the index language formats like Swedish
  SetLanguage(17);                       // outside the table: row 0
  EXPECT_EQ(Translation::CurrentLanguage(), "da");
  EXPECT_EQ(IndexOfLanguage("EN"), -1);
  QStringList names;
  GetLanguageNames(names);
  EXPECT_EQ(names.size(), 4);
}

TEST(Language, CataloguesTranslateAndSwedishIsTheSource) {
  SetLanguage(IndexOfLanguage("en"));
  EXPECT_EQ(Tr("Tilluft"), "Supply air");
  SetLanguage(IndexOfLanguage("da"));
  EXPECT_EQ(Tr("Tilluft"), "Indblæsningsluft");
  EXPECT_EQ(Tr("Frånluft"), "Udsugningsluft");
  SetLanguage(IndexOfLanguage("sv"));
  EXPECT_EQ(Tr("Tilluft"), "Tilluft");
  EXPECT_EQ(Tr("en text som inte finns"), "en text som inte finns");
  EXPECT_EQ(Format("Kopia av %s (%d%%)", {"AHU 1", "5"}), "Kopia av AHU 1 (5%)");
}

TEST(Startup, Switches) {
  struct Case {
    QStringList args;
    bool debug;
    bool clear;
  };
  const Case cases[] = {
      {{"/CLEARPRICES"}, false, true},   {{"-clearprices"}, false, true},
      {{"--clearprices"}, false, false}, {{"x", "-Debug", "/clearPrices"}, true, true},
      {{"debug"}, false, false},
  };
  for (const Case &c : cases) {
    const TSwitches s = ParseSwitches(c.args);
    EXPECT_EQ(s.Debug, c.debug) << c.args.join(' ').toStdString();
    EXPECT_EQ(s.ClearPrices, c.clear) << c.args.join(' ').toStdString();
  }
}

namespace {
class TRecordingTrace : public ITraceWindow {
public:
  QStringList Lines;
  bool Visible = false;
  int Shown = 0;
  void AddLine(const QString &line) override { Lines << line; }
  bool IsVisible() const override { return Visible; }
  void Show() override {
    Visible = true;
    ++Shown;
  }
};
} // namespace

TEST(DebugLog, FileGetsNoticesAndErrorsOnlyOnceLoggingIsOn) {
  TDebug log;
  const QString file = TestEnv::HomeFolder() + "/test.log";
  QFile::remove(file);
  log.SetLogFileName(file);
  log.Log("before the browser", llNotice);
  EXPECT_FALSE(QFile::exists(file));
  log.SetLogToFile(true);
  log.Log("a debug line", llDebug);
  log.Log("first", llNotice);
  log.Log("second", llError);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(" NOT first"));
  EXPECT_TRUE(lines[1].endsWith(" ERR second"));
  EXPECT_EQ(lines[0].left(19).size(), 19);
  EXPECT_EQ(lines[0][4], '-');
  EXPECT_EQ(lines[0][13], ':');
  // A folder that cannot be written is no error for the caller.
  log.SetLogFileName("/nonexistent/folder/x.log");
  log.Log("lost", llError);
}

TEST(DebugLog, TraceWindowOpensByItselfOnceAfterTheMainWindowExists) {
  TDebug log;
  TRecordingTrace *trace = nullptr;
  bool mainWindow = false;
  log.SetTraceWindowFactory([&] {
    auto t = std::make_unique<TRecordingTrace>();
    trace = t.get();
    return t;
  });
  log.SetMainWindowExists([&] { return mainWindow; });
  log.Log("no window without debug mode");
  EXPECT_EQ(trace, nullptr);
  log.SetIsDebugMode(true);
  ASSERT_NE(trace, nullptr);
  log.Log("before the main window");
  EXPECT_EQ(trace->Shown, 0);
  mainWindow = true;
  log.Log("after");
  EXPECT_EQ(trace->Shown, 1);
  trace->Visible = false; // the user closes it
  log.Log("again");
  EXPECT_EQ(trace->Shown, 1);
  log.ShowTraceWindow();
  EXPECT_EQ(trace->Shown, 2);
  EXPECT_EQ(trace->Lines.size(), 3);
  ApplyLanguageFormats("en");
  log.BeginTimer();
  log.EndTimer("Load");
  EXPECT_TRUE(trace->Lines.last().startsWith("Load: 0."));
}
