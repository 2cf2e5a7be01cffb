#include "gui/dialogs/guifeedback.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/dialogs/progress.h"
#include "gui/dialogs/selectmotor.h"

TGuiFeedback::TGuiFeedback(QWidget *parent, TfmProgress *progressForm) : FParent(parent), FProgressForm(progressForm) {}

TGuiFeedback::~TGuiFeedback() = default;

void TGuiFeedback::SetProgressForm(TfmProgress *progressForm) { FProgressForm = progressForm; }

void TGuiFeedback::SetStatus(const QString &text) {
  if (FProgressForm) FProgressForm->SetStatusText(text);
}

void TGuiFeedback::Information(const QString &text) { ShowInformation(text); }

void TGuiFeedback::BeginProgress(const QString &caption, int steps) {
  FProgress.push_back(ShowProgress(caption, steps));
}

void TGuiFeedback::StepProgress() {
  if (!FProgress.empty()) FProgress.back()->Tick();
}

void TGuiFeedback::EndProgress() {
  if (!FProgress.empty()) FProgress.pop_back();
}

int TGuiFeedback::ChooseFan(bool supply, const std::vector<TFanChoiceRow> &rows, int preselected,
                            const TFanChoiceRow *supplyReference) {
  // The calculation's form is application-modal; the choice must be answerable above it.
  QWidget *parent =
      FProgressForm && FProgressForm->isVisible() ? static_cast<QWidget *>(FProgressForm) : FParent.data();
  bool canceled = false;
  const int chosen = TfmSelectMotor::Choose(parent, supply, rows, preselected, supplyReference, &canceled);
  if (canceled) FCanceled = true;
  return chosen;
}

bool TGuiFeedback::Confirm(const QString &question) { return AskYesNo(question); }

bool TGuiFeedback::IsCanceled() const {
  if (FCanceled) return true;
  if (FProgressForm && FProgressForm->IsCanceled()) return true;
  for (const auto &p : FProgress)
    if (p->IsCanceled()) return true;
  return false;
}
