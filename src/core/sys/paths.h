#pragma once
// Where the program's files lie, in one of two modes decided at start-up.
//
// Portable (the build folder, the tests, a copied folder): the program folder beside the
// executables holds Data/, Calc/, Resources/ and locale/; the home folder holds Data/User/
// and the log file, and is the program folder unless SOLVO_HOME (or --home) names another.
//
// Installed (no Data/ beside the executables, <prefix>/share/solvo-designer/Data instead): the
// program folder is <prefix>/share/solvo-designer and read-only, the calculation libraries lie
// in <prefix>/lib/solvo-designer/Calc, the projects in $XDG_DATA_HOME/solvo-designer/User and
// the log in $XDG_STATE_HOME/solvo-designer/. A home named by SOLVO_HOME or --home keeps the
// portable layout below it. A price-list import writes a user copy of the system database
// ($XDG_DATA_HOME/solvo-designer/SysData.fdb), which is read from then on.
#include <QString>

namespace Paths {
QString ProgramFolder(); // no trailing slash
void SetProgramFolder(const QString &folder);
bool IsInstalled();
QString HomeFolder();
void SetHomeFolder(const QString &folder);
QString ExecutableName();    // base name of the running executable
QString SysDataFile();       // the user copy when there is one, else <program>/Data/SysData.fdb
QString SharedSysDataFile(); // <program>/Data/SysData.fdb
QString UserSysDataFile();   // where an installed program keeps its writable copy; empty when portable
QString ProjectFolder();     // <home>/Data/User/ or $XDG_DATA_HOME/solvo-designer/User/ (trailing slash)
QString LogFile();           // <home>/<executable>.log or $XDG_STATE_HOME/solvo-designer/<executable>.log
QString LocaleFolder();      // <program>/locale
QString LibraryFolder();     // the folder that holds Calc/: the program folder, or <prefix>/lib/solvo-designer
QString CalcFolder();        // <library folder>/Calc
QString ResourcesFolder();   // <program>/Resources
} // namespace Paths
