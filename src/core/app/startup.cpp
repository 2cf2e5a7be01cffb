#include "app/startup.h"
#include "data/datamgr.h"
#include "data/datamodule.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/language.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "project/projects.h"

#include <QDir>

TSwitches ParseSwitches(const QStringList &arguments) {
  TSwitches s;
  for (const QString &arg : arguments) {
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) continue;
    const QString name = arg.mid(1);
    if (name.compare("debug", Qt::CaseInsensitive) == 0) s.Debug = true;
    if (name.compare("clearprices", Qt::CaseInsensitive) == 0) s.ClearPrices = true;
  }
  return s;
}

void InitializeModules(bool debugMode) {
  // A fresh install gets the factory defaults, so that a new unit has design conditions.
  Config().SeedFactoryDefaults(Paths::ProgramFolder() + "/Data/Defaults.ini");
  Debug().SetIsDebugMode(debugMode);
  // Floating-point exceptions stay masked (the default here): 1/0 gives inf, 0/0 nan.
}

void StartCore(const QString &languageCode) {
  SelectStartupLanguage(languageCode);
  OpenDataModule();
}

void OpenDataModule() {
  // What a killed run of either program left: half-built projects, private and runtime folders.
  RemoveLeftovers(QDir::tempPath(), TempFolderPrefix);
  RemoveLeftovers(QDir::tempPath(), RuntimeFolderPrefix);
  RemoveLeftovers(Paths::ProjectFolder(), Projects::BuildFilePrefix);
  CreateDataModule();
}

void ShutdownCore() {
  DestroyDataManager();
  DestroyDataModule();
}
