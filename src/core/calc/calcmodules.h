#pragma once
// The component makers' calculation modules as the about dialog lists them: each module's
// file and, when it is installed, the version texts it reports about itself.
#include <QString>
#include <vector>

struct TCalcModuleInfo {
  QString RelativePath; // below the program folder
  bool Installed = false;
  QString FileVersion, ProductName, CompanyName, FileDescription;
};

// EBM-Papst, Ziehl-Abegg, Hoval, ROEN EST, in this order.
std::vector<TCalcModuleInfo> CalcModuleVersions();
