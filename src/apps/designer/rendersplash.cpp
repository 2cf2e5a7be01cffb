// Build tool: the splash picture rendered from its SVG once, at build time, at the size the
// splash shows it, so that starting the program draws no SVG text; uncompressed, as
// inflating a PNG of it costs as much as drawing the SVG.
//   render_splash IN.svg OUT.bmp WIDTH HEIGHT
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: render_splash IN.svg OUT.bmp WIDTH HEIGHT\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform plugin wants a runtime folder; a build has none.
  QTemporaryDir runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QGuiApplication app(argc, argv);
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  const QSize size(std::atoi(argv[3]), std::atoi(argv[4]));
  if (!renderer.isValid() || size.isEmpty()) {
    std::fprintf(stderr, "render_splash: cannot render %s\n", argv[1]);
    return 1;
  }
  // As the program's own SVG pictures are drawn: on a transparent pixmap's raster image.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    renderer.render(&painter);
  }
  return image.save(QString::fromLocal8Bit(argv[2]), "BMP") ? 0 : 1;
}
