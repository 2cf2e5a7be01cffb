#pragma once
// "Byt namn" of a project: the new name, refused as the new-project dialog refuses it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QDialogButtonBox;

class TfmRenameProject : public QDialog {
  Q_OBJECT
public:
  TfmRenameProject(const QString &oldName, QWidget *parent = nullptr);
  QString NewName() const;
  void accept() override;

protected:
  void changeEvent(QEvent *event) override;

private:
  void Retranslate();
  QLabel *FLabel;
  QLineEdit *edNewName;
  QDialogButtonBox *FButtons;
};
