#pragma once
// The results of a calculation as the program shows them: one section per component in
// air-flow order (the supply path, then the extract path), the unit's own values, the
// Ecodesign check, and the verdict last. Each value carries its label, unit and decimals
// from the data definitions, in the interface language. Front ends lay the rows out.
#include "model/aggregate.h"

#include <vector>

struct TResultRow {
  QString Label;
  QString Value; // formatted with the definition's decimals and the interface's separator
  QString Unit;
};

struct TResultSection {
  QString Title;
  std::vector<TResultRow> Rows;
};

struct TCalculationResults {
  std::vector<TResultSection> Sections;
  QString Verdict;
};

// One value as shown: its definition's decimals (none: as stored).
TResultRow ResultRow(const TDataField &field);
// The writeable values that hold a result; the Ecodesign check must have run.
TCalculationResults CalculationResults(TAggregate &aggregate, const QString &verdict);
