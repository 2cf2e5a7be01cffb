#include "gui/browser/naggregatedialog.h"
#include "gui/browser/namedialogs.h"
#include "gui/dialogs/messagedialog.h"
#include "session/designsession.h"
#include "sys/errors.h"
#include "sys/translate.h"
#include "ui_naggregatedialog.h"

TfmNAggregate::TfmNAggregate(const QString &project, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmNAggregate>()), FProject(project) {
  ui->setupUi(this);
  setObjectName("fmNAggregate");
  TranslateButtonBox(ui->buttonBox);
  connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &TfmNAggregate::accept);
  connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &TfmNAggregate::reject);
}

TfmNAggregate::~TfmNAggregate() = default;

QString TfmNAggregate::AggregateName() const { return ui->NameEdit->text(); }

void TfmNAggregate::accept() {
  const QString name = AggregateName();
  if (name.isEmpty()) {
    ShowInformation(Tr("Du måste ange ett namn för det nya aggregatet"));
    ui->NameEdit->setFocus();
    return;
  }
  // The name is checked and the unit inserted with its defaults in one transaction, so that the
  // name cannot be taken between the check and the insert; a refused name keeps the dialog open.
  try {
    TDesignSession::Create(FProject, name, CompactSeries);
  } catch (const EError &e) {
    ShowInformation(e.Message());
    ui->NameEdit->setFocus();
    ui->NameEdit->selectAll();
    return;
  }
  FNewSerieID = CompactSeries;
  QDialog::accept();
}

void TfmNAggregate::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    TranslateButtonBox(ui->buttonBox);
  }
  QDialog::changeEvent(event);
}
