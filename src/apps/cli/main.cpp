#include "chartwriter.h"
#include "cli.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[]) {
  // The drawing is painted with QtGui and the charts with Qt Charts (graphics view, hence a
  // QApplication); solvo-cli never opens a window and needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform plugin wants a runtime folder; without a session, one of our own, quietly.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString runtime = QDir::tempPath() + QString("/solvo-runtime-%1").arg(getuid());
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
  }
  QApplication app(argc, argv);
  RegisterChartWriter();
  QTextStream out(stdout), err(stderr);
  QStringList args = app.arguments();
  args.removeFirst();
  const int rc = TCli(out, err).Run(args);
  out.flush();
  err.flush();
  return rc;
}
