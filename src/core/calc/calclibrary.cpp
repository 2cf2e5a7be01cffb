#include "calc/calclibrary.h"
#include "calc/calcerrors.h"
#include "sys/debuglog.h"
#include "sys/paths.h"
#include "sys/translate.h"

#include <QFileInfo>
#include <dlfcn.h>

std::recursive_mutex &CalcLibraryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

TCalcLibrary::~TCalcLibrary() {
  if (FHandle) dlclose(FHandle);
}

QString TCalcLibrary::FileName() const { return Paths::LibraryFolder() + "/" + FRelativePath; }

QString TCalcLibrary::Folder() const { return QFileInfo(FileName()).absolutePath(); }

void *TCalcLibrary::Entry(const char *name) {
  if (FHandle && FLoadedFile != FileName()) {
    dlclose(FHandle);
    FHandle = nullptr;
  }
  if (!FHandle) {
    FLoadedFile = FileName();
    FHandle = dlopen(FLoadedFile.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
      Debug().Log(QString::fromUtf8(dlerror()), llError);
      throw EDelayedError(Format("Could not load %s.", {FileName()}));
    }
  }
  void *entry = dlsym(FHandle, name);
  if (!entry) throw EDelayedError(Format("Could not load %s from %s.", {QString(name), FileName()}));
  return entry;
}
