/*
 * Calculates a project unit by unit and turns each into a line of printable texts and raw numbers.
 * CalculateProject opens a separate session per unit, calculates, saves and only then reads the
 * line from it, so the line shows saved results. An error stays with its unit, while a
 * cancellation leaves the loop.
 */
#include "session/projectsession.h"
#include "calc/ecodesign.h"
#include "data/datamodule.h"
#include "project/projects.h"
#include "session/designsession.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

namespace {

// Gives "-" when there is no current row, no such field or no value.
QString AggValue(TAggregate &a, const char *name) {
  const TDataField *f = a.CalcData().CurrentRow() ? a.CalcData().DataFields().FindFieldByName(name) : nullptr;
  return f && !f->IsEmpty() && !f->Value().isNull() ? f->FormatOutput() : QString("-");
}

QString Efficiency(TAggregate &a) {
  const TAggregatePart *vvx = a.FindPart(ptExchanger);
  if (!vvx || !vvx->CalcData() || !vvx->CalcData()->CurrentRow()) return "-";
  const TDataField *f = vvx->CalcData()->DataFields().FindFieldByName("NT");
  return f && !f->Value().isNull() && !f->IsEmpty() ? f->FormatOutput() : QString("-");
}

} // namespace

TProjectUnitLine ProjectUnitLine(TDesignSession &session) {
  TAggregate &a = session.Aggregate();
  TProjectUnitLine line;
  line.Name = session.UnitName();
  line.Size = a.Size();
  line.FlowSaValue = a.FlowSa();
  line.FlowEaValue = a.FlowEa();
  line.FlowSa = FormatFlow(a.FlowSa());
  // Only the text is dashed for a supply-only unit; FlowEaValue keeps the number.
  line.FlowEa = a.IsSupplyOnly() ? QString("-") : FormatFlow(a.FlowEa());
  line.Sfpv = AggValue(a, "SFPV");
  // A missing figure is 0 here but "-" in Sfpv, so 0 need not be a calculated value.
  line.SfpvValue = a.CalcData().AsFloatDef("SFPV", 0);
  line.Eta = Efficiency(a);
  line.Complies = TEcodesignUtils(a).Complies();
  line.Verdict = line.Complies ? Tr("Uppfyller 2018") : Tr("Uppfyller INTE 2018");
  return line;
}

QStringList ProjectUnitNames(const QString &project) {
  Projects::SelectProjectForWriting(project);
  QStringList names;
  for (const TAggregateRec &rec : Projects::ListAggregates()) names << rec.AGG_NAME;
  if (names.isEmpty()) throw EError(Format(Tr("Projektet %s har inga aggregat."), {ShownName(project)}));
  return names;
}

std::vector<TProjectUnitLine> CalculateProject(const QString &project, IFeedback &feedback,
                                               const std::function<void(int, int, const QString &)> &onUnit) {
  Projects::SelectProjectForWriting(project);
  std::vector<TProjectUnitLine> lines;
  const std::vector<TAggregateRec> units = Projects::ListAggregates();
  for (const TAggregateRec &rec : units) {
    ThrowIfCanceled(feedback);
    // Each earlier unit left one line, failed or not: after one success and one failure of three,
    // this reports 3 of 3.
    if (onUnit) onUnit(int(lines.size()) + 1, int(units.size()), rec.AGG_NAME);
    try {
      const auto session = TDesignSession::Open(project, rec.AGG_NAME);
      session->Calculate(feedback);
      session->Save();
      lines.push_back(ProjectUnitLine(*session));
    } catch (const ECanceled &) {
      // Caught ahead of EError so that a stop cannot end up as a unit's error line.
      throw;
    } catch (const EError &e) {
      // Built afresh, so no figures from a partly calculated unit appear beside the error.
      TProjectUnitLine failed;
      failed.Name = rec.AGG_NAME;
      failed.Error = e.Message();
      failed.Verdict = Tr("Fel: ") + e.Message();
      lines.push_back(failed);
    }
  }
  return lines;
}
