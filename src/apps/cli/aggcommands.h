#pragma once
// The aggregate commands of solvo-cli that work on the model: new, set, show.
#include <QStringList>
#include <QTextStream>

namespace AggCommands {
// Initialises, generates and saves a new aggregate as the main window does.
void InitializeNew(int aggId, int seriesId, const QString &project, const QString &name);
// Applies KEY=VALUE choices in order, regenerates and saves; raises EError on bad input
// before anything is saved.
void Set(int aggId, int seriesId, const QString &project, const QString &name, const QStringList &assignments);
// Calculates as the "Beräkna" button does, saves, and prints every result.
// fanSa/fanEa choose the row of the fan choice (from 1; 0 takes the pre-selected row).
void Calc(int aggId, int seriesId, const QString &project, const QString &name, bool json, bool debug, int fanSa,
          int fanEa, QTextStream &out, QTextStream &err);
void Show(int aggId, int seriesId, const QString &project, const QString &name, bool json, QTextStream &out);
} // namespace AggCommands
