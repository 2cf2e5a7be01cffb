#pragma once
// The results beside the inputs: a dock the person can hide, reachable from every tab, with
// the core's results summary. Stale figures are never shown as current: greyed under
// "Beräknas…" while a calculation runs, empty under "Inte beräknat" and its reason when none can.
#include "report/resultssummary.h"

#include <QDockWidget>

class QGridLayout;
class QLabel;

class TResultsPanel : public QDockWidget {
  Q_OBJECT
public:
  explicit TResultsPanel(QWidget *parent = nullptr);

  void Show(const TResultsSummary &summary);
  // A calculation has started: the figures shown so far are greyed until it ends.
  void ShowCalculating();
  void Retranslate();

  // For tests and the comparison: what the panel shows now.
  const TResultsSummary &Shown() const { return FSummary; }
  QString StateText() const;
  QString ValueText(const QString &key) const;

private:
  void Build();
  void ApplyState();

  TResultsSummary FSummary;
  QLabel *FState = nullptr;
  QGridLayout *FGrid = nullptr;
  std::vector<QLabel *> FLabels, FValues;
};
