#include "gui/browser/newprojectdialog.h"
#include "gui/browser/namedialogs.h"
#include "gui/dialogs/messagedialog.h"
#include "project/projects.h"
#include "ui_newprojectdialog.h"

TfmNewProject::TfmNewProject(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfmNewProject>()) {
  ui->setupUi(this);
  setObjectName("fmNewProject");
  // Characters that no file name may hold are refused as they are typed.
  ui->edAggregateName->setValidator(new TProjectNameValidator(ui->edAggregateName));
  ui->edUser->setValidator(new TProjectNameValidator(ui->edUser));
  TranslateButtonBox(ui->buttonBox);
  connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &TfmNewProject::accept);
  connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &TfmNewProject::reject);
}

TfmNewProject::~TfmNewProject() = default;

QString TfmNewProject::ProjectName() const { return ui->edAggregateName->text(); }
QString TfmNewProject::UserName() const { return ui->edUser->text(); }

void TfmNewProject::accept() {
  // The core's rules for names: empty, too long, a leading dot, blanks at the ends.
  const QString refused = Projects::ValidateProjectName(ProjectName());
  if (!refused.isEmpty()) {
    ShowInformation(refused);
    ui->edAggregateName->setFocus();
    return;
  }
  QDialog::accept();
}

void TfmNewProject::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    TranslateButtonBox(ui->buttonBox);
  }
  QDialog::changeEvent(event);
}
