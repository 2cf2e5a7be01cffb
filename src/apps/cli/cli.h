#pragma once
// solvo-cli: the command-line front end over the core. Exit status 0 on success, 1 on a
// user error (message on stderr), 2 on bad usage.
#include <QStringList>
#include <QTextStream>

class TCommandArgs;

class TCli {
public:
  TCli(QTextStream &out, QTextStream &err) : FOut(out), FErr(err) {}
  int Run(QStringList words);

private:
  int Project(const QString &verb, const TCommandArgs &args);
  int Agg(const QString &verb, const TCommandArgs &args);
  int Usage(const QString &problem = QString());

  QTextStream &FOut;
  QTextStream &FErr;
};

enum TExitCode { ecOk = 0, ecUserError = 1, ecUsage = 2 };

#include "sys/feedback.h"

class TDesignSession;

// What the core tells the person (results recalculated before use and the like), on stderr.
class TConsoleNotices : public IFeedback {
public:
  explicit TConsoleNotices(QTextStream &err) : FErr(err) {}
  void Information(const QString &text) override { FErr << text << Qt::endl; }

private:
  QTextStream &FErr;
};

// Makes the unit's results current before a command uses them, saying so on stderr.
void RequireCurrentResults(TDesignSession &session);

// A usage fault found while reading the arguments.
struct EUsage {
  QString Message;
};
