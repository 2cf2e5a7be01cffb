#pragma once
// Runs solvo-cli as a person at a terminal would, in a throw-away home folder: its own
// settings, Swedish texts, and (when asked) its own temporary folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

struct TResult {
  int Code = -1;
  QString Out, Err;
};

inline TResult RunCli(const QString &program, const QString &home, const QStringList &args, bool ownTempFolder,
                      int timeoutMs = 120000) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", home + "/config");
  env.insert("LANGUAGE", "sv");
  if (ownTempFolder) env.insert("TMPDIR", home);
  env.remove("SOLVO_HOME");
  p.setProcessEnvironment(env);
  p.start(program, QStringList{"--home", home} + args);
  p.waitForFinished(timeoutMs);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A copy of the program folder for tests that change the program's own data (the price list in
// the system database): the executable and Data copied and writable, the read-only folders
// linked. Returns the copied solvo-cli.
inline QString CopyProgramFolder(const QString &to) {
  const QFileInfo original(QStringLiteral(SOLVO_CLI));
  const QDir bin = original.dir();
  const QString cli = to + "/solvo-cli";
  if (!QFile::copy(original.filePath(), cli)) return QString();
  QFile::setPermissions(cli, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir().mkpath(to + "/Data");
  for (const QString &f : QDir(bin.filePath("Data")).entryList(QDir::Files)) {
    if (!QFile::copy(bin.filePath("Data/" + f), to + "/Data/" + f)) return QString();
    QFile::setPermissions(to + "/Data/" + f, QFile::ReadOwner | QFile::WriteOwner);
  }
  for (const char *folder : {"Calc", "Modules", "locale", "Resources"})
    if (!QFile::link(bin.filePath(folder), to + "/" + folder)) return QString();
  return cli;
}
