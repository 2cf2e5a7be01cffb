#pragma once
// "Om": the program's name and version, and the component makers' calculation libraries
// with their versions.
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

protected:
  void changeEvent(QEvent *event) override;

private:
  void Retranslate();
  void FillModules();
  std::unique_ptr<Ui::TfmAbout> ui;
};

// Shows the dialog modally; it is freed when it closes.
void ShowAbout(QWidget *parent);
