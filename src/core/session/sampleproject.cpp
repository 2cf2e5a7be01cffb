#include "session/sampleproject.h"
#include "session/designsession.h"
#include "data/inputcheck.h"
#include "project/projects.h"
#include "sys/errors.h"
#include "sys/translate.h"

#include <iterator>


namespace {

// Three units as a consultant's first project might hold them: a small office unit with an
// electric heater, a school unit with a water coil, and a large hall unit without a heater.
struct TSampleUnit {
  const char *Name;
  const char *Description;
  double Flow;     // m³/s, supply and extract
  double Pressure; // Pa, external, supply and extract
  int Heater;      // HEATER_TYPE_ID: 1 none, 2 water, 3 electric
};

const TSampleUnit SampleUnits[] = {
    {"LA 01", N_("Kontor, plan 2"), 0.25, 150, 3},
    {"LA 02", N_("Skola, klassrum"), 0.60, 200, 2},
    {"LA 03", N_("Idrottshall"), 1.20, 250, 1},
};

// The person's feedback, but the fan choice is the program's own: a sample asks nothing.
class TSampleFeedback : public IFeedback {
public:
  explicit TSampleFeedback(IFeedback &inner) : FInner(inner) {}
  void SetStatus(const QString &text) override { FInner.SetStatus(text); }
  void Information(const QString &text) override { FInner.Information(text); }
  void BeginProgress(const QString &caption, int steps) override { FInner.BeginProgress(caption, steps); }
  void StepProgress() override { FInner.StepProgress(); }
  void EndProgress() override { FInner.EndProgress(); }
  int ChooseFan(bool, const std::vector<TFanChoiceRow> &rows, int preselected, const TFanChoiceRow *) override {
    return preselected >= 0 || rows.empty() ? preselected : 0;
  }
  bool IsCanceled() const override { return FInner.IsCanceled(); }

private:
  IFeedback &FInner;
};

void Require(const TFlowCheck &check) {
  if (check.Result != TFlowCheck::Ok && check.Result != TFlowCheck::NoSize) throw EError(check.Message);
}

void MakeUnit(const QString &project, const TSampleUnit &unit, IFeedback &feedback) {
  TDesignSession::Create(project, unit.Name, CompactSeries, Tr(unit.Description));
  const auto session = TDesignSession::Open(project, unit.Name);
  TAggregateEditor &editor = session->Editor();
  Require(editor.SetFlow(AsIn, unit.Flow, "flow_sa"));
  Require(editor.SetFlow(AsOut, unit.Flow, "flow_ea"));
  const TFlowCheck size = editor.SelectSizeForFlows();
  if (size.Result != TFlowCheck::Ok) throw EError(size.Message);
  editor.SetExternalPressure(AsIn, unit.Pressure, "press_sa");
  editor.SetExternalPressure(AsOut, unit.Pressure, "press_ea");
  editor.ChangeHeater(unit.Heater);
  session->Aggregate().GenerateAggregate();
  session->Calculate(feedback);
  session->Save();
}

} // namespace

QString SampleProjectName() { return Tr("Exempelprojekt"); }

QString MakeSampleProject(const QString &name, IFeedback &feedback) {
  const QString project = Projects::NormalizedName(name.isEmpty() ? SampleProjectName() : name);
  Projects::CreateProject(project, Tr("Exempel"));
  TSampleFeedback quiet(feedback);
  try {
    TProgressScope progress(feedback, Tr("Exempelprojektet skapas..."), int(std::size(SampleUnits)));
    for (const TSampleUnit &unit : SampleUnits) {
      feedback.SetStatus(Format(Tr("Aggregatet %s skapas och beräknas..."), {QString::fromUtf8(unit.Name)}));
      MakeUnit(project, unit, quiet);
      progress.Step();
    }
  } catch (...) {
    // Half a sample is no sample: the project goes again.
    try {
      Projects::SelectProject(project);
      for (const TAggregateRec &a : Projects::ListAggregates()) Projects::DeleteAggregate(a.AGG_ID);
      Projects::DeleteProject(project);
    } catch (const EError &) {
    }
    throw;
  }
  return project;
}
