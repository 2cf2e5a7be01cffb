#include "cli.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout), err(stderr);
  QStringList args = app.arguments();
  args.removeFirst();
  const int rc = TCli(out, err).Run(args);
  out.flush();
  err.flush();
  return rc;
}
