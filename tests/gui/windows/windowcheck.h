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
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QAction>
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

// The mnemonic letters used twice among the window's visible buttons, labels with buddies, tab
// titles and menu-bar titles (Alt+letter would then reach only the first), each with the
// captions that share it: "Alt+A: &Arkiv, &Anpassa".
inline QStringList DuplicateMnemonics(QWidget *window) {
  QMap<QString, QStringList> byKey;
  if (!window) return {};
  auto note = [&byKey](const QString &caption) {
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (!key.isEmpty()) byKey[key.toString()] << caption;
  };
  for (QWidget *w : window->findChildren<QWidget *>()) {
    if (!w->isVisibleTo(window) || w->window() != window) continue;
    if (auto *bar = qobject_cast<QMenuBar *>(w)) {
      for (QAction *a : bar->actions())
        if (a->isVisible()) note(a->text());
      continue;
    }
    if (auto *tabs = qobject_cast<QTabBar *>(w)) {
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) note(tabs->tabText(i));
      continue;
    }
    const QVariant text = w->property("text");
    if (!text.isValid() || text.userType() != QMetaType::QString) continue;
    note(text.toString());
  }
  QStringList dupes;
  for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
    if (it.value().size() > 1) dupes << it.key() + ": " + it.value().join(", ");
  return dupes;
}

// The mnemonics used twice among the items of each of the window's menus.
inline QStringList DuplicateMenuMnemonics(QWidget *window) {
  QStringList dupes;
  if (!window) return dupes;
  for (QMenu *menu : window->findChildren<QMenu *>()) {
    QMap<QString, QStringList> byKey;
    for (QAction *a : menu->actions()) {
      if (!a->isVisible() || a->isSeparator()) continue;
      const QKeySequence key = QKeySequence::mnemonic(a->text());
      if (!key.isEmpty()) byKey[key.toString()] << a->text();
    }
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
      if (it.value().size() > 1) dupes << menu->title() + " " + it.key() + ": " + it.value().join(", ");
  }
  return dupes;
}

} // namespace WindowCheck
