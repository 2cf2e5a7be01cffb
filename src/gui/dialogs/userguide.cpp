#include "gui/dialogs/userguide.h"
#include "gui/dialogs/messagedialog.h"
#include "sys/paths.h"
#include "sys/translate.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

void OpenUserGuide() {
  const QString guide = Paths::UserGuideFile();
  if (!QFileInfo(guide).isFile()) {
    ShowError(Format(Tr("Användarhandboken %s finns inte."), {QDir::toNativeSeparators(guide)}));
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
    ShowError(Format(Tr("Ingen webbläsare kunde öppna användarhandboken %s."), {QDir::toNativeSeparators(guide)}));
}

QShortcut *AddUserGuideShortcut(QWidget *window) {
  auto *shortcut = new QShortcut(QKeySequence::HelpContents, window);
  shortcut->setObjectName("scUserGuide");
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, window, [] { OpenUserGuide(); });
  return shortcut;
}
