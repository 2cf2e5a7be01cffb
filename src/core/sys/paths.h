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
// portable layout below it. The product data is always read from the installed system
// database; a price-list import writes the user's prices into a small database of their own
// ($XDG_DATA_HOME/solvo-designer/Prices.fdb), read together with it.
#include <QString>

namespace Paths {
QString ProgramFolder(); // no trailing slash
void SetProgramFolder(const QString &folder);
bool IsInstalled();
QString HomeFolder();
void SetHomeFolder(const QString &folder);
QString ExecutableName();    // base name of the running executable
QString SysDataFile();       // <program>/Data/SysData.fdb, the product data
QString SharedSysDataFile(); // the same
// Where an installed program keeps the user's own price list, apart from the product data
// (which a newer package replaces); empty when portable (the price list is then written in
// the system database beside the program).
QString UserPricesFile();
// The whole copy of the system database that older versions made on the first price import;
// only read once, to carry its prices over.
QString OldUserSysDataFile();
QString ProjectFolder();     // <home>/Data/User/ or $XDG_DATA_HOME/solvo-designer/User/ (trailing slash)
QString LogFile();           // <home>/<executable>.log or $XDG_STATE_HOME/solvo-designer/<executable>.log
QString LocaleFolder();      // <program>/locale
QString LibraryFolder();     // the folder that holds Calc/: the program folder, or <prefix>/lib/solvo-designer
QString CalcFolder();        // <library folder>/Calc
QString ResourcesFolder();   // <program>/Resources
QString GuideFolder();       // <program>/Guide: the user guide as HTML and the sample price list
// The user guide in the interface language (Swedish, else English: the guide has no other).
QString UserGuideFile();
// The sample price list shipped with the guide.
QString SamplePriceListFile();
} // namespace Paths
