#pragma once
// A throw-away home and settings folder for one benchmark run, with the core started on the
// real program folder of the build.
#include "sys/paths.h"
#include "app/startup.h"

#include <QTemporaryDir>

struct TBenchEnvironment {
  QTemporaryDir Home;
  TBenchEnvironment() {
    qputenv("XDG_CONFIG_HOME", (Home.path() + "/config").toUtf8());
    Paths::SetProgramFolder(SOLVO_PROGRAM_DIR);
    Paths::SetHomeFolder(Home.path());
    InitializeModules(false);
    StartCore("sv");
  }
  ~TBenchEnvironment() { ShutdownCore(); }
};
