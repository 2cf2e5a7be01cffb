#pragma once
// solvo-cli: the command-line front end over the core. Exit status 0 on success, 1 on a
// user error (message on stderr), 2 on bad usage.
#include <QStringList>
#include <QTextStream>

class TCli {
public:
  TCli(QTextStream &out, QTextStream &err) : FOut(out), FErr(err) {}
  int Run(QStringList args);

private:
  int Project(QStringList &args);
  int Agg(QStringList &args);
  int Usage(const QString &problem = QString());

  QTextStream &FOut;
  QTextStream &FErr;
};

enum TExitCode { ecOk = 0, ecUserError = 1, ecUsage = 2 };

// A usage fault found while reading the arguments.
struct EUsage {
  QString Message;
};
