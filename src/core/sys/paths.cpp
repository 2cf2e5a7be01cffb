#include "sys/paths.h"
#include "sys/translate.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &ProgramFolderOverride() {
  static QString f;
  return f;
}
QString &HomeFolderOverride() {
  static QString f;
  return f;
}

const char *const InstalledName = "solvo-designer";

QString RunningExecutable() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }
QString ExecutableFolder() { return QFileInfo(RunningExecutable()).absolutePath(); }

// <prefix>/share/solvo-designer when the executables lie in <prefix>/bin without data beside them.
QString InstalledProgramFolder() {
  const QString exeFolder = ExecutableFolder();
  if (QFileInfo::exists(exeFolder + "/Data/SysData.fdb")) return QString();
  const QString shared = QDir::cleanPath(exeFolder + "/../share/" + InstalledName);
  return QFileInfo::exists(shared + "/Data/SysData.fdb") ? shared : QString();
}

bool HomeNamed() { return !HomeFolderOverride().isEmpty() || !qEnvironmentVariableIsEmpty("SOLVO_HOME"); }

// $XDG_<kind>_HOME/solvo-designer, with the standard's default below the user's home.
QString XdgFolder(const char *variable, const char *fallback) {
  QString base = qEnvironmentVariable(variable);
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/" + fallback;
  return base + "/" + InstalledName;
}
} // namespace

namespace Paths {

bool IsInstalled() { return ProgramFolderOverride().isEmpty() && !InstalledProgramFolder().isEmpty(); }

QString ProgramFolder() {
  if (!ProgramFolderOverride().isEmpty()) return ProgramFolderOverride();
  const QString installed = InstalledProgramFolder();
  return installed.isEmpty() ? ExecutableFolder() : installed;
}

void SetProgramFolder(const QString &folder) { ProgramFolderOverride() = QDir(folder).absolutePath(); }

QString HomeFolder() {
  if (!HomeFolderOverride().isEmpty()) return HomeFolderOverride();
  const QString env = qEnvironmentVariable("SOLVO_HOME");
  if (!env.isEmpty()) return QDir(env).absolutePath();
  return IsInstalled() ? XdgFolder("XDG_DATA_HOME", ".local/share") : ProgramFolder();
}

void SetHomeFolder(const QString &folder) {
  HomeFolderOverride() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString ExecutableName() { return QFileInfo(RunningExecutable()).completeBaseName(); }

QString SharedSysDataFile() { return ProgramFolder() + "/Data/SysData.fdb"; }

QString UserPricesFile() { return IsInstalled() ? HomeFolder() + "/Prices.fdb" : QString(); }

QString OldUserSysDataFile() { return IsInstalled() ? HomeFolder() + "/SysData.fdb" : QString(); }

QString SysDataFile() { return SharedSysDataFile(); }

QString ProjectFolder() {
  return IsInstalled() && !HomeNamed() ? HomeFolder() + "/User/" : HomeFolder() + "/Data/User/";
}

QString LogFile() {
  if (IsInstalled() && !HomeNamed()) {
    const QString folder = XdgFolder("XDG_STATE_HOME", ".local/state");
    QDir().mkpath(folder);
    return folder + "/" + ExecutableName() + ".log";
  }
  return HomeFolder() + "/" + ExecutableName() + ".log";
}

QString LocaleFolder() { return ProgramFolder() + "/locale"; }

QString LibraryFolder() {
  if (!IsInstalled()) return ProgramFolder();
  return QDir::cleanPath(ProgramFolder() + "/../../lib/" + InstalledName);
}

QString CalcFolder() { return LibraryFolder() + "/Calc"; }
QString ResourcesFolder() { return ProgramFolder() + "/Resources"; }

QString GuideFolder() { return ProgramFolder() + "/Guide"; }

QString UserGuideFile() {
  // The translators' index language reads the Swedish source texts, so the Swedish guide.
  const QString language = Translation::CurrentLanguage();
  return GuideFolder() + (language == "sv" || language == "xx" ? "/solvo-designer-sv.html" : "/solvo-designer-en.html");
}

QString SamplePriceListFile() { return GuideFolder() + "/exempelprislista.xlsx"; }

} // namespace Paths
