#pragma once
// solvo-cli agg compare: variants of one unit side by side, the table the comparison dialog shows.
#include <QTextStream>

class TCommandArgs;
class TDesignSession;

namespace CompareCommands {
// The variants are every combination of the --vary values (at most four); nothing is saved.
int Compare(TDesignSession &session, const TCommandArgs &args, QTextStream &out);
} // namespace CompareCommands
