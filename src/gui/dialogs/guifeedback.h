#pragma once
// How long work reaches the person at the windows: the status line of the calculation's
// progress form, progress windows, messages, questions and the fan choice; "Avbryt" in any
// of its displays asks the work to stop.
#include "sys/feedback.h"

#include <QPointer>
#include <memory>
#include <vector>

class IProgressDialog;
class QWidget;
class TfmProgress;

// One per run of work: a cancelled fan choice stays cancelled for the rest of the run.
class TGuiFeedback : public IFeedback {
public:
  // `parent` owns the dialogs; `progressForm` (not owned, may be null) shows the status texts.
  explicit TGuiFeedback(QWidget *parent = nullptr, TfmProgress *progressForm = nullptr);
  ~TGuiFeedback() override;
  void SetProgressForm(TfmProgress *progressForm);

  void SetStatus(const QString &text) override;
  void Information(const QString &text) override;
  void BeginProgress(const QString &caption, int steps) override;
  void StepProgress() override;
  void EndProgress() override;
  int ChooseFan(bool supply, const std::vector<TFanChoiceRow> &rows, int preselected,
                const TFanChoiceRow *supplyReference) override;
  bool Confirm(const QString &question) override;
  bool IsCanceled() const override;

private:
  QPointer<QWidget> FParent;
  QPointer<TfmProgress> FProgressForm;
  std::vector<std::shared_ptr<IProgressDialog>> FProgress;
  bool FCanceled = false; // the fan choice was cancelled
};
