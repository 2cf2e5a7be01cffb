#include "gui/filemanager.h"

#include <QDBusInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

bool ShowItemInFileManager(const QString &absolutePath) {
  QDBusInterface fileManager("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                             "org.freedesktop.FileManager1");
  if (!fileManager.isValid()) return false;
  const QDBusMessage reply =
      fileManager.call("ShowItems", QStringList{QUrl::fromLocalFile(absolutePath).toString()}, QString());
  return reply.type() != QDBusMessage::ErrorMessage;
}
