#pragma once
// What is done to all units of a project at once: the project calculation.
#include "sys/feedback.h"

#include <QString>
#include <functional>
#include <vector>

class TDesignSession;

// One unit's line in the project calculation and on the cover of the project's documents.
struct TProjectUnitLine {
  QString Name, Size, FlowSa, FlowEa, Sfpv, Eta, Verdict; // as printed
  double FlowSaValue = 0, FlowEaValue = 0, SfpvValue = 0;
  bool Complies = false;
  QString Error; // translated; empty when the unit was calculated
};

TProjectUnitLine ProjectUnitLine(TDesignSession &session);

// Every unit of the project recalculated and saved, one transaction each. A unit that fails
// gets its error in its line; the others go on. `onUnit` hears of each unit before its turn
// (from 1, of all); a stop asked for ends the work with ECanceled before the next unit, the
// units done so far staying saved.
std::vector<TProjectUnitLine> CalculateProject(const QString &project, IFeedback &feedback,
                                               const std::function<void(int, int, const QString &)> &onUnit = {});

// The names of the project's units, in the browser's order; EError when it has none.
QStringList ProjectUnitNames(const QString &project);
