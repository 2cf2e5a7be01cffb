#include "gui/mainwindow/resultspanel.h"
#include "sys/translate.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

TResultsPanel::TResultsPanel(QWidget *parent) : QDockWidget(parent) {
  setObjectName("dockResults");
  // Hidden and shown again from the edit menu: the title bar holds no unnamed buttons.
  setFeatures(QDockWidget::DockWidgetMovable);
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  auto *scroll = new QScrollArea(this);
  scroll->setObjectName("scrResults");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The figures are never cut: the panel is as wide as its widest row, and scrolls only down.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *body = new QWidget(scroll);
  auto *column = new QVBoxLayout(body);
  FState = new QLabel(body);
  FState->setObjectName("lblResultsState");
  FState->setWordWrap(true);
  FState->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(FState);
  FGrid = new QGridLayout();
  FGrid->setHorizontalSpacing(8);
  FGrid->setVerticalSpacing(2);
  column->addLayout(FGrid);
  column->addStretch(1);
  scroll->setWidget(body);
  setWidget(scroll);
  Retranslate();
}

void TResultsPanel::Retranslate() {
  setWindowTitle(Tr("Resultat"));
  ApplyState();
}

QString TResultsPanel::StateText() const { return FState->text(); }

QString TResultsPanel::ValueText(const QString &key) const {
  for (size_t i = 0; i < FSummary.Figures.size() && i < FValues.size(); ++i)
    if (FSummary.Figures[i].Key == key) return FValues[i]->text();
  return QString();
}

void TResultsPanel::Show(const TResultsSummary &summary) {
  FSummary = summary;
  Build();
  ApplyState();
}

void TResultsPanel::ShowCalculating() {
  FSummary.State = TResultsSummary::Calculating;
  FSummary.Reason.clear();
  ApplyState();
}

// One row per figure: caption, then value and unit; the rows are made again only when the
// set of figures changed (a supply-only unit has fewer).
void TResultsPanel::Build() {
  bool same = FLabels.size() == FSummary.Figures.size();
  for (size_t i = 0; same && i < FLabels.size(); ++i)
    same = FLabels[i]->objectName() == "lblResultName_" + FSummary.Figures[i].Key;
  if (!same) {
    for (QLabel *l : FLabels) delete l;
    for (QLabel *l : FValues) delete l;
    FLabels.clear();
    FValues.clear();
    QWidget *body = FState->parentWidget();
    for (size_t i = 0; i < FSummary.Figures.size(); ++i) {
      auto *name = new QLabel(body);
      name->setObjectName("lblResultName_" + FSummary.Figures[i].Key);
      name->setWordWrap(true);
      auto *value = new QLabel(body);
      value->setObjectName("lblResult_" + FSummary.Figures[i].Key);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      value->setFocusPolicy(Qt::TabFocus);
      FGrid->addWidget(name, int(i), 0);
      FGrid->addWidget(value, int(i), 1);
      FLabels.push_back(name);
      FValues.push_back(value);
    }
    FGrid->setColumnStretch(0, 1);
  }
  for (size_t i = 0; i < FSummary.Figures.size(); ++i) {
    const TSummaryFigure &f = FSummary.Figures[i];
    FLabels[i]->setText(f.Label);
    FValues[i]->setText(f.Value.isEmpty() ? QStringLiteral("–") : f.Value + (f.Unit.isEmpty() ? QString() : " " + f.Unit));
    FValues[i]->setAccessibleName(f.AccessibleText());
    FLabels[i]->setBuddy(FValues[i]);
  }
  auto *scroll = static_cast<QScrollArea *>(widget());
  int widest = 0;
  for (QLabel *v : FValues) widest = std::max(widest, v->sizeHint().width());
  // Captions wrap at about twenty characters; values keep their line.
  const int captions = fontMetrics().averageCharWidth() * 20;
  const QMargins margins = FState->parentWidget()->layout()->contentsMargins();
  // A caption's longest word sets its least width.
  FState->parentWidget()->layout()->activate();
  const int least = std::max(FState->parentWidget()->minimumSizeHint().width(),
                             captions + FGrid->horizontalSpacing() + widest + margins.left() + margins.right());
  scroll->setMinimumWidth(least + scroll->verticalScrollBar()->sizeHint().width());
}

void TResultsPanel::ApplyState() {
  const bool current = FSummary.State == TResultsSummary::Current;
  QString state = SummaryStateText(FSummary.State);
  if (FSummary.State == TResultsSummary::NotCalculated && !FSummary.Reason.isEmpty())
    state += ": " + FSummary.Reason;
  FState->setText(state);
  FState->setVisible(!current);
  FState->setAccessibleName(state);
  // Results that are not current are greyed; the inputs (flows, size) stay as they are.
  for (size_t i = 0; i < FValues.size() && i < FSummary.Figures.size(); ++i)
    FValues[i]->setEnabled(current || !FSummary.Figures[i].IsResult);
}
