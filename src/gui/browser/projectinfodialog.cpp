#include "gui/browser/projectinfodialog.h"
#include "gui/browser/namedialogs.h"
#include "sys/translate.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
QLineEdit *Edit(const char *name, const QString &text, int maxLength) {
  auto *edit = new QLineEdit(text);
  edit->setObjectName(name);
  edit->setMaxLength(maxLength); // the project file's column widths
  edit->setMinimumWidth(300);
  return edit;
}
} // namespace

TfmProjectInfo::TfmProjectInfo(const QString &project, const Projects::TProjectInfo &info, QWidget *parent)
    : QDialog(parent), FProject(project), FForm(new QFormLayout), edUser(Edit("edUser", info.User, 50)),
      edCustomer(Edit("edCustomer", info.Customer, 100)), edReference(Edit("edReference", info.Reference, 100)),
      edQuoteNumber(Edit("edQuoteNumber", info.QuoteNumber, 50)), edRevision(Edit("edRevision", info.Revision, 20)),
      FButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
  setObjectName("fmProjectInfo");
  for (QLineEdit *e : {edCustomer, edReference, edQuoteNumber, edRevision, edUser}) FForm->addRow(new QLabel, e);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(FForm);
  layout->addWidget(FButtons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  Retranslate();
  connect(FButtons, &QDialogButtonBox::accepted, this, &TfmProjectInfo::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &TfmProjectInfo::reject);
}

Projects::TProjectInfo TfmProjectInfo::Info() const {
  return {edUser->text(), edCustomer->text(), edReference->text(), edQuoteNumber->text(), edRevision->text()};
}

void TfmProjectInfo::Retranslate() {
  setWindowTitle(Format(Tr("Projektuppgifter för %s"), {FProject}));
  const QString labels[] = {Tr("Kund"), Tr("Referens"), Tr("Offertnummer"), Tr("Revision"), Tr("Handläggare")};
  for (int i = 0; i < 5; ++i) {
    auto *label = qobject_cast<QLabel *>(FForm->itemAt(i, QFormLayout::LabelRole)->widget());
    label->setText(labels[i] + ":");
    label->setBuddy(FForm->itemAt(i, QFormLayout::FieldRole)->widget());
  }
  TranslateButtonBox(FButtons);
}

void TfmProjectInfo::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QDialog::changeEvent(event);
}
