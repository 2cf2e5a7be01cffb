#pragma once
// "Jämför varianter": up to four variants of the open unit side by side in a named table. The
// choice rows at its head are edited from the keyboard (F2 or typing opens the list); a changed
// choice calculates that variant again. "Välj" hands the chosen variant to the window, which
// makes it the unit as one undoable step; "Skriv ut" shows the comparison as a printed page.
#include "session/variantcomparison.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;
struct TReportDocument;

class TfmCompare : public QDialog {
  Q_OBJECT
public:
  using TTakeVariant = std::function<void(const TUnitStatePtr &)>;
  // Opens with the unit as it is and one copy of it. EError when no copy can be made (a unit
  // that is read only).
  TfmCompare(TDesignSession &session, TTakeVariant take, QWidget *parent = nullptr);
  ~TfmCompare() override;

  QTableWidget *Table() const { return FTable; }
  TVariantComparison &Comparison() { return *FComparison; }
  // The table's row of a key ("size", "sfpv"), or -1.
  int RowOf(const QString &key) const;
  // What the list of a choice cell does when it closes: the variant changed and calculated
  // again; a refusal is shown and the variant stays.
  void ChangeChoice(int variant, const QString &key, const QString &value);
  // The comparison as its printed page.
  TReportDocument Document() const;

  void AddVariant();
  void RemoveVariant();
  void ChooseVariant();
  void PrintComparison();

protected:
  void changeEvent(QEvent *event) override;

private:
  void Retranslate();
  void Fill();

  TDesignSession &FSession;
  TTakeVariant FTake;
  std::unique_ptr<TVariantComparison> FComparison;
  std::vector<TComparisonRow> FRows;
  QTableWidget *FTable = nullptr;
  QLabel *FLegend = nullptr, *FStates = nullptr;
  QPushButton *FAdd = nullptr, *FRemove = nullptr, *FChoose = nullptr, *FPrint = nullptr, *FClose = nullptr;
};
