#pragma once
// How the core talks to the person in front of it during long work: status texts, messages,
// and questions such as the fan choice. The desktop program answers with its progress form
// and dialogs, solvo-cli on the console; the core never opens a window itself.
#include <QString>
#include <QStringList>
#include <vector>

class IFeedback {
public:
  virtual ~IFeedback() = default;
  // The status line of the progress display.
  virtual void SetStatus(const QString &text) { (void)text; }
  virtual void Information(const QString &text) { (void)text; }
  // A determinate progress display of its own (e.g. the coil selection's).
  virtual void BeginProgress(const QString &caption, int steps) { (void)caption; (void)steps; }
  virtual void StepProgress() {}
  virtual void EndProgress() {}
};

// Shows a progress display for the lifetime of the object.
class TProgressScope {
public:
  TProgressScope(IFeedback &feedback, const QString &caption, int steps) : FFeedback(feedback) {
    FFeedback.BeginProgress(caption, steps);
  }
  ~TProgressScope() { FFeedback.EndProgress(); }
  void Step() { FFeedback.StepProgress(); }

private:
  IFeedback &FFeedback;
};

// Does nothing: for work that nobody watches.
class TSilentFeedback : public IFeedback {};
