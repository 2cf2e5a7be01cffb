#include "calc/calcmodules.h"
#include "calc/calclibrary.h"
#include "sys/paths.h"

#include <QFileInfo>
#include <exception>

namespace {

// A text from a library: at most a line of printable characters, empty for none.
QString LibraryText(const char *text) {
  if (!text) return QString();
  QString s = QString::fromUtf8(text, qstrnlen(text, 512));
  for (QChar &c : s)
    if (!c.isPrint()) c = ' ';
  return s.trimmed();
}

} // namespace

std::vector<TCalcModuleInfo> CalcModuleVersions() {
  // The version entry each module offers: by name, or one text of its own.
  struct TModule {
    const char *Path;
    const char *OwnVersionEntry; // null: GetLibraryVersionString(name)
  };
  const TModule modules[] = {{"Calc/EbmPapst/libEbmPapstFan.so", nullptr},
                             {"Calc/ZiehlAbegg/libFANselect.so", nullptr},
                             {"Calc/Hoval/libCASER.so", nullptr},
                             {"Calc/RoenEst/libREcalc.so", nullptr}};
  std::vector<TCalcModuleInfo> list;
  for (const TModule &m : modules) {
    TCalcModuleInfo info;
    info.RelativePath = m.Path;
    TCalcLibrary library(m.Path);
    info.Installed = QFileInfo::exists(library.FileName());
    if (info.Installed) try {
        if (m.OwnVersionEntry) {
          info.FileDescription = LibraryText(library.Function<const char *(*)()>(m.OwnVersionEntry)());
        } else {
          auto get = library.Function<const char *(*)(const char *)>("GetLibraryVersionString");
          info.FileVersion = LibraryText(get("FileVersion"));
          info.ProductName = LibraryText(get("ProductName"));
          info.CompanyName = LibraryText(get("CompanyName"));
          info.FileDescription = LibraryText(get("FileDescription"));
        }
      } catch (const std::exception &) {
        // A module that cannot be bound is listed without its texts.
      }
    list.push_back(info);
  }
  return list;
}
