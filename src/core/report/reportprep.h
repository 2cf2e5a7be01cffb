#pragma once
// What the print action does before the report runner: the unit calculated when it has no
// results, then the data of each chosen report written (tables in the temporary database,
// picture files in a folder).
#include "report/reportdata.h"
#include "sys/feedback.h"

class TAggregate;
class TDefaultValues;

// The room the dimension-drawing report gives the sketch on its landscape page.
constexpr int DrawingPageWidthMm = 265, DrawingPageHeightMm = 100;

// True when the unit has no calculation results to print (never calculated, changed since,
// or a fan without its duty point).
bool NeedsCalculation(TAggregate &aggregate);
// True when each fan of the unit has its duty point (a unit without fans has nothing to miss).
bool FansHaveDutyPoints(TAggregate &aggregate);

// Calculates as the "Beräkna" button does, with the Ecodesign check; nothing is saved.
void CalculateForReports(TAggregate &aggregate, IFeedback &feedback);

// Refuses reports whose feature is switched off (EError naming the report).
void CheckReportFeatures(const TReportTypes &types);

// The LCC and energy inputs of a unit whose tabs were never opened: a list never edited gets
// the starting values its tab would show; the LCC's values derived from the unit always follow
// its results. Only for the chosen reports; raises EError when the unit has no LCC data at all.
void FillUneditedEvaluationInputs(TAggregate &aggregate, const TReportTypes &types);

// The energy and LCC inputs that describe the same thing (electricity price, heat price, annual
// mean temperature, operating hours) are one set: after a change of the `changed` list (rtEnergy
// or rtLcc) the other list takes them. A list never edited gets its starting values first. Nothing
// happens when the unit has not both lists.
void ShareEvaluationInputs(TAggregate &aggregate, TReportType changed);

// The user's default values as a new unit gets them: where no default is stored, the starting
// values of the LCC and energy lists (the two sharing their common inputs) and the first entry of
// the coil lists.
void FillStartingValues(TDefaultValues &defaults);

// Prepares every chosen report's data and fills the run's texts and picture files. Pictures
// go into `folder` (the temporary folder when empty). Each report's step shows its status and
// may be cancelled (ECanceled). Raises EError when a report's data cannot be made; the pictures
// made so far are removed then, and the tables written stay until the next run replaces them.
TReportData PrepareReports(TAggregate &aggregate, const TReportTypes &types, TOutputMethod method,
                           const QString &folder = QString(), IFeedback &feedback = Unwatched());

// Writes the cover's table of units ("project_rep_data") in the temporary database.
void WriteCoverTable(const std::vector<TCoverUnit> &units);

// The 3D picture of the unit on its summary page, in the run's picture folder.
inline const char *const UnitPictureName = "UnitView.png";

// Removes the picture files a run named.
void DeleteReportPictures(const TReportData &data);
