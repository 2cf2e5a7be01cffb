#include "gui/dialogs/messagedialog.h"
#include "sys/config.h"
#include "sys/translate.h"

#include <QMessageBox>
#include <QPushButton>

int MessageDialog(const QString &title, const QString &text, const QStringList &buttons, int icon) {
  QMessageBox box;
  box.setWindowTitle(text.isEmpty() ? TConfig::GetApplicationName() : title);
  box.setText(text.isEmpty() ? title : text);
  const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Warning, QMessageBox::Critical,
                                     QMessageBox::Information, QMessageBox::Question};
  box.setIcon(icon >= 0 && icon <= 4 ? icons[icon] : QMessageBox::NoIcon);
  QList<QAbstractButton *> added;
  for (const QString &caption : buttons) added << box.addButton(caption, QMessageBox::ActionRole);
  box.exec();
  return int(added.indexOf(box.clickedButton()));
}

void ShowInformation(const QString &message) { MessageDialog(message, {Tr("OK")}, diInformation); }
void ShowError(const QString &message) { MessageDialog(message, {Tr("OK")}, diError); }
bool AskYesNo(const QString &question) { return MessageDialog(question, {Tr("Ja"), Tr("Nej")}, diQuestion) == 0; }
