#pragma once
// The fan choice of a calculation: the candidates of one air stream in its list, the other
// list disabled (for the extract fan it shows the supply fan already chosen).
#include "sys/feedback.h"

#include <QDialog>
#include <memory>
#include <vector>

class QTreeWidget;

namespace Ui {
class TfmSelectMotor;
}

class TfmSelectMotor : public QDialog {
  Q_OBJECT
public:
  explicit TfmSelectMotor(QWidget *parent = nullptr);
  ~TfmSelectMotor() override;
  // Fills the list of the stream (supply when `supply`) and selects `preselected` (the first row
  // when it is out of range); the other list is disabled and shows `supplyReference` when given.
  void SetCandidates(bool supply, const std::vector<TFanChoiceRow> &rows, int preselected,
                     const TFanChoiceRow *supplyReference);
  // The selected row of the enabled list, -1 when none.
  int SelectedRow() const;
  // Shows the dialog modally; the chosen row, or -1 when nothing is selected or it was cancelled
  // (then `canceled` is set).
  static int Choose(QWidget *parent, bool supply, const std::vector<TFanChoiceRow> &rows, int preselected,
                    const TFanChoiceRow *supplyReference, bool *canceled = nullptr);

protected:
  void changeEvent(QEvent *event) override;

private:
  void ListDoubleClicked(QTreeWidget *list);
  QTreeWidget *ActiveList() const;
  QTreeWidget *OtherList() const;
  std::unique_ptr<Ui::TfmSelectMotor> ui;
  bool FSupply = true;
};
