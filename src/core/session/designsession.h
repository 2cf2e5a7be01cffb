#pragma once
// One unit being designed: the object a front end holds for it. Opening, the changes (through
// the editor's operations, which check what they are given), the calculation with its
// Ecodesign check, saving and the data of the unit's documents all go through here, so the
// window, solvo-cli and the 3D view tell the same truth about a unit.
#include "editor/aggregateeditor.h"
#include "report/reportdata.h"
#include "report/resultssummary.h"
#include "session/livecalculation.h"
#include "sys/feedback.h"

#include <functional>
#include <memory>
#include <optional>

class TLookupList;

// The whole unit as it stood at one moment: its inputs and its results, for undo and redo.
class TUnitState;
using TUnitStatePtr = std::shared_ptr<const TUnitState>;

// What the print tab had chosen for a unit the last time it printed.
struct TPrintChoices {
  TReportTypes Reports;
  TOutputMethod Method = omPreview;
};

class TDesignSession {
public:
  // Opens unit `name` of `project`: the project selected and its file brought up to date, the
  // unit found and its series checked, then loaded. EError when a step fails. A unit of a newer
  // program's file opens read-only (ReadOnlyReason says why).
  static std::unique_ptr<TDesignSession> Open(const QString &project, const QString &name);
  // Creates unit `name` in `project` with its defaults, saved in one transaction; the series
  // must be one this program designs.
  static void Create(const QString &project, const QString &name, int seriesId = CompactSeries,
                     const QString &description = QString());
  ~TDesignSession();

  // A second session on an in-memory copy of the unit as it is now (inputs and results, unsaved
  // changes included): changed and calculated as any, never saved. A variant
  // the person may compare and take back with Restore(copy.Snapshot()).
  std::unique_ptr<TDesignSession> Copy();

  TAggregateEditor &Editor() { return *FEditor; }
  TAggregate &Aggregate() { return FEditor->Aggregate(); }
  const QString &ProjectName() const { return FProject; }
  const QString &UnitName() const { return FName; }
  // Empty, or the translated reason why the unit cannot be changed, calculated or saved here.
  const QString &ReadOnlyReason() const { return FReadOnlyReason; }

  // True when the unit has results and they were calculated from its inputs as they are now.
  bool ResultsCurrent();
  // The figures of the results panel; results only when current, else why not (the last
  // calculation's refusal, when one failed for these inputs). With `refusal`, the reason a
  // value being typed was not taken: the figures would not be those of what the person sees.
  TResultsSummary Summary(const QString &refusal = QString());
  // A calculation while the person types: no question asked (the fans chosen before, or the
  // first candidate), nothing saved. False, with the reason kept for Summary, when it cannot run.
  bool CalculateLive();
  // The same calculation on a worker thread (session/livecalculation.h), for a window that must
  // not wait: a copy of the unit is calculated there; when the run ends, on this thread's event
  // loop, its results become the unit's if its inputs are still those the copy had (else the
  // newer run that such a change starts brings them), or the failure is kept for Summary; then
  // `done` runs. A newer start overtakes an older run. Nothing is saved.
  void StartLiveCalculation(std::function<void()> done);
  // A live run was started and has not ended yet.
  bool LiveCalculationRunning() const;
  // Calculates as the "Beräkna" button does, with the Ecodesign check; not saved yet.
  void Calculate(IFeedback &feedback);
  // Calculates when the results are not current, telling the feedback so; true when it did.
  bool MakeResultsCurrent(IFeedback &feedback);

  // The unit now (inputs and results), and back to such a state: one step of undo or redo.
  // Neither touches the project file: the state is read inside a transaction that is rolled
  // back. Restore reads the same aggregate object again; views bound to its sections rebind.
  TUnitStatePtr Snapshot();
  void Restore(const TUnitState &state);

  // A digest of everything a person can change in the unit: equal stamps, equal units.
  QString ContentStamp();

  // Whether the unit differs from the state it was opened or last saved in.
  bool Modified();
  // Saves in one project transaction, the results marked with what they were calculated from.
  void Save();
  // True when another program saved or deleted the unit since it was opened or saved here.
  bool ChangedElsewhere();

  // Empty when the unit's results may go out as the selection's data (they are current),
  // else why not, translated. Exports refuse a unit with stale results rather than recalculate.
  QString StaleResultsReason();
  // When the results were calculated; invalid when not known.
  const QDateTime &ResultsCalculated() const { return FResultsDate; }
  // The unit as an IFC 4 file (export/aggregateifc.h), written atomically; EError when its
  // results are not current (StaleResultsReason), it has no size, or the file cannot be written.
  void ExportIfc(const QString &path);

  // Every chosen report's data, the results made current first (and kept: the unit is saved
  // when it was recalculated and had no unsaved change). See PrepareReports.
  TReportData PrepareReports(const TReportTypes &types, TOutputMethod method, const QString &folder,
                             IFeedback &feedback);

  // The reports and the output chosen the last time this unit was printed (none: nothing
  // remembered), kept in the user's settings.
  std::optional<TPrintChoices> RememberedPrintChoices() const;
  void RememberPrintChoices(const TPrintChoices &choices) const;

private:
  TDesignSession(const QString &project, const QString &name, int aggId, int seriesId);
  TDesignSession(const QString &project, const QString &name, std::unique_ptr<TAggregateEditor> editor);
  QString PrintChoicesKey() const;
  void RequireWritable() const;
  void TakeLiveResult(TLiveResult &result);
  // What a calculation left: results of the inputs as they are now, or why there are none.
  void KeepResults();
  void KeepFailure(const QString &message, const QString &inputs);

  QString FProject, FName;
  std::unique_ptr<TAggregateEditor> FEditor;
  QString FReadOnlyReason;
  QString FResultsDigest; // the inputs the results in memory were calculated from
  QDateTime FResultsDate; // when they were calculated
  QString FSavedContent;  // ContentDigest when opened or last saved
  QString FCalcFailure;   // why the last calculation failed
  QString FFailedInputs;  // the inputs it failed for
  bool FIsCopy = false;   // a variant: never saved
  std::unique_ptr<TLiveCalculator> FLive; // made on the first live run; destroyed before FEditor
  std::function<void()> FLiveDone;
};

// Whether this program designs units of the series (generates their sections).
bool SeriesCanBeDesigned(int seriesId);

// A system list of choices by its solvo-cli key ("type", "delivery", "heater", "cooler", "vvx",
// "styr", "fklass"), for help texts; null when no data module is open or the key names none.
const TLookupList *ChoiceList(const QString &key);
