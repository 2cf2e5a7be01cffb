#pragma once
// Runs solvo-cli as a person at a terminal would, in a throw-away home folder: its own
// settings, Swedish texts, and (when asked) its own temporary folder.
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
