#pragma once
// solvo-cli's translation catalogue command (catalogue export [--out FILE]).
#include <QStringList>
#include <QTextStream>

class TCommandArgs;

namespace CatalogueCommands {
// "catalogue export"; returns the exit status.
int Run(const TCommandArgs &args, QTextStream &out);
} // namespace CatalogueCommands
