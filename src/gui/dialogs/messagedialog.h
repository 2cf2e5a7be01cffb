#pragma once
// The program's message dialog: a title, a text, the icon and buttons given by their captions.
#include <QString>
#include <QStringList>
#include <functional>

enum TDialogIcon { diApplication = 0, diWarning = 1, diError = 2, diInformation = 3, diQuestion = 4 };

// Returns the index of the pressed button. A button captioned with the translated "Avbryt"
// answers Escape and the close box; a single button always does; otherwise only a button answers.
int MessageDialog(const QString &title, const QString &text, const QStringList &buttons, int icon);
// The message alone, under the application's title.
inline int MessageDialog(const QString &message, const QStringList &buttons, int icon) {
  return MessageDialog(message, QString(), buttons, icon);
}
// An information with one "OK" button.
void ShowInformation(const QString &message);
// An error as the program shows every error it does not handle itself.
void ShowError(const QString &message);
// A yes/no question; true for yes.
bool AskYesNo(const QString &question);

// The index of the button that Escape and the close box answer, or -1 when only a button may.
int MessageDialogEscapeIndex(const QStringList &buttons);

// Unattended runs (tests) answer the dialogs themselves: while a hook is set, MessageDialog
// shows nothing and returns what the hook returns for (title, text, buttons).
using TMessageDialogHook = std::function<int(const QString &, const QString &, const QStringList &)>;
void SetMessageDialogHook(TMessageDialogHook hook);
