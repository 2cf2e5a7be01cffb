#include "gui/browser/browsericons.h"
#include "sys/paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace {
// An icon drawn from its picture at the size and in the mode it is shown, the first time it
// is shown: the picture is read once, and a start draws only what it shows.
class TSvgIconEngine : public QIconEngine {
public:
  explicit TSvgIconEngine(std::shared_ptr<QSvgRenderer> renderer)
      : FRenderer(std::move(renderer)), FDrawn(std::make_shared<QHash<QString, QPixmap>>()) {}
  QIconEngine *clone() const override { return new TSvgIconEngine(*this); }
  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap picture = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
    picture.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), picture);
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    if (size.isEmpty()) return QPixmap();
    const QString key = QString("%1x%2 %3").arg(size.width()).arg(size.height()).arg(int(mode));
    auto it = FDrawn->constFind(key);
    if (it != FDrawn->constEnd()) return *it;
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    {
      QPainter painter(&picture);
      FRenderer->render(&painter);
    }
    // The other modes as the style makes them from the normal picture, as for any icon.
    if (mode != QIcon::Normal)
      if (const QStyle *style = QApplication::style()) {
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        const QPixmap made = style->generatedIconPixmap(mode, picture, &option);
        if (!made.isNull()) picture = made;
      }
    FDrawn->insert(key, picture);
    return picture;
  }
  // The sizes lists use at 1x, 1.5x, 2x and 3x (a window manager takes the icon at these).
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
  }
  QString key() const override { return QStringLiteral("TSvgIconEngine"); }
  bool isNull() override { return false; }

private:
  std::shared_ptr<QSvgRenderer> FRenderer;
  std::shared_ptr<QHash<QString, QPixmap>> FDrawn;
};
} // namespace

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
  if (QFileInfo::exists(file)) {
    auto renderer = std::make_shared<QSvgRenderer>(file);
    if (renderer->isValid()) icon = QIcon(new TSvgIconEngine(std::move(renderer)));
  }
  cache.insert(name, icon);
  return icon;
}
