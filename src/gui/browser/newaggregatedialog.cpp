#include "gui/browser/newaggregatedialog.h"
#include "gui/browser/namedialogs.h"
#include "gui/dialogs/messagedialog.h"
#include "project/projects.h"
#include "sys/errors.h"
#include "sys/translate.h"
#include "ui_newaggregatedialog.h"

TfmNewAggregate::TfmNewAggregate(const TAggregateRec &aggregate, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmNewAggregate>()), FAggregate(aggregate) {
  ui->setupUi(this);
  setObjectName("fmNewAggregate");
  ui->edAggregateName->setText(aggregate.AGG_NAME);
  ui->edAggregateDesc->setText(aggregate.AGG_DESC);
  try {
    for (const Projects::TSerie &s : Projects::ListSeries()) ui->dblAggType->addItem(s.Name, s.Id);
  } catch (const EError &e) {
    ShowError(e.Message());
  }
  ui->dblAggType->setCurrentIndex(ui->dblAggType->findData(aggregate.AGG_SERIE_ID));
  Retranslate();
  connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &TfmNewAggregate::accept);
  connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &TfmNewAggregate::reject);
}

TfmNewAggregate::~TfmNewAggregate() = default;

QString TfmNewAggregate::AggregateName() const { return ui->edAggregateName->text(); }
QString TfmNewAggregate::AggregateDesc() const { return ui->edAggregateDesc->text(); }

void TfmNewAggregate::Retranslate() {
  setWindowTitle(Tr("Byt namn"));
  TranslateButtonBox(ui->buttonBox);
}

void TfmNewAggregate::accept() {
  if (AggregateName().isEmpty()) {
    ShowInformation(Tr("Aggregatnamn måste ha ett värde."));
    ui->edAggregateName->setFocus();
    return;
  }
  if (ui->dblAggType->currentIndex() < 0) {
    ShowInformation(Tr("Aggregatserie måste ha ett värde."));
    return;
  }
  // The core refuses a name another aggregate of the project has; the dialog then stays.
  try {
    Projects::RenameAggregate(FAggregate.AGG_ID, AggregateName(), AggregateDesc());
  } catch (const EError &e) {
    ShowInformation(e.Message());
    ui->edAggregateName->setFocus();
    ui->edAggregateName->selectAll();
    return;
  }
  QDialog::accept();
}

void TfmNewAggregate::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    Retranslate();
  }
  QDialog::changeEvent(event);
}
