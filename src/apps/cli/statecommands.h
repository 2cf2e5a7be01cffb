#pragma once
// solvo-cli's air-state commands: the state points of a unit at winter and summer design with
// its classes (agg states), and the h-x chart of them (agg hx). A unit without results is
// calculated first, as for the documents; nothing is saved.
#include <QStringList>
#include <QTextStream>

class TDesignSession;
class TCommandArgs;

namespace StateCommands {
// `args` after the project and aggregate names: [--json] for states, --out FILE.svg for hx.
int States(TDesignSession &session, const TCommandArgs &args, QTextStream &out);
int HxChart(TDesignSession &session, const TCommandArgs &args, QTextStream &out);
} // namespace StateCommands
