#include "gui/browser/browsericons.h"
#include "sys/paths.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QPixmap SvgPicture(const QString &file, const QSize &size) {
  if (!QFileInfo::exists(file) || size.isEmpty()) return QPixmap();
  QSvgRenderer renderer(file);
  if (!renderer.isValid()) return QPixmap();
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

QIcon BrowserIcon(const QString &name) {
  static QHash<QString, QIcon> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return *it;
  const QString file = Paths::ResourcesFolder() + "/Icons/" + name + ".svg";
  QIcon icon;
  // Drawn at the sizes lists use at 1x, 1.5x, 2x and 3x, so the picture stays sharp.
  for (int size : {16, 24, 32, 48}) {
    const QPixmap pixmap = SvgPicture(file, QSize(size, size));
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  cache.insert(name, icon);
  return icon;
}
