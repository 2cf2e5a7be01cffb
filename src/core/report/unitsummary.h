#pragma once
// The one-page summary at the head of each unit's part of a dossier: the temporary table
// summary_data (TITLE, VALUE, UNIT, STYLE; "H" rows head a group), every figure read from the
// unit's stored results.
#include "report/reportdata.h"

class TAggregate;

void WriteUnitSummary(TAggregate &aggregate, const TCoverUnit &cover);
