/*
 * Keeps one unit of a project in memory for a front end, from loading and editing through
 * calculation to saving, reports and export. Results are tied to inputs by a digest: a calculation
 * stores the digest of the unit as it left it, and the results count as current only while a fresh
 * digest equals it. A failure is kept with the digest of its inputs in the same way. Live runs
 * work on a copy in another thread, and their outcome goes through the same two keepers. Undo
 * states are read and put back inside project transactions that are rolled back.
 */
#include "session/designsession.h"
#include "sys/sysfunc.h"
#include "data/aggregaterows.h"
#include "data/datamodule.h"
#include "model/calcstamp.h"
#include "export/aggregateifc.h"
#include "project/projects.h"
#include "report/reportprep.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/translate.h"

#include <QCryptographicHash>
#include <QSqlField>
#include <QSqlRecord>

namespace {

QString SeriesName(int seriesId) {
  return dmData().SysLookup("AGG_SERIE", "AGG_SERIE_ID", seriesId, "AGG_SERIE_NAME").toString();
}

QString NotDesignable(int seriesId) {
  return Format(Tr("Serien %s kan inte dimensioneras i det här programmet."), {SeriesName(seriesId)});
}

// Only the name is looked up, so a series row with an empty name is refused like a missing one.
void RequireSeries(int seriesId) {
  if (SeriesName(seriesId).isEmpty()) throw EError(Format(Tr("Serien %s finns inte."), {QString::number(seriesId)}));
}

void RequireProject(const QString &project) {
  if (!Projects::ProjectExists(project)) throw EError(Format(Tr("Projektet %s finns inte."), {ShownName(project)}));
}

} // namespace

bool SeriesCanBeDesigned(int seriesId) { return seriesId == CompactSeries; }

// The list belongs to the data module, so the pointer must not outlive it.
const TLookupList *ChoiceList(const QString &key) {
  if (!DataModuleExists()) return nullptr;
  TdmData &d = dmData();
  if (key == "type") return &d.qAGG_TYPE;
  if (key == "delivery") return &d.qDelivery;
  if (key == "heater") return &d.qHEATER_TYPE;
  if (key == "cooler") return &d.qCOOLER_TYPE;
  if (key == "vvx") return &d.qVVX_TYPE;
  if (key == "styr") return &d.qStyrType;
  if (key == "fklass") return &d.qFKlass;
  return nullptr;
}

TDesignSession::TDesignSession(const QString &project, const QString &name, int aggId, int seriesId)
    : FProject(project), FName(name) {
  FEditor = std::make_unique<TAggregateEditor>(aggId, seriesId, project, name);
  // A newer program's file, and a unit of a series this program does not design, are shown
  // but never written or calculated.
  FReadOnlyReason = dmData().ProjectReadOnlyReason();
  // The file's own reason goes first; the series is looked at only when the file may be written.
  if (FReadOnlyReason.isEmpty() && !SeriesCanBeDesigned(seriesId)) FReadOnlyReason = NotDesignable(seriesId);
  // Stored results without a digest cannot be tied to any inputs: they count as not current, and
  // their date is not read.
  FResultsDigest = StoredCalcDigest(aggId);
  if (!FResultsDigest.isEmpty()) FResultsDate = StoredCalcDate(aggId);
  // A unit without stored data holds defaults that are not saved yet.
  if (FEditor->HadStoredRow()) FSavedContent = ContentDigest(Aggregate());
}

TDesignSession::~TDesignSession() = default;

// Used by Copy, which refuses a read-only unit, so the reason can stay empty here; Copy fills in
// the result fields afterwards.
TDesignSession::TDesignSession(const QString &project, const QString &name, std::unique_ptr<TAggregateEditor> editor)
    : FProject(project), FName(name), FEditor(std::move(editor)) {}

std::unique_ptr<TDesignSession> TDesignSession::Open(const QString &project, const QString &name) {
  RequireProject(project);
  Projects::SelectProject(project);
  const TAggregateRec rec = Projects::FindAggregateByName(1, name, project);
  RequireSeries(rec.AGG_SERIE_ID);
  // Brought up to date when it may be written; a newer program's file opens to be read only.
  dmData().PatchProjData();
  // The name comes from the row found, not from the argument: messages and the print choices key
  // are built on it.
  return std::unique_ptr<TDesignSession>(new TDesignSession(project, rec.AGG_NAME, rec.AGG_ID, rec.AGG_SERIE_ID));
}

void TDesignSession::Create(const QString &project, const QString &name, int seriesId, const QString &description) {
  RequireProject(project);
  RequireSeries(seriesId);
  // Checked before the project is selected for writing, so a refused series leaves the selection
  // alone.
  if (!SeriesCanBeDesigned(seriesId)) throw EError(NotDesignable(seriesId));
  Projects::SelectProjectForWriting(project);
  // The row and the new unit's data in one transaction: nobody ever sees a half-made unit.
  TProjectTransaction transaction;
  const int id = Projects::NewAggregate(name, 1, seriesId, description);
  TAggregateEditor(id, seriesId, project, name).Save();
  transaction.Commit();
}

void TDesignSession::RequireWritable() const {
  if (!FReadOnlyReason.isEmpty()) throw EError(FReadOnlyReason);
}

// Digests the unit anew at each call, so edits need not report themselves. An input changed and
// then set back makes the results current again, unless a calculation came in between.
bool TDesignSession::ResultsCurrent() {
  return !FResultsDigest.isEmpty() && FansHaveDutyPoints(Aggregate()) &&
         FResultsDigest == CalcInputDigest(Aggregate());
}

void TDesignSession::Calculate(IFeedback &feedback) {
  RequireWritable();
  if (FLive) FLive->Drop(); // a live run of the inputs before a fan choice must not come back
  // Cleared before the run, so that whatever exception ends it, half-replaced results never pass
  // as current.
  FResultsDigest.clear();
  try {
    CalculateForReports(Aggregate(), feedback);
  } catch (const EError &e) {
    KeepFailure(e.Message(), CalcInputDigest(Aggregate()));
    throw;
  }
  KeepResults();
}

// The digest is taken after the run: had the run itself changed an input, a digest from before it
// would make the new results stale at once.
void TDesignSession::KeepResults() {
  FCalcFailure.clear();
  FResultsDigest = CalcInputDigest(Aggregate());
  FResultsDate = QDateTime::currentDateTimeUtc();
}

// Only the digest is cleared; the old date stays, but Save passes it on only with current results.
void TDesignSession::KeepFailure(const QString &message, const QString &inputs) {
  FResultsDigest.clear();
  FCalcFailure = message;
  FFailedInputs = inputs;
}

bool TDesignSession::CalculateLive() {
  if (!FReadOnlyReason.isEmpty()) return false;
  try {
    TSilentFeedback silent;
    Calculate(silent);
  } catch (const EError &) {
    // Calculate has already kept the message and its inputs for Summary.
    return false;
  }
  return true;
}

void TDesignSession::StartLiveCalculation(std::function<void()> done) {
  if (!FReadOnlyReason.isEmpty()) return;
  // The calculator is made once and lives on, so its callback calls FLiveDone rather than this
  // call's `done`, which would tie every later run to the first caller. FLiveDone also runs when
  // TakeLiveResult discards the result.
  if (!FLive) FLive = std::make_unique<TLiveCalculator>([this](TLiveResult &result) {
    TakeLiveResult(result);
    if (FLiveDone) FLiveDone();
  });
  FLiveDone = std::move(done);
  // Copy and digest are taken from the same state, before control returns to the event loop;
  // TakeLiveResult relies on that match.
  FLive->Start(Aggregate().Copy(), CalcInputDigest(Aggregate()));
}

bool TDesignSession::LiveCalculationRunning() const { return FLive && FLive->Running(); }

void TDesignSession::TakeLiveResult(TLiveResult &result) {
  if (result.Inputs != CalcInputDigest(Aggregate())) return; // changed meanwhile
  if (!result.Unit) return KeepFailure(result.Failure, result.Inputs);
  Aggregate().TakeResults(*result.Unit);
  KeepResults();
}

TResultsSummary TDesignSession::Summary(const QString &refusal) {
  if (!refusal.isEmpty()) return SummarizeResults(Aggregate(), false, refusal);
  const bool current = ResultsCurrent();
  QString reason = FReadOnlyReason;
  // A failure explains only the inputs it arose from. If inputs A failed and the person moves on
  // to B, the message goes; back at A, with no calculation in between, it shows again.
  if (reason.isEmpty() && !FCalcFailure.isEmpty() && FFailedInputs == CalcInputDigest(Aggregate())) reason = FCalcFailure;
  return SummarizeResults(Aggregate(), current, reason);
}

// --- undo and redo ------------------------------------------------------------------------------

class TUnitState {
public:
  struct TTable {
    QString Name;
    QList<QSqlRecord> Rows;
  };
  std::vector<TTable> Tables;
  QString ResultsDigest;
  QDateTime ResultsDate;
  QString CalcFailure, FailedInputs;
};

namespace {

// The unit's own rows; the project's row of it (AGG: name, change count, results stamp) stays.
QStringList UnitTables() {
  QStringList tables;
  for (const char *t : AggregatePartTables) tables << t;
  // Compared as QString, since == on two char pointers would compare addresses, not text.
  for (const char *t : AggregateTables)
    if (QString(t) != "AGG") tables << t;
  return tables;
}

// Snapshot and Restore both depend on rolling back a transaction of their own, which must not take
// a caller's pending work with it.
void RequireNoTransaction() {
  if (dmData().ProjConnection().InTransaction()) throw EError("A unit's state is taken outside other work on the file.");
}

} // namespace

TUnitStatePtr TDesignSession::Snapshot() {
  RequireWritable();
  RequireNoTransaction();
  auto state = std::make_shared<TUnitState>();
  TConnection &con = dmData().ProjConnection();
  {
    TProjectTransaction scratch; // never committed: the file stays as it was
    // Writes the unsaved changes too, so the selects below see the unit as it stands in memory.
    Aggregate().SaveAll();
    for (const QString &table : UnitTables()) {
      TStatement rows(con, QString("select * from %1 where AGG_ID=?").arg(table));
      rows.Exec({Aggregate().UsrAggId()});
      TUnitState::TTable t{table, {}};
      while (rows->next()) t.Rows << rows->record();
      state->Tables.push_back(std::move(t));
    }
  }
  state->ResultsDigest = FResultsDigest;
  state->ResultsDate = FResultsDate;
  state->CalcFailure = FCalcFailure;
  state->FailedInputs = FFailedInputs;
  return state;
}

void TDesignSession::Restore(const TUnitState &state) {
  RequireWritable();
  RequireNoTransaction();
  TConnection &con = dmData().ProjConnection();
  {
    TProjectTransaction scratch; // the rows are read back, then rolled back
    for (const TUnitState::TTable &t : state.Tables) {
      // Deleted even when the state holds no rows for the table, so rows added since the snapshot
      // disappear.
      TStatement(con, QString("delete from %1 where AGG_ID=?").arg(t.Name)).Exec({Aggregate().UsrAggId()});
      for (const QSqlRecord &r : t.Rows) {
        // The columns come from the record itself: fields AGG_ID and X give "(AGG_ID,X) values
        // (?,?)", so a new column needs no change here.
        QStringList names, marks;
        QVariantList values;
        for (int i = 0; i < r.count(); ++i) {
          names << r.fieldName(i);
          marks << "?";
          values << r.value(i);
        }
        TStatement(con, QString("insert into %1 (%2) values (%3)").arg(t.Name, names.join(','), marks.join(',')))
            .Exec(values);
      }
    }
    // Must stay inside this block: once the transaction ends, the restored rows are gone from the
    // file.
    FEditor->Reload();
  }
  // FSavedContent is left alone, so Modified compares the restored unit with the last save:
  // undoing back to the saved content makes it unmodified again.
  FResultsDigest = state.ResultsDigest;
  FResultsDate = state.ResultsDate;
  FCalcFailure = state.CalcFailure;
  FFailedInputs = state.FailedInputs;
}

std::unique_ptr<TDesignSession> TDesignSession::Copy() {
  RequireWritable();
  // In memory: the unit as it stands, its unsaved changes included, and nothing read again.
  std::unique_ptr<TDesignSession> copy(new TDesignSession(FProject, FName, FEditor->Copy()));
  copy->FIsCopy = true;
  copy->FResultsDigest = FResultsDigest;
  copy->FResultsDate = FResultsDate;
  // The copy's Modified thus answers against the original's last save, not against the moment of
  // copying.
  copy->FSavedContent = FSavedContent;
  copy->FCalcFailure = FCalcFailure;
  copy->FFailedInputs = FFailedInputs;
  return copy;
}

bool TDesignSession::MakeResultsCurrent(IFeedback &feedback) {
  if (ResultsCurrent()) return false;
  feedback.Information(Format(Tr("Resultaten för aggregatet %s är inte aktuella och beräknas om."), {FName}));
  Calculate(feedback);
  return true;
}

QString TDesignSession::StaleResultsReason() {
  if (ResultsCurrent()) return QString();
  return Format(Tr("Resultaten för aggregatet %s är inte aktuella. Beräkna aggregatet före exporten."), {FName});
}

void TDesignSession::ExportIfc(const QString &path) {
  const QString stale = StaleResultsReason();
  if (!stale.isEmpty()) throw EError(stale);
  TIfcExportInfo info;
  info.ProjectName = FProject;
  info.UnitName = FName;
  info.Calculated = FResultsDate;
  ExportAggregateIfc(Aggregate(), info, path);
}

QString TDesignSession::ContentStamp() { return ContentDigest(Aggregate()); }

// A unit opened without stored data has no saved digest to match, so it counts as modified from
// the start.
bool TDesignSession::Modified() { return ContentDigest(Aggregate()) != FSavedContent; }

void TDesignSession::Save() {
  RequireWritable();
  if (FIsCopy) throw EError("A variant of a unit is never saved.");
  // Inputs may be saved with stale results; the empty digest and date then keep those results from
  // being marked as current.
  const bool current = ResultsCurrent();
  FEditor->Save(current ? FResultsDigest : QString(), current ? FResultsDate : QDateTime());
  FSavedContent = ContentDigest(Aggregate());
}

bool TDesignSession::ChangedElsewhere() { return Aggregate().ChangedElsewhere(); }

TReportData TDesignSession::PrepareReports(const TReportTypes &types, TOutputMethod method, const QString &folder,
                                           IFeedback &feedback) {
  CheckReportFeatures(types);
  // Asked before the recalculation, which may itself change the content; only the person's own
  // unsaved edits should hold back the save.
  const bool unsaved = Modified();
  if (MakeResultsCurrent(feedback) && !unsaved) Save();
  // Comes after the save, so what is filled in here is not part of it.
  FillUneditedEvaluationInputs(Aggregate(), types);
  // The leading :: picks the free function; without it the method would call itself.
  return ::PrepareReports(Aggregate(), types, method, folder, feedback);
}

// One settings key per unit: its project and name hashed, as names may hold any character.
QString TDesignSession::PrintChoicesKey() const {
  // The line break keeps the two names apart: "A" with "BC" and "AB" with "C" would otherwise give
  // the same key.
  const QByteArray id = (FProject + '\n' + FName).toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex());
}

std::optional<TPrintChoices> TDesignSession::RememberedPrintChoices() const {
  // "2,3,6;1": the report types, then the output method.
  const QString stored = Config().Read("PRINTCHOICES", PrintChoicesKey(), QString()).toString();
  const QStringList parts = stored.split(';');
  // A unit never printed gives an empty string, which splits into one part and ends here.
  if (parts.size() != 2) return std::nullopt;
  TPrintChoices choices;
  bool ok = false;
  const int method = parts[1].toInt(&ok);
  if (!ok || method < omPreview || method > omMail) return std::nullopt;
  choices.Method = TOutputMethod(method);
  // Empty parts are skipped, so ";1" is valid: no reports, output method 1.
  for (const QString &type : parts[0].split(',', Qt::SkipEmptyParts)) {
    const int t = type.toInt(&ok);
    // One unknown number discards the whole entry rather than returning part of a choice.
    if (!ok || t < 0 || t > rtFanCurve) return std::nullopt;
    choices.Reports.insert(TReportType(t));
  }
  return choices;
}

void TDesignSession::RememberPrintChoices(const TPrintChoices &choices) const {
  QStringList types;
  // The enum values themselves are stored, so renumbering TReportType or TOutputMethod would
  // change what saved choices mean.
  for (const TReportType t : choices.Reports) types << QString::number(int(t));
  Config().Write("PRINTCHOICES", PrintChoicesKey(), types.join(',') + ';' + QString::number(int(choices.Method)));
}
