#pragma once
// solvo-cli's price-list commands (prices import|clear|lookup|valid) and the material
// specification of an aggregate (agg matspec).
#include <QStringList>
#include <QTextStream>

class TDesignSession;
class TCommandArgs;

namespace PriceCommands {
// "prices ..." with the words after "prices"; returns the exit status.
int Run(const QString &verb, const TCommandArgs &args, QTextStream &out, QTextStream &err);
// The rows of rep_mat as the material specification (with prices: the cost calculation).
int MatSpec(TDesignSession &session, bool prices, bool json,
            QTextStream &out);
} // namespace PriceCommands
