#pragma once
// Where the program's files lie. The program folder holds Data/, Calc/, Resources/ and
// locale/ beside the executables; the home folder holds Data/User/ and the log file. The home
// folder is the program folder unless SOLVO_HOME (or solvo-cli's --home) names another one.
#include <QString>

namespace Paths {
QString ProgramFolder(); // no trailing slash
void SetProgramFolder(const QString &folder);
QString HomeFolder();
void SetHomeFolder(const QString &folder);
QString ExecutableName();  // base name of the running executable
QString SysDataFile();     // <program>/Data/SysData.fdb
QString ProjectFolder();   // <home>/Data/User/ (trailing slash)
QString LogFile();         // <home>/<executable>.log
QString LocaleFolder();    // <program>/locale
QString CalcFolder();      // <program>/Calc
QString ResourcesFolder(); // <program>/Resources
} // namespace Paths
