#include "gui/dialogs/selectmotor.h"
#include "sys/translate.h"
#include "ui_selectmotor.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

namespace {

void AddRow(QTreeWidget *list, const TFanChoiceRow &row) {
  auto *item = new QTreeWidgetItem(list, {row.RequiredPower, row.MotorPower, row.Speed, row.MaxSpeed, row.Reserve});
  for (int c = 1; c < 5; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

void PrepareList(QTreeWidget *list) {
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int c = 1; c < 5; ++c) list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

} // namespace

TfmSelectMotor::TfmSelectMotor(QWidget *parent) : QDialog(parent), ui(new Ui::TfmSelectMotor) {
  ui->setupUi(this);
  PrepareList(ui->lsvSupplyAir);
  PrepareList(ui->lsvExhaustAir);
  connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->lsvSupplyAir, &QTreeWidget::itemDoubleClicked, this, [this] { ListDoubleClicked(ui->lsvSupplyAir); });
  connect(ui->lsvExhaustAir, &QTreeWidget::itemDoubleClicked, this, [this] { ListDoubleClicked(ui->lsvExhaustAir); });
}

TfmSelectMotor::~TfmSelectMotor() = default;

QTreeWidget *TfmSelectMotor::ActiveList() const { return FSupply ? ui->lsvSupplyAir : ui->lsvExhaustAir; }
QTreeWidget *TfmSelectMotor::OtherList() const { return FSupply ? ui->lsvExhaustAir : ui->lsvSupplyAir; }

void TfmSelectMotor::SetCandidates(bool supply, const std::vector<TFanChoiceRow> &rows, int preselected,
                                   const TFanChoiceRow *supplyReference) {
  FSupply = supply;
  QTreeWidget *active = ActiveList();
  QTreeWidget *other = OtherList();
  active->clear();
  other->clear();
  for (const TFanChoiceRow &row : rows) AddRow(active, row);
  if (!supply && supplyReference) AddRow(other, *supplyReference);
  active->setEnabled(true);
  other->setEnabled(false);
  // Wide enough for every column, so nothing is cut.
  for (QTreeWidget *list : {active, other}) {
    for (int c = 0; c < list->columnCount(); ++c) list->resizeColumnToContents(c);
    list->setMinimumWidth(list->header()->length() + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
  }
  if (preselected < 0 || preselected >= int(rows.size())) preselected = rows.empty() ? -1 : 0;
  if (preselected >= 0) {
    QTreeWidgetItem *item = active->topLevelItem(preselected);
    active->setCurrentItem(item);
    item->setSelected(true);
    active->scrollToItem(item);
  }
  active->setFocus();
}

int TfmSelectMotor::SelectedRow() const {
  const QList<QTreeWidgetItem *> selected = ActiveList()->selectedItems();
  return selected.isEmpty() ? -1 : ActiveList()->indexOfTopLevelItem(selected.first());
}

// A double-click confirms when the choice is complete: the other list, when enabled, has a
// selected row too, and a disabled one has none.
void TfmSelectMotor::ListDoubleClicked(QTreeWidget *list) {
  if (list->selectedItems().isEmpty()) return;
  QTreeWidget *other = list == ui->lsvSupplyAir ? ui->lsvExhaustAir : ui->lsvSupplyAir;
  const bool otherSelected = !other->selectedItems().isEmpty();
  if (other->isEnabled() ? otherSelected : !otherSelected) accept();
}

int TfmSelectMotor::Choose(QWidget *parent, bool supply, const std::vector<TFanChoiceRow> &rows, int preselected,
                           const TFanChoiceRow *supplyReference, bool *canceled) {
  TfmSelectMotor dialog(parent);
  dialog.setWindowTitle(Tr("Välj fläkt"));
  dialog.SetCandidates(supply, rows, preselected, supplyReference);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (canceled) *canceled = !accepted;
  if (!accepted) return -1;
  return dialog.SelectedRow();
}

void TfmSelectMotor::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    const QString title = windowTitle();
    ui->retranslateUi(this);
    setWindowTitle(title);
  }
  QDialog::changeEvent(event);
}
