#pragma once
// Accessibility check of a window, as a screen reader sees it: walks the window's
// accessible tree and lists what a user without a mouse or without sight would miss.
//   - every input, button, list, table and tab has a name (its own text, its label as buddy,
//     or an accessible name);
//   - every button has a mnemonic (an "&" in its caption), so it is reachable with Alt;
//     a dialog's OK and Cancel in its button box answer Enter and Escape and need none.
// Hidden controls are skipped; the cells of item views are data, not controls, and are not
// walked. Usage: EXPECT_EQ(WindowCheck::Problems(window), QStringList());
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace WindowCheck {

struct TOptions {
  // Object names of buttons that need no mnemonic (e.g. a dialog's OK that Enter presses).
  QStringList NoMnemonic;
};

inline QString Describe(QAccessibleInterface *iface) {
  QObject *o = iface->object();
  QString what = o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("?");
  if (o && !o->objectName().isEmpty()) what += " '" + o->objectName() + "'";
  return what;
}

inline bool NeedsName(QAccessible::Role role) {
  switch (role) {
  case QAccessible::EditableText:
  case QAccessible::ComboBox:
  case QAccessible::SpinBox:
  case QAccessible::List:
  case QAccessible::Table:
  case QAccessible::Tree:
  case QAccessible::PushButton:
  case QAccessible::ButtonMenu:
  case QAccessible::ButtonDropDown:
  case QAccessible::CheckBox:
  case QAccessible::RadioButton:
  case QAccessible::Slider:
  case QAccessible::PageTab: return true;
  default: return false;
  }
}

inline bool IsButton(QAccessible::Role role) {
  return role == QAccessible::PushButton || role == QAccessible::ButtonMenu || role == QAccessible::ButtonDropDown ||
         role == QAccessible::CheckBox || role == QAccessible::RadioButton;
}

inline bool IsItemView(QAccessible::Role role) {
  return role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree;
}

// OK and Cancel of a dialog's button box: Enter and Escape press them. The icon buttons of
// a line edit (its clear button) act on the field, which the keyboard edits directly.
inline bool AnswersEnterOrEscape(QObject *o) {
  auto *button = qobject_cast<QAbstractButton *>(o);
  if (button && qobject_cast<QLineEdit *>(button->parentWidget())) return true;
  auto *box = button ? qobject_cast<QDialogButtonBox *>(button->parentWidget()) : nullptr;
  if (!box) return false;
  const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
  return role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::RejectRole;
}

inline void Walk(QAccessibleInterface *iface, const TOptions &options, QStringList &problems, int depth) {
  if (!iface || !iface->isValid() || depth > 64) return; // bounded: a window is no deeper
  if (iface->state().invisible) return;
  const QAccessible::Role role = iface->role();
  if (NeedsName(role) && iface->text(QAccessible::Name).trimmed().isEmpty())
    problems << Describe(iface) + ": no accessible name";
  if (IsButton(role)) {
    QObject *o = iface->object();
    const bool exempt = o && (options.NoMnemonic.contains(o->objectName()) || AnswersEnterOrEscape(o));
    // The caption's "&" letter; the accessible accelerator of a default button is Enter,
    // which is no mnemonic, so it counts only for buttons without a caption property.
    const QString name = iface->text(QAccessible::Name);
    const QVariant caption = o ? o->property("text") : QVariant();
    const bool hasMnemonic = caption.isValid() ? !QKeySequence::mnemonic(caption.toString()).isEmpty()
                                               : !iface->text(QAccessible::Accelerator).isEmpty();
    if (!exempt && !hasMnemonic) problems << Describe(iface) + " \"" + name + "\": no mnemonic";
  }
  if (IsItemView(role)) return;
  const int count = iface->childCount();
  for (int i = 0; i < count && i < 10000; ++i) Walk(iface->child(i), options, problems, depth + 1);
}

// What the window lacks; empty when it passes.
inline QStringList Problems(QWidget *window, const TOptions &options = {}) {
  QStringList problems;
  if (!window) return {QStringLiteral("no window")};
  Walk(QAccessible::queryAccessibleInterface(window), options, problems, 0);
  return problems;
}

// The mnemonic letters used twice among the window's visible buttons and labels with buddies
// (Alt+letter would then reach only the first).
inline QStringList DuplicateMnemonics(QWidget *window) {
  QStringList seen, dupes;
  if (!window) return dupes;
  for (QWidget *w : window->findChildren<QWidget *>()) {
    if (!w->isVisibleTo(window) || w->window() != window) continue;
    const QVariant text = w->property("text");
    if (!text.isValid() || text.userType() != QMetaType::QString) continue;
    const QKeySequence key = QKeySequence::mnemonic(text.toString());
    if (key.isEmpty()) continue;
    const QString k = key.toString();
    if (seen.contains(k)) {
      if (!dupes.contains(k)) dupes << k;
    } else {
      seen << k;
    }
  }
  return dupes;
}

} // namespace WindowCheck
