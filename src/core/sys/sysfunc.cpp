#include "sys/sysfunc.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QDateTime>
#include <QFileInfoList>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <QUrl>

QString AirStreamCode(TAirStream airStream) {
  switch (airStream) {
  case AsIn: return "T";
  case AsOut: return "F";
  default: return QString();
  }
}

QString AirStreamName(TAirStream airStream) {
  switch (airStream) {
  case AsIn: return Tr("Tilluft");
  case AsOut: return Tr("Frånluft");
  default: return QString();
  }
}

QString AirStreamExtCode(TAirStreamExt ext) {
  switch (ext) {
  case aseOutdoor: return "UL";
  case aseSupply: return "TL";
  case aseExtract: return "FL";
  case aseExhaust: return "AL";
  default: return QString();
  }
}

QString AirStreamExtName(TAirStreamExt ext) {
  switch (ext) {
  case aseOutdoor: return Tr("Uteluft");
  case aseSupply: return Tr("Tilluft");
  case aseExtract: return Tr("Frånluft");
  case aseExhaust: return Tr("Avluft");
  default: return QString();
  }
}

TSide InspSideFromDb(int value) { return value == 1 ? sLeft : sRight; }
int InspSideToDb(TSide side) { return side == sLeft ? 1 : 0; }
TSide SaPlacementFromDb(int value) { return value == 0 ? sTop : sBottom; }
int SaPlacementToDb(TSide side) { return side == sBottom ? 1 : 0; }

double FlowToDisplay(double flow) { return Config().FlowUnit() == fuPerHour ? flow * 3600 : flow; }

double FlowFromDisplay(const QString &text) { return FlowFromDisplay(StrToFloatDef(text, 0)); }

double FlowFromDisplay(double shown) { return Config().FlowUnit() == fuPerHour ? shown / 3600 : shown; }

QString FormatFlow(double flow) {
  const double shown = FlowToDisplay(flow);
  return Config().FlowUnit() == fuPerHour || flow == 0 ? FormatFixed(shown, 0) : FormatFixed(shown, 2);
}

QString FlowUnitText() { return Config().FlowUnit() == fuPerHour ? "m³/h" : "m³/s"; }

QString LeftoverTemplate(const QString &prefix) { return prefix + QString::number(getpid()) + "-XXXXXX"; }

namespace {

// Whether another process holds a lock on the file (SQLite locks the file it writes).
bool IsLockedByOther(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool locked = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

// Whether an entry named "<prefix><pid>-XXXXXX…" was left by a run that has ended: its process
// is gone and nothing touched it for a minute. An older version's name without the process id
// counts when it is that old and unused: a file not locked, a folder empty.
bool IsLeftover(const QFileInfo &entry, const QString &prefix) {
  static const QRegularExpression tail(QStringLiteral("^(?:(\\d+)-)?[A-Za-z0-9]{6}(?:\\.tmp(?:-journal|-wal|-shm)?)?$"));
  const QRegularExpressionMatch m = tail.match(entry.fileName().mid(prefix.size()));
  if (!m.hasMatch() || entry.lastModified().secsTo(QDateTime::currentDateTime()) < 60) return false;
  if (m.captured(1).isEmpty())
    return entry.isDir() ? QDir(entry.absoluteFilePath()).isEmpty() : !IsLockedByOther(entry.absoluteFilePath());
  const qint64 pid = m.captured(1).toLongLong();
  if (pid <= 0 || pid == getpid()) return false;
  return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

int RemoveLeftovers(const QString &folder, const QString &prefix) {
  int removed = 0;
  const QDir dir(folder);
  const QFileInfoList entries =
      dir.entryInfoList({prefix + "*"}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo &entry : entries) {
    // Only our own; in the shared temporary folder other users' entries are theirs to clean.
    if (entry.ownerId() != ::getuid() || !IsLeftover(entry, prefix)) continue;
    const bool gone = entry.isDir() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                    : QFile::remove(entry.absoluteFilePath());
    if (gone) ++removed;
  }
  return removed;
}

namespace {
// The process's own folder below the system's temporary folder: a new random name that only
// this user may enter (mkdtemp: mode 0700), so that a second user's run, or a link planted
// under a name we use, never meets our files. Removed with everything in it when the
// program ends.
struct TPrivateTempFolder {
  QTemporaryDir Dir{LeftoverTemplate(QDir::tempPath() + "/" + TempFolderPrefix)};
  QString Path;
  TPrivateTempFolder() {
    if (Dir.isValid()) Path = QDir(Dir.path()).canonicalPath() + "/";
  }
};
} // namespace

QString GetTempFolder() {
  static TPrivateTempFolder folder;
  if (folder.Path.isEmpty())
    throw EError(Format(Tr("Kan inte skapa en tillfällig mapp i %s."), {QDir::toNativeSeparators(QDir::tempPath())}));
  return folder.Path;
}

QString MakeValidFileName(const QString &text) {
  QString s = text;
  for (QChar &c : s)
    if (c.unicode() < 32 || QStringLiteral("\"*/:<>?\\|").contains(c)) c = '_';
  if (!s.isEmpty() && (s.front() == ' ' || s.front() == '.')) s.front() = '_';
  if (!s.isEmpty() && (s.back() == ' ' || s.back() == '.')) s.back() = '_';
  return s;
}

bool ShellOpen(const QString &operation, const QString &file, const QString &parameters) {
  // "open" is the only verb the program uses; xdg-open picks the user's default program.
  Q_UNUSED(operation);
  Q_UNUSED(parameters);
  const QUrl url = QFileInfo::exists(file) ? QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()) : QUrl(file);
  return QProcess::startDetached("xdg-open", {url.toString()});
}

static std::function<bool(const QString &)> &FileManagerCall() {
  static std::function<bool(const QString &)> call;
  return call;
}

void SetShowInFileManager(std::function<bool(const QString &absolutePath)> show) {
  FileManagerCall() = std::move(show);
}

bool ShowInExplorer(const QString &path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (FileManagerCall() && FileManagerCall()(absolute)) return true;
  return ShellOpen("open", QFileInfo(absolute).absolutePath());
}

namespace {
// Attachments handed to the mail program; it may read them after xdg-email has returned
// (a running Thunderbird opens the compose window on its own time), so they go at the end.
struct TFilesRemovedAtExit {
  QStringList Files;
  ~TFilesRemovedAtExit() {
    for (const QString &f : Files) QFile::remove(f);
  }
};
TFilesRemovedAtExit &MailAttachments() {
  static TFilesRemovedAtExit files;
  return files;
}
} // namespace

namespace {
// A file the mail could not take, moved where the person finds it: the documents folder
// (the home folder when there is none), under a name not yet taken there.
QString KeepForThePerson(const QString &fileName) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::homePath();
  const QFileInfo info(fileName);
  QString target = QDir(folder).filePath(info.fileName());
  for (int n = 2; QFileInfo::exists(target); ++n)
    target = QDir(folder).filePath(QString("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
  return QFile::rename(fileName, target) ? target : fileName;
}
} // namespace

void SendFileByMail(const QString &fileName) {
  QProcess mail;
  mail.start("xdg-email", {"--subject", " ", "--body", " ", "--attach", fileName});
  const bool started = mail.waitForStarted();
  if (started) mail.waitForFinished(-1);
  const int code = started && mail.exitStatus() == QProcess::NormalExit ? mail.exitCode() : -1;
  if (code == 0) {
    MailAttachments().Files << fileName;
    return;
  }
  const QString kept = QDir::toNativeSeparators(KeepForThePerson(fileName));
  // xdg-email: 3 when no mail program is set up on this desktop.
  if (!started || code == 3)
    throw EError(Format(Tr("Inget e-postprogram är inställt på datorn. Filen har sparats som %s."), {kept}));
  throw EError(Format(Tr("E-postprogrammet kunde inte öppna ett nytt brev. Filen har sparats som %s."), {kept}));
}

QString ShownName(const QString &name) {
  constexpr int ShownLength = 40;
  if (name.size() <= ShownLength + 20) return name;
  return Format(Tr("%s… (%d tecken)"), {name.left(ShownLength), QString::number(name.size())});
}
