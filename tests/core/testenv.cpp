#include "testenv.h"
#include "model/aggregate.h"
#include "data/datamodule.h"
#include "project/projects.h"
#include "session/designsession.h"
#include "sys/config.h"
#include "sys/paths.h"
#include "app/startup.h"

#include <QCoreApplication>
#if defined(SOLVO_TEST_WIDGETS)
#include <QApplication>
#elif defined(SOLVO_TEST_GUI)
#include <QGuiApplication>
#endif
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
QTemporaryDir *Temp() {
  static QTemporaryDir dir;
  return &dir;
}
} // namespace

namespace TestEnv {

QString HomeFolder() { return Temp()->path() + "/home"; }
QString ProgramFolder() { return QStringLiteral(SOLVO_PROGRAM_DIR); }

QString NewProject(const QString &name) {
  QFile::remove(Paths::ProjectFolder() + name + ".fdb");
  dmData().CloseProjectConnection();
  Projects::CreateProject(name, "Test");
  return name;
}

void ClearSettings() {
  QSettings s(Config().FileName(), QSettings::IniFormat);
  s.clear();
  s.sync();
  Config().Reload();
}

QString DatabaseFromScript(const QString &script, const QString &fileName) {
  const QString file = Temp()->path() + "/" + fileName;
  QFile::remove(file);
  QProcess p;
  p.setWorkingDirectory(QStringLiteral(SOLVO_TEST_DATA_DIR));
  p.start("sqlite3", {"-bail", file, ".read " + script});
  p.waitForFinished();
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return file;
}

void HoldControlEquipment(TAggregate &a, int styr) {
  const bool hadStyr = a.HasStyr();
  a.SetStyrType(styr);
  a.GenerateAggregate();
  a.ApplyAccessoryRules();
  if (hadStyr != a.HasStyr()) a.SetDefaultAccessories(true);
}

std::unique_ptr<TDesignSession> NewCalculableUnit(const QString &project) {
  NewProject(project);
  TDesignSession::Create(project, "LB 01");
  auto s = TDesignSession::Open(project, "LB 01");
  s->Editor().SetFlow(AsIn, 0.5, "flow_sa");
  s->Editor().SetFlow(AsOut, 0.5, "flow_ea");
  s->Editor().SetExternalPressure(AsIn, 200, "press_sa");
  s->Editor().SetExternalPressure(AsOut, 200, "press_ea");
  s->Save();
  return TDesignSession::Open(project, "LB 01");
}

void HoldFilterClasses(TAggregate &a, int supply, int extract) {
  a.SetFKlassSa(supply);
  if (extract != 0) a.SetFKlassEa(extract);
}

} // namespace TestEnv

int main(int argc, char **argv) {
  qputenv("XDG_CONFIG_HOME", (Temp()->path() + "/config").toUtf8());
  // A temporary folder of its own: report pictures have fixed names there.
  QDir().mkpath(Temp()->path() + "/tmp");
  qputenv("TMPDIR", (Temp()->path() + "/tmp").toUtf8());
  qputenv("LANGUAGE", "en");
#if defined(SOLVO_TEST_WIDGETS)
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv); // the windows
#elif defined(SOLVO_TEST_GUI)
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv); // fonts and painting for the report engine
#else
  QCoreApplication app(argc, argv);
#endif
  Paths::SetProgramFolder(TestEnv::ProgramFolder());
  Paths::SetHomeFolder(TestEnv::HomeFolder());
  QDir().mkpath(Paths::ProjectFolder());
  ::testing::InitGoogleTest(&argc, argv);
  InitializeModules(false);
  StartCore("sv");
  const int rc = RUN_ALL_TESTS();
  ShutdownCore();
  return rc;
}
