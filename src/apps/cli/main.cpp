#include "cli.h"
#include "cliargs.h"
#include "painting.h"
#include "sys/sysfunc.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <dlfcn.h>
#include <memory>

namespace {
// Whether a command line asks for something that paints (drawings, pictures, reports, charts).
// The rest needs no font, platform plugin or graphics library: a core application starts it.
bool CommandPaints(int argc, char *argv[]) {
  QStringList words;
  for (int i = 1; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
  TGlobalArgs global;
  try {
    global = ParseGlobalArgs(words);
  } catch (const EUsage &) {
    return false; // only the usage message
  }
  if (global.Help || global.Version || global.Man || global.Rest.isEmpty()) return false;
  const QString command = global.Rest.first();
  if (command == "prices" || command == "catalogue") return false;
  const QString verb = global.Rest.value(1);
  if (command == "project") return verb == "calc" || verb == "report" || verb == "ifc";
  if (command == "agg")
    return !(verb == "new" || verb == "list" || verb == "show" || verb == "set" || verb == "copy" ||
             verb == "rename" || verb == "delete");
  return false; // an unknown command: only its usage message
}

int Run(QCoreApplication &app) {
  QTextStream out(stdout), err(stderr);
  QStringList args = app.arguments();
  args.removeFirst();
  const int rc = TCli(out, err).Run(args);
  out.flush();
  err.flush();
  return rc;
}
} // namespace

int main(int argc, char *argv[]) {
  if (!CommandPaints(argc, argv)) {
    QCoreApplication app(argc, argv);
    return Run(app);
  }
  // solvo-cli never opens a window and needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform plugin wants a runtime folder; without a session, one of our own, quietly.
  // A fixed name in the shared temporary folder could be made first by another user, so it is
  // a new folder under a random name that only we may enter (mkdtemp: mode 0700), removed at
  // exit.
  std::unique_ptr<QTemporaryDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime = std::make_unique<QTemporaryDir>(LeftoverTemplate(QDir::tempPath() + "/" + RuntimeFolderPrefix));
    if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
  }
  // Loaded for good: its code runs until the program ends.
  const QString module = PaintingModuleFile();
  void *handle = dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_LOCAL);
  const auto paintingMain = handle ? reinterpret_cast<TPaintingMain>(dlsym(handle, PaintingMainName)) : nullptr;
  if (!paintingMain) {
    std::fprintf(stderr, "solvo-cli: could not load %s: %s\n", QFile::encodeName(module).constData(), dlerror());
    return ecUserError;
  }
  return paintingMain(argc, argv, PaintingCommandsToFill(), Run);
}
