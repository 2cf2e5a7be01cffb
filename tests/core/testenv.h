#pragma once
// Every test process runs against the real program folder (databases, catalogues) with its
// own throw-away home folder (projects, log) and settings file.
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TAggregate;
class TDesignSession;

namespace TestEnv {
QString HomeFolder();
QString ProgramFolder();
// A fresh project file copied from the template; returns its name. Connects it.
QString NewProject(const QString &name);
// Removes every stored setting.
void ClearSettings();
// A fresh project holding one calculable compact unit "LB 01" (0.5 m³/s and 200 Pa both ways),
// saved, and a session reopened on it.
std::unique_ptr<TDesignSession> NewCalculableUnit(const QString &project);
// Builds a database file from an SQL script of tests/data.
QString DatabaseFromScript(const QString &script, const QString &fileName);

// Values a stored unit may hold although the window offers no choice of them (a file of an older
// program): set on the model as loading such a file would, with the rules that follow them.
void HoldControlEquipment(TAggregate &a, int styr);
void HoldFilterClasses(TAggregate &a, int supply, int extract = 0); // 0: the extract class stays
} // namespace TestEnv
