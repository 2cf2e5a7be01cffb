#include "gui/dialogs/messagedialog.h"
#include "sys/config.h"
#include "sys/translate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

namespace {

TMessageDialogHook &Hook() {
  static TMessageDialogHook hook;
  return hook;
}

// The box answers Escape and its close box only through the button given as escape button;
// without one it ignores both (QMessageBox would otherwise guess one from the roles).
class TMessageBox : public QMessageBox {
public:
  QAbstractButton *CancelButton = nullptr;

protected:
  void keyPressEvent(QKeyEvent *e) override {
    if (e->matches(QKeySequence::Cancel)) {
      if (CancelButton) CancelButton->click();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent *e) override {
    if (!CancelButton) {
      e->ignore();
      return;
    }
    QMessageBox::closeEvent(e);
  }
};

} // namespace

int MessageDialogEscapeIndex(const QStringList &buttons) {
  if (buttons.size() == 1) return 0;
  const QString cancel = Tr("Avbryt");
  return int(buttons.indexOf(cancel));
}

void SetMessageDialogHook(TMessageDialogHook hook) { Hook() = std::move(hook); }

int MessageDialog(const QString &title, const QString &text, const QStringList &captions, int icon) {
  // A dialog always has a way out: without captions it offers "OK".
  const QStringList buttons = captions.isEmpty() ? QStringList{Tr("OK")} : captions;
  if (Hook()) return Hook()(title, text, buttons);
  TMessageBox box;
  box.setObjectName("MessageDialog");
  box.setWindowTitle(text.isEmpty() ? TConfig::GetApplicationName() : title);
  box.setText(text.isEmpty() ? title : text);
  box.setTextFormat(Qt::PlainText);
  const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Warning, QMessageBox::Critical,
                                     QMessageBox::Information, QMessageBox::Question};
  if (icon >= 1 && icon <= 4)
    box.setIcon(icons[icon]);
  else if (!qApp->windowIcon().isNull())
    box.setIconPixmap(qApp->windowIcon().pixmap(32, 32));

  // Buttons in caption order, all of one width: the widest caption decides.
  QList<QPushButton *> added;
  int width = box.fontMetrics().averageCharWidth() * 50 / 4; // 50 dialog units
  for (const QString &caption : buttons) {
    QPushButton *b = box.addButton(caption, QMessageBox::ActionRole);
    b->setObjectName(QStringLiteral("button%1").arg(added.size()));
    width = std::max(width, b->fontMetrics().horizontalAdvance(caption) + 8 +
                                2 * box.style()->pixelMetric(QStyle::PM_ButtonMargin));
    added << b;
  }
  for (QPushButton *b : added) b->setMinimumWidth(width);
  const qsizetype ok = buttons.indexOf(Tr("OK"));
  if (ok >= 0)
    box.setDefaultButton(added[ok]);
  else if (!added.isEmpty())
    box.setDefaultButton(added.first());
  const int escape = MessageDialogEscapeIndex(buttons);
  // Without a cancel button the dialog must be answered with a button.
  if (escape >= 0) {
    box.setEscapeButton(added[escape]);
    box.CancelButton = added[escape];
  }
  box.exec();
  const int pressed = int(added.indexOf(box.clickedButton()));
  return pressed >= 0 ? pressed : escape;
}

void ShowInformation(const QString &message) { MessageDialog(message, {Tr("OK")}, diInformation); }
void ShowError(const QString &message) { MessageDialog(message, {Tr("OK")}, diError); }
bool AskYesNo(const QString &question) { return MessageDialog(question, {Tr("Ja"), Tr("Nej")}, diQuestion) == 0; }
