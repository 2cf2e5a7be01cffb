#include "gui/browser/projectrenamedialog.h"
#include "gui/browser/namedialogs.h"
#include "gui/dialogs/messagedialog.h"
#include "project/projects.h"
#include "sys/translate.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmRenameProject::TfmRenameProject(const QString &oldName, QWidget *parent)
    : QDialog(parent), FLabel(new QLabel), edNewName(new QLineEdit(oldName)),
      FButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
  setObjectName("fmRenameProject");
  edNewName->setObjectName("edNewName");
  edNewName->setMaxLength(Projects::MaxNameLength);
  edNewName->setValidator(new TProjectNameValidator(edNewName));
  edNewName->setMinimumWidth(260);
  edNewName->selectAll();
  FLabel->setBuddy(edNewName);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FLabel);
  layout->addWidget(edNewName);
  layout->addWidget(FButtons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  Retranslate();
  connect(FButtons, &QDialogButtonBox::accepted, this, &TfmRenameProject::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &TfmRenameProject::reject);
}

QString TfmRenameProject::NewName() const { return edNewName->text(); }

void TfmRenameProject::Retranslate() {
  setWindowTitle(Tr("Byt namn"));
  FLabel->setText(Tr("Ange nytt namn för projektet"));
  TranslateButtonBox(FButtons);
}

void TfmRenameProject::accept() {
  // An empty or refused name is not taken; the dialog says why and stays open.
  const QString refused = Projects::ValidateProjectName(NewName());
  if (!refused.isEmpty()) {
    ShowInformation(refused);
    edNewName->setFocus();
    return;
  }
  QDialog::accept();
}

void TfmRenameProject::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QDialog::changeEvent(event);
}
