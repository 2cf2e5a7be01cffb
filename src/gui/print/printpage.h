#pragma once
// The print tab of the main aggregate window: the price fields, the report choices, the
// destination, and the print action that prepares the chosen reports and runs them. The
// window lends it the aggregate and its calculation through a host.
#include "report/reportdata.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TPrintPage;
}
class QCheckBox;
class QRadioButton;
class TAggregate;
class TDesignSession;

// What the print action needs of the window.
struct TPrintHost {
  std::function<TDesignSession *()> Session;
  // True when the unit's results are not current.
  std::function<bool()> NeedsCalculation;
  // Builds the technical-data frames and calculates with the Ecodesign message; false when
  // it failed (the error has been shown).
  std::function<bool()> Calculate;
  // The accessories have been shown on their tab once (the material list reads them).
  std::function<void()> EnsureVariantsShown;
};

class TPrintPage : public QWidget {
  Q_OBJECT
public:
  explicit TPrintPage(QWidget *parent = nullptr);
  ~TPrintPage() override;
  void SetHost(TPrintHost host) { FHost = std::move(host); }

  // On entering the tab: the price fields show the aggregate's values, empty when 0.
  void AggregateToGui();
  // On leaving the tab and before printing: the price fields into the aggregate (0 for what
  // is no number). False, with the error shown and the field showing the aggregate's value
  // again, when a value is refused.
  bool GuiToAggregate();

  // The checked reports and the chosen destination.
  TReportTypes CheckedReports() const;
  TOutputMethod OutputMethod() const;
  // "Utskrift": asks for a calculation when needed, checks the price list, prepares the
  // chosen reports and runs them to the destination. Errors are shown; the picture files are
  // removed and the cursor restored in every case.
  void PrintReports();

protected:
  void changeEvent(QEvent *event) override;

private:
  TAggregate *HostAggregate() const;
  void ShowRememberedChoices();
  void RememberChoices() const;
  void UpdatePrintButton();
  void ApplyFeatures();
  std::vector<QCheckBox *> ReportBoxes() const;
  std::vector<QRadioButton *> OutputButtons() const;

  std::unique_ptr<Ui::TPrintPage> ui;
  TPrintHost FHost;
};
