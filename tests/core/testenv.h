#pragma once
// Every test process runs against the real program folder (databases, catalogues) with its
// own throw-away home folder (projects, log) and settings file.
#include <QString>
#include <QTemporaryDir>

namespace TestEnv {
QString HomeFolder();
QString ProgramFolder();
// A fresh project file copied from the template; returns its name. Connects it.
QString NewProject(const QString &name);
// Removes every stored setting.
void ClearSettings();
// Builds a database file from an SQL script of tests/data.
QString DatabaseFromScript(const QString &script, const QString &fileName);
} // namespace TestEnv
