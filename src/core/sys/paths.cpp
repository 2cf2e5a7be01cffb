#include "sys/paths.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString &ProgramFolderOverride() {
  static QString f;
  return f;
}
QString &HomeFolderOverride() {
  static QString f;
  return f;
}

QString RunningExecutable() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }
} // namespace

namespace Paths {

QString ProgramFolder() {
  if (!ProgramFolderOverride().isEmpty()) return ProgramFolderOverride();
  return QFileInfo(RunningExecutable()).absolutePath();
}

void SetProgramFolder(const QString &folder) { ProgramFolderOverride() = QDir(folder).absolutePath(); }

QString HomeFolder() {
  if (!HomeFolderOverride().isEmpty()) return HomeFolderOverride();
  const QString env = qEnvironmentVariable("SOLVO_HOME");
  return env.isEmpty() ? ProgramFolder() : QDir(env).absolutePath();
}

void SetHomeFolder(const QString &folder) {
  HomeFolderOverride() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString ExecutableName() { return QFileInfo(RunningExecutable()).completeBaseName(); }
QString SysDataFile() { return ProgramFolder() + "/Data/SysData.fdb"; }
QString ProjectFolder() { return HomeFolder() + "/Data/User/"; }
QString LogFile() { return HomeFolder() + "/" + ExecutableName() + ".log"; }
QString LocaleFolder() { return ProgramFolder() + "/locale"; }
QString CalcFolder() { return ProgramFolder() + "/Calc"; }
QString ResourcesFolder() { return ProgramFolder() + "/Resources"; }

} // namespace Paths
