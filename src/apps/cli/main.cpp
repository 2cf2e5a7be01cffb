#include "cli.h"
#ifdef SOLVO_WITH_CHARTS
#include "chartwriter.h"
#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[]) {
  // The drawing is painted with QtGui and the charts with Qt Charts (graphics view, hence a
  // QApplication); solvo-cli never opens a window and needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform plugin wants a runtime folder; without a session, one of our own, quietly.
  // A fixed name in the shared temporary folder could be made first by another user, so it is
  // a new folder under a random name that only we may enter (mkdtemp: mode 0700), removed at
  // exit.
  std::unique_ptr<QTemporaryDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/solvo-runtime-XXXXXX");
    if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
  }
#ifdef SOLVO_WITH_CHARTS
  QApplication app(argc, argv);
  RegisterChartWriter();
#else
  QGuiApplication app(argc, argv);
#endif
  QTextStream out(stdout), err(stderr);
  QStringList args = app.arguments();
  args.removeFirst();
  const int rc = TCli(out, err).Run(args);
  out.flush();
  err.flush();
  return rc;
}
