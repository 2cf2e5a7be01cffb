#pragma once
// solvo-cli's translation catalogue command (catalogue export [--out FILE]).
#include <QStringList>
#include <QTextStream>

namespace CatalogueCommands {
// "catalogue ..." with the words after "catalogue"; returns the exit status.
int Run(QStringList &args, QTextStream &out);
} // namespace CatalogueCommands
