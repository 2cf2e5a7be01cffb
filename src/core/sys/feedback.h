#pragma once
// How the core talks to the person in front of it during long work: status texts, messages,
// and questions such as the fan choice. The desktop program answers with its progress form
// and dialogs, solvo-cli on the console; the core never opens a window itself.
#include <QString>
#include <QStringList>
#include <vector>

// One row of the fan choice: the texts of its columns.
struct TFanChoiceRow {
  QString RequiredPower; // kW
  QString MotorPower;    // kW, "2 x 3.7" for two fans
  QString Speed;         // 1/min
  QString MaxSpeed;      // 1/min
  QString Reserve;       // %
};

class IFeedback {
public:
  virtual ~IFeedback() = default;
  // The status line of the progress display.
  virtual void SetStatus(const QString &text) { (void)text; }
  virtual void Information(const QString &text) { (void)text; }
  // A determinate progress display of its own (e.g. the coil selection's).
  virtual void BeginProgress(const QString &caption, int steps) {
    (void)caption;
    (void)steps;
  }
  virtual void StepProgress() {}
  virtual void EndProgress() {}
  // The fan choice for one air stream (supply when `supply`): the candidate rows, the row
  // pre-selected from the previous run (-1: none), and for an extract fan the supply fan
  // already chosen (or null). Returns the chosen row, or -1 for no choice.
  virtual int ChooseFan(bool supply, const std::vector<TFanChoiceRow> &rows, int preselected,
                        const TFanChoiceRow *supplyReference) {
    (void)supply;
    (void)rows;
    (void)supplyReference;
    return preselected;
  }
  // A yes/no question (e.g. before clearing the price list); unattended work answers no.
  virtual bool Confirm(const QString &question) {
    (void)question;
    return false;
  }
  // True once the person asked to stop; long work checks it between steps and ends with
  // ECanceled, leaving nothing half-saved.
  virtual bool IsCanceled() const { return false; }
};

// Ends long work at a step boundary when the person asked to stop.
void ThrowIfCanceled(const IFeedback &feedback);

// Shows a progress display for the lifetime of the object.
class TProgressScope {
public:
  TProgressScope(IFeedback &feedback, const QString &caption, int steps) : FFeedback(feedback) {
    FFeedback.BeginProgress(caption, steps);
  }
  ~TProgressScope() { FFeedback.EndProgress(); }
  // One step done; ends the work here when the person asked to stop.
  void Step() {
    FFeedback.StepProgress();
    ThrowIfCanceled(FFeedback);
  }

private:
  IFeedback &FFeedback;
};

// Does nothing: for work that nobody watches.
class TSilentFeedback : public IFeedback {};
// One shared silent feedback, for callers that pass none.
IFeedback &Unwatched();
