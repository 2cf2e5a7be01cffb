#pragma once
// The few figures a person designing a unit watches while changing it: flows and pressures,
// size, fan power and Ecodesign, heat recovery, temperatures, heater, fans, sound, weight and
// (with prices on) the net price. The window's results panel, the variant comparison and
// solvo-cli all read them from here, so every front end shows the same figures, formatted
// the same way.
#include "model/aggregate.h"

#include <vector>

struct TSummaryFigure {
  QString Key;   // stable name for machine-readable output ("sfpv")
  QString Label; // translated caption
  QString Value; // in the interface language's format; empty when the unit has no such figure
  QString Unit;
  double Number = 0;
  bool HasNumber = false;
  // Which way is better when variants are compared: +1 higher, -1 lower, 0 neither.
  int Better = 0;
  // Inputs (flows, pressures, size, weight) are always current; results only with the state.
  bool IsResult = false;
  // "SFPv 1,48 kW/(m³/s)": what a screen reader says.
  QString AccessibleText() const;
};

struct TResultsSummary {
  enum TState { Current, Calculating, NotCalculated };
  TState State = NotCalculated;
  QString Reason; // NotCalculated: why, translated (a refused input, a missing one)
  std::vector<TSummaryFigure> Figures;
  const TSummaryFigure *Find(const QString &key) const;
};

// The state's text as the panel shows it ("Beräknas…", "Inte beräknat").
QString SummaryStateText(TResultsSummary::TState state);

// The unit's figures. With `resultsCurrent` false only the inputs carry values: stale results
// are never shown as current.
TResultsSummary SummarizeResults(TAggregate &aggregate, bool resultsCurrent, const QString &reason = QString());
