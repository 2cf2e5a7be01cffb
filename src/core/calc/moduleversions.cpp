#include "calc/moduleversions.h"
#include "sys/paths.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <dlfcn.h>

const char *const CalcModules[4] = {"Calc/EbmPapst/libEbmPapstFan.so", "Calc/ZiehlAbegg/libFANselect.so",
                                    "Calc/Hoval/libCASER.so", "Calc/RoenEst/libREcalc.so"};

namespace {

constexpr size_t MaxVersionText = 256;

// A text from a library: at most MaxVersionText bytes, one line, printable.
QString LibraryText(const char *text) {
  if (!text) return QString();
  QString s = QString::fromUtf8(text, qsizetype(strnlen(text, MaxVersionText)));
  for (QChar &c : s)
    if (!c.isPrint()) c = ' ';
  return s.trimmed();
}

} // namespace

TModuleVersion ReadModuleVersion(const QString &relativePath) {
  TModuleVersion v;
  const QString file = Paths::ProgramFolder() + "/" + relativePath;
  v.Module = QFileInfo(relativePath).fileName();
  if (!QFileInfo(file).isFile()) return v;
  v.Present = true;
  void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return v;
  using TVersionString = const char *(*)(const char *);
  if (auto entry = reinterpret_cast<TVersionString>(dlsym(handle, "GetLibraryVersionString"))) {
    v.FileVersion = LibraryText(entry("FileVersion"));
    v.ProductName = LibraryText(entry("ProductName"));
    v.CompanyName = LibraryText(entry("CompanyName"));
    v.FileDescription = LibraryText(entry("FileDescription"));
  }
  dlclose(handle);
  return v;
}

std::vector<TModuleVersion> CalcModuleVersions() {
  std::vector<TModuleVersion> list;
  for (const char *module : CalcModules) list.push_back(ReadModuleVersion(QString::fromLatin1(module)));
  return list;
}
