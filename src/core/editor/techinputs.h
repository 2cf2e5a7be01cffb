#pragma once
// The technical-data inputs of a section that its other values switch off. The window disables
// and empties them, solvo-cli refuses them with the reason, and an input that is off never
// reaches the calculation with a value.
#include "data/datamgr.h"

#include <map>

class TAggregate;
class TAggregatePart;

// Field name → the translated reason why it is off now; fields not named are open.
using TOffInputs = std::map<QString, QString>;
// Values that stand in for the stored ones (what a window's fields show before they are taken).
using TInputValues = std::map<QString, double>;

// From the values as they are: an electric heater has no liquid side; a supply-only unit's air
// enters the heater at the outdoor temperature; a manual inlet temperature only with that inlet
// type; of leaving air temperature and efficiency, and of return temperature and liquid flow,
// the first given holds; DX cooling has no liquid; a glycol content only with frost protection.
// `agg` and `part` may be null (the default values of no unit).
TOffInputs OffTechInputs(const TDataList &data, const TAggregatePart *part, const TAggregate *agg,
                         const TInputValues &shown = {});

// Puts the values the rules fix (the inlet type of a supply-only unit) and empties (0) every
// input that is off; true when a value changed.
bool ApplyTechInputRules(TDataList &data, const TAggregatePart *part, const TAggregate *agg);
