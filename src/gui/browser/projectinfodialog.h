#pragma once
// "Projektuppgifter": what the documents' cover names besides the project (the engineer, the
// customer and reference, the quote's number and revision).
#include "project/projects.h"

#include <QDialog>

class QDialogButtonBox;
class QFormLayout;
class QLineEdit;

class TfmProjectInfo : public QDialog {
  Q_OBJECT
public:
  TfmProjectInfo(const QString &project, const Projects::TProjectInfo &info, QWidget *parent = nullptr);
  Projects::TProjectInfo Info() const;

protected:
  void changeEvent(QEvent *event) override;

private:
  void Retranslate();
  QString FProject;
  QFormLayout *FForm;
  QLineEdit *edUser, *edCustomer, *edReference, *edQuoteNumber, *edRevision;
  QDialogButtonBox *FButtons;
};
