#pragma once
// solvo-cli's evaluation commands: the yearly energy and the life-cycle cost of a calculated
// aggregate, their inputs (agg set energy.KEY=, lcc.KEY=), and the feature switches.
#include <QString>
#include <QTextStream>

class TAggregate;

namespace EnergyCommands {
// Switches features on for this run: a comma list of price, lcc, energy; raises EUsage on
// anything else.
void ApplyFeatures(const QString &list);
// One input of the energy or LCC data ("energy.MTEMP", "lcc.TGUT").
void SetInput(TAggregate &aggregate, const QString &key, const QString &value);
// A list never edited gets the panels' starting values (and, for LCC, the aggregate's own
// figures), as the tabs show them; an edited list stays as it is.
void FillLccFromAggregate(TAggregate &aggregate);
void FillEnergyDefaults(TAggregate &aggregate);
int Energy(int aggId, int seriesId, const QString &project, const QString &name, bool json, QTextStream &out);
int Lcc(int aggId, int seriesId, const QString &project, const QString &name, bool json, QTextStream &out);
} // namespace EnergyCommands
