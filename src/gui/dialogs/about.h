#pragma once
// "Om": the program's version and the calculation modules it finds beside it.
#include <QDialog>
#include <memory>

namespace Ui {
class TfmAbout;
}

class TfmAbout : public QDialog {
  Q_OBJECT
public:
  explicit TfmAbout(QWidget *parent = nullptr);
  ~TfmAbout() override;
  // Shows the dialog modally.
  static void Execute(QWidget *parent);

protected:
  void changeEvent(QEvent *event) override;

private:
  void Fill();
  std::unique_ptr<Ui::TfmAbout> ui;
};
