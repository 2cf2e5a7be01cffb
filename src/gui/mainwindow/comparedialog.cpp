/*
 * The comparison object holds the variants, and the table is only a picture of it: a change goes
 * to FComparison first, and Fill then reads rows, titles and states back and builds the cells
 * anew. A column's number is the variant's index, and each cell carries its row's key, so the
 * delegate needs no row numbers. A value picked in a list comes back through a queued call to
 * ChangeChoice. FSession is held by reference and must outlive the dialog. Choosing passes the
 * current column's state to FTake.
 */
#include "gui/mainwindow/comparedialog.h"
#include "comparisonreport.h"
#include "reportpainter.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/reports/reportpreview.h"
#include "sys/errors.h"
#include "sys/systemerror.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace {

constexpr int KeyRole = Qt::UserRole + 1;

// The list of a choice cell: the values the variant offers, the current one shown.
class TChoiceDelegate : public QStyledItemDelegate {
public:
  // The dialog is also the delegate's parent and frees it, so FDialog stays valid for as long as
  // the delegate is in use.
  explicit TChoiceDelegate(TfmCompare *dialog) : QStyledItemDelegate(dialog), FDialog(dialog) {}
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    const QString key = index.data(KeyRole).toString();
    auto *combo = new QComboBox(parent);
    combo->setObjectName("cbVariantChoice");
    combo->setAccessibleName(VariantKeyLabel(key) + ", " + FDialog->Comparison().Title(index.column()));
    // A size is known by its name, which is shown as it is. The other choices have translated
    // names and are known by their number as text, so Id 3 is stored as "3". setEditorData looks
    // up the variant's value in this data, so both must use the same form.
    const bool size = key == "size";
    for (const TChoice &c : FDialog->Comparison().Offered(index.column(), key))
      combo->addItem(size ? c.Name : Tr(c.Name), size ? c.Name : QString::number(c.Id));
    return combo;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *combo = static_cast<QComboBox *>(editor);
    // findData gives -1 when the variant's value is not among those offered; the list then opens
    // with nothing selected.
    combo->setCurrentIndex(
        combo->findData(FDialog->Comparison().Value(index.column(), index.data(KeyRole).toString())));
  }
  // Nothing is written to the model, since the cell texts come from Fill. Variant, key and value
  // are copied into the queued call because the editor and the index may be gone when it runs.
  // With the dialog as its context, the call is dropped if the dialog is destroyed first.
  void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override {
    const QString value = static_cast<QComboBox *>(editor)->currentData().toString();
    const int variant = index.column();
    const QString key = index.data(KeyRole).toString();
    // After the list has closed: the change fills the table anew.
    QMetaObject::invokeMethod(
        FDialog, [dialog = FDialog, variant, key, value] { dialog->ChangeChoice(variant, key, value); },
        Qt::QueuedConnection);
  }

private:
  TfmCompare *FDialog;
};

} // namespace

TfmCompare::TfmCompare(TDesignSession &session, TTakeVariant take, QWidget *parent)
    : QDialog(parent), FSession(session), FTake(std::move(take)),
      FComparison(std::make_unique<TVariantComparison>(session)) {
  setObjectName("fmCompare");
  // The variants must exist before Retranslate below, which ends in Fill and reads them. An EError
  // from either call leaves the constructor, so no dialog comes about.
  FComparison->Add();
  FComparison->Add();
  auto *column = new QVBoxLayout(this);
  FTable = new QTableWidget(this);
  FTable->setObjectName("tblCompare");
  FTable->setItemDelegate(new TChoiceDelegate(this));
  FTable->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                          QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the table for the buttons; the arrow keys move between cells.
  FTable->setTabKeyNavigation(false);
  FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  FTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  column->addWidget(FTable, 1);
  FStates = new QLabel(this);
  FStates->setObjectName("lblVariantStates");
  FStates->setWordWrap(true);
  column->addWidget(FStates);
  FLegend = new QLabel(this);
  FLegend->setObjectName("lblLegend");
  FLegend->setWordWrap(true);
  column->addWidget(FLegend);
  auto *buttons = new QHBoxLayout;
  FAdd = new QPushButton(this);
  FAdd->setObjectName("btnAddVariant");
  FRemove = new QPushButton(this);
  FRemove->setObjectName("btnRemoveVariant");
  FChoose = new QPushButton(this);
  FChoose->setObjectName("btnChoose");
  FPrint = new QPushButton(this);
  FPrint->setObjectName("btnPrint");
  FClose = new QPushButton(this);
  FClose->setObjectName("btnClose");
  for (QPushButton *b : {FAdd, FRemove}) buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton *b : {FChoose, FPrint, FClose}) buttons->addWidget(b);
  column->addLayout(buttons);
  // With auto-default on, Enter pressed in the table could trigger a button.
  for (QPushButton *b : {FAdd, FRemove, FChoose, FPrint, FClose}) b->setAutoDefault(false);
  connect(FAdd, &QPushButton::clicked, this, &TfmCompare::AddVariant);
  connect(FRemove, &QPushButton::clicked, this, &TfmCompare::RemoveVariant);
  connect(FChoose, &QPushButton::clicked, this, &TfmCompare::ChooseVariant);
  connect(FPrint, &QPushButton::clicked, this, &TfmCompare::PrintComparison);
  connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
  // Comes after the widgets are made, as it sets their texts, and before RowOf, which searches the
  // rows Fill has stored. The cell made current is in column 1, the copy, and not in the unit's
  // own column 0.
  Retranslate();
  FTable->setCurrentCell(RowOf("size"), 1);
  FTable->setFocus();
  resize(900, 640);
}

TfmCompare::~TfmCompare() = default;

void TfmCompare::Retranslate() {
  setWindowTitle(Tr("Jämför varianter"));
  FTable->setAccessibleName(Tr("Jämförelse av varianter"));
  FTable->setAccessibleDescription(Tr("Välj storlek, värmeväxlare, värmare eller filterklass i de översta raderna med F2."));
  FAdd->setText(Tr("&Lägg till variant"));
  FRemove->setText(Tr("&Ta bort variant"));
  FChoose->setText(Tr("&Välj"));
  FChoose->setToolTip(Tr("Gör den markerade varianten till aggregatet"));
  FPrint->setText(Tr("Skriv &ut"));
  FClose->setText(Tr("&Stäng"));
  Fill();
}

void TfmCompare::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    // Comes before Retranslate, whose Fill takes labels, titles and legend from the comparison.
    FComparison->Refresh();
    Retranslate();
  }
  QDialog::changeEvent(event);
}

// Searches FRows as the last Fill left it. The table's rows are made in the same order, so one
// index serves both.
int TfmCompare::RowOf(const QString &key) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].Key == key) return int(i);
  return -1;
}

// One column per variant; the choice rows first, as header cells; the best values bold with
// the star, so that they do not stand out by colour alone.
void TfmCompare::Fill() {
  // Clearing the table loses the current cell, so its place is noted here and set again at the
  // end, cut down to the new size: with column 2 current and two variants left, min(2, 1) gives
  // column 1. On the first call there is no current cell, and the constructor sets one afterwards.
  const int row = FTable->currentRow(), col = FTable->currentColumn();
  FRows = FComparison->Rows();
  const int n = FComparison->Count();
  FTable->clear();
  FTable->setColumnCount(n);
  FTable->setRowCount(int(FRows.size()));
  QStringList titles, labels;
  for (int i = 0; i < n; ++i) titles << FComparison->Title(i);
  for (const TComparisonRow &r : FRows) labels << r.Label;
  FTable->setHorizontalHeaderLabels(titles);
  FTable->setVerticalHeaderLabels(labels);
  QStringList states;
  for (int r = 0; r < int(FRows.size()); ++r) {
    const TComparisonRow &cmp = FRows[r];
    // The header item exists because setVerticalHeaderLabels has made it; before that call it
    // would be null. Zero means that the row has no better direction and gets no hint.
    if (cmp.Better != 0)
      FTable->verticalHeaderItem(r)->setToolTip(cmp.Better < 0 ? Tr("Lägre är bättre") : Tr("Högre är bättre"));
    for (int i = 0; i < n; ++i) {
      // An empty text becomes a dash, and the unit still follows it when the row has one. A text
      // of 12 with the unit kW reads "12 kW", with the mark after a further space when it is among
      // the best.
      const QString text = cmp.Texts[i].isEmpty() ? QStringLiteral("–") : cmp.Texts[i];
      auto *item = new QTableWidgetItem(text + (cmp.Unit.isEmpty() ? QString() : " " + cmp.Unit) +
                                        (cmp.Best[i] ? " " + BestMark : QString()));
      item->setData(KeyRole, cmp.Key);
      item->setData(Qt::AccessibleTextRole, cmp.AccessibleText(i));
      item->setTextAlignment(cmp.IsChoice ? int(Qt::AlignCenter) : int(Qt::AlignRight | Qt::AlignVCenter));
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (cmp.IsChoice) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        item->setBackground(palette().alternateBase());
        // Without the editable flag none of the table's edit triggers opens a list, so this test
        // decides which cells can be changed.
        if (FComparison->Changeable(i, cmp.Key)) {
          flags |= Qt::ItemIsEditable;
          item->setToolTip(Tr("F2 öppnar listan"));
        }
      } else if (cmp.Best[i]) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      item->setFlags(flags);
      FTable->setItem(r, i, item);
    }
  }
  // A variant whose results are current gets no line. When no lines come about, the label is
  // hidden and takes no room.
  for (int i = 0; i < n; ++i) {
    const TResultsSummary &s = FComparison->Summary(i);
    if (s.State != TResultsSummary::Current)
      states << FComparison->Title(i) + ": " + SummaryStateText(s.State) + (s.Reason.isEmpty() ? QString() : ": " + s.Reason);
  }
  FStates->setText(states.join('\n'));
  FStates->setVisible(!states.isEmpty());
  FLegend->setText(FComparison->Legend());
  FAdd->setEnabled(n < TVariantComparison::MaxVariants);
  FRemove->setEnabled(n > 1);
  if (row >= 0 && col >= 0) FTable->setCurrentCell(std::min(row, FTable->rowCount() - 1), std::min(col, n - 1));
}

// Fill runs after a refusal too, so that the cell shows the value the comparison holds and not the
// one picked.
void TfmCompare::ChangeChoice(int variant, const QString &key, const QString &value) {
  try {
    FComparison->Change(variant, key, value);
  } catch (const EError &e) {
    ShowError(e.Message());
  }
  Fill();
  FTable->setFocus();
}

void TfmCompare::AddVariant() {
  try {
    FComparison->Add();
  } catch (const EError &e) {
    ShowError(e.Message());
  }
  Fill();
  // The count is read after Add, so the column exists whether or not a variant was added. Without
  // a "size" row the first row is taken.
  FTable->setCurrentCell(std::max(0, RowOf("size")), FComparison->Count() - 1);
  FTable->setFocus();
}

void TfmCompare::RemoveVariant() {
  const int col = FTable->currentColumn();
  // The same limit as the button's, kept here as well because the method is public: one variant
  // always remains.
  if (FComparison->Count() <= 1 || col < 0) return;
  FComparison->Remove(col);
  Fill();
  FTable->setFocus();
}

void TfmCompare::ChooseVariant() {
  // With no current cell the first variant is taken. When FTake throws, the dialog stays open for
  // another choice; accept is reached only after the hand-over.
  const int col = std::max(0, FTable->currentColumn());
  try {
    FTake(FComparison->State(col));
  } catch (const EError &e) {
    ShowError(e.Message());
    return;
  }
  accept();
}

TReportDocument TfmCompare::Document() const {
  return BuildComparisonDocument(*FComparison, FSession.ProjectName(), FSession.UnitName());
}

void TfmCompare::PrintComparison() {
  try {
    const TReportDocument doc = Document();
    // The X's are replaced by a unique name. The file is deleted when this object goes out of
    // scope, so the path holds only until ShowPreview has returned.
    QTemporaryFile file(GetTempFolder() + "SolvoCompare_XXXXXX.pdf");
    if (!file.open()) throw EError(CannotWriteFile(file.fileName(), file.errorString()));
    // Opening was needed only to create the file; it is closed so that the PDF writer can open it
    // by its name.
    file.close();
    WriteReportPdf(doc, file.fileName());
    TGuiReportFront(this).ShowPreview(file.fileName(), doc);
  } catch (const EError &e) {
    ShowError(e.Message());
  }
}
