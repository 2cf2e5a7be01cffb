#pragma once
// "Förvalsvärden": the user's default values of new data rows (design data, heater, cooler,
// LCC and energy inputs), the external pressures of new units and the unit in which flows
// are shown. Opened from the main aggregate window while a project is open: the column lists
// come from its database.
#include "data/defaultvalues.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfmSettings;
}
class QLineEdit;
class QPlainTextEdit;
class QLabel;
class QPushButton;
class TfrTechDataDim;
class TfrTechDataLK;
class TfrTechDataLV;

class TfmSettings : public QDialog {
  Q_OBJECT
public:
  // Reads the defaults; raises EError when they cannot be read.
  explicit TfmSettings(QWidget *parent = nullptr);
  ~TfmSettings() override;

  // Shows the dialog modally; true when OK stored the values. An error reading the
  // defaults is shown and nothing opens.
  static bool Execute(QWidget *parent);

  // "OK": stores everything; on an error it is shown and the dialog stays open.
  void accept() override;

protected:
  void changeEvent(QEvent *event) override;

private:
  void Bind();
  void ShowValues();
  void TakeValues();
  // The tab "Företag": the company every document's header names.
  void AddCompanyTab();
  void TranslateCompanyTab();
  void ChooseLogo();

  std::unique_ptr<Ui::TfmSettings> ui;
  std::unique_ptr<TDefaultValues> FDefaults;
  TfrTechDataDim *frDim = nullptr;
  TfrTechDataLK *frLK = nullptr;
  TfrTechDataLV *frLV = nullptr;
  QWidget *tsCompany = nullptr;
  QLineEdit *edCompanyName = nullptr, *edCompanyPhone = nullptr, *edCompanyEmail = nullptr, *edCompanyWeb = nullptr,
            *edCompanyLogo = nullptr;
  QPlainTextEdit *edCompanyAddress = nullptr;
  QPushButton *btnCompanyLogo = nullptr;
  QList<QLabel *> FCompanyLabels;
};
