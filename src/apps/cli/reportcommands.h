#pragma once
// The document commands of solvo-cli: one aggregate's reports, and whole projects
// (every aggregate recalculated, every aggregate's documents in one PDF).
#include <QStringList>
#include <QTextStream>

class TDesignSession;
class TCommandArgs;

namespace ReportCommands {
// `agg report PROJECT NAME --reports LIST --format pdf|rtf|txt --out FILE`, after the aggregate was found.
int AggReport(TDesignSession &session, const TCommandArgs &args, QTextStream &out, QTextStream &err);
// `project calc PROJECT [--json]`: returns 1 when any aggregate failed (the rest are done).
int ProjectCalc(const QString &project, const TCommandArgs &args, QTextStream &out, QTextStream &err);
// `project report PROJECT --reports LIST --out FILE.pdf`.
int ProjectReport(const QString &project, const TCommandArgs &args, QTextStream &out, QTextStream &err);
} // namespace ReportCommands
