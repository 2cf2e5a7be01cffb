#pragma once
// The version data of the component makers' calculation libraries in Calc/, as the about box
// lists them. Each library answers GetLibraryVersionString(name) for the names of a file's
// version resource; a library that is missing or has no such entry shows its name only.
#include <QString>
#include <vector>

struct TModuleVersion {
  QString Module; // the file name
  bool Present = false;
  QString FileVersion, ProductName, CompanyName, FileDescription;
};

// The four libraries, fans (EbmPapst, ZiehlAbegg), rotary exchanger (Hoval), coils (RoenEst).
extern const char *const CalcModules[4];

// One library, by its path below the program folder.
TModuleVersion ReadModuleVersion(const QString &relativePath);
std::vector<TModuleVersion> CalcModuleVersions();
