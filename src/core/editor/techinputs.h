#pragma once
// The technical-data inputs of a section that its other values switch off. The window disables
// and empties them, solvo-cli refuses them with the reason, and an input that is off never
// reaches the calculation with a value.
#include "data/datamgr.h"

#include <map>

class TAggregate;
class TAggregatePart;

// An input that is off: why (translated), and the value it holds meanwhile (none: 0 for a number,
// -1 for a list without a choice; a fixed value where the rule gives one).
struct TOffInput {
  QString Reason;
  double Value = 0;
};
// Field name → its state; fields not named are open.
using TOffInputs = std::map<QString, TOffInput>;
// Values that stand in for the stored ones (what a window's fields show before they are taken).
using TInputValues = std::map<QString, double>;

// From the values as they are: an electric heater has no liquid side; a supply-only unit's air
// enters the heater at the outdoor temperature; a manual inlet temperature only with that inlet
// type; of leaving air temperature and efficiency, and of return temperature and liquid flow,
// the first given holds; DX cooling has no liquid; a glycol content only with frost protection.
// `agg` and `part` may be null (the default values of no unit).
TOffInputs OffTechInputs(const TDataList &data, const TAggregatePart *part, const TAggregate *agg,
                         const TInputValues &shown = {});

// Gives every input that is off the value it holds meanwhile; true when a value changed.
bool ApplyTechInputRules(TDataList &data, const TAggregatePart *part, const TAggregate *agg);
