#pragma once
// The damper dialog: holds the damper frame while a person chooses the dampers; "Stäng"
// (also Enter and Escape) closes it.
#include <QDialog>
#include <memory>

namespace Ui {
class TfmSelectSpjall;
}
class TfrAccSpj;

class TfmSelectSpjall : public QDialog {
  Q_OBJECT
public:
  explicit TfmSelectSpjall(QWidget *parent);
  ~TfmSelectSpjall() override;

  // Puts the frame into the dialog; ReleaseFrame gives it back to `owner`, hidden.
  void HoldFrame(TfrAccSpj *frame);
  void ReleaseFrame(TfrAccSpj *frame, QWidget *owner);

protected:
  void changeEvent(QEvent *event) override;

private:
  void TranslateButtons();
  std::unique_ptr<Ui::TfmSelectSpjall> ui;
};
