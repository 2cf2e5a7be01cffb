#pragma once
// What the browser's small dialogs share: the OK and Cancel captions, and the refusal of
// characters a project name may not hold as they are typed.
#include <QValidator>

class QDialogButtonBox;

// Captions "OK" and "Avbryt" of a dialog's standard buttons, in the interface language.
void TranslateButtonBox(QDialogButtonBox *box);

class TProjectNameValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &input, int &pos) const override;
};
