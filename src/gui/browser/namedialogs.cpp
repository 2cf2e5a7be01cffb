#include "gui/browser/namedialogs.h"
#include "project/projects.h"
#include "sys/translate.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <algorithm>

void TranslateButtonBox(QDialogButtonBox *box) {
  if (QPushButton *ok = box->button(QDialogButtonBox::Ok)) ok->setText(Tr("OK"));
  if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel)) cancel->setText(Tr("Avbryt"));
}

QValidator::State TProjectNameValidator::validate(QString &input, int &) const {
  return std::any_of(input.begin(), input.end(), Projects::IsRefusedNameChar) ? Invalid : Acceptable;
}
