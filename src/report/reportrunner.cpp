/*
 * Turns the chosen report types into documents and delivers them to a destination. RunReports
 * handles one unit: BuildUnitDossier takes the reports from BuildReportDocument, puts a cover and
 * a summary in front when there are at least two, and the output method then picks the writer or
 * front-end call that gets the result. WriteProjectDossier goes through a whole project unit by
 * unit, spools the finished reports to disk and adds the cover last. Reports are filled over the
 * connection of the temporary query, so a unit's data must be prepared before its reports are
 * built.
 */
#include "reportrunner.h"
#include "sys/systemerror.h"

#include "data/datamodule.h"
#include "model/aggregate.h"
#include "report/reportprep.h"
#include "reportpainter.h"
#include "reportrtfwriter.h"
#include "reportspool.h"
#include "session/designsession.h"
#include "session/projectsession.h"
#include "reporttextwriter.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include "drawing/aggregatelayout.h"
#include "drawing/aggregatemodel.h"
#include "offscreengl.h"
#include "sys/debuglog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QTemporaryFile>

// One parameter set serves the whole loop: the common values are set once, and SetReportParams
// adjusts them for each entry just before its report is built. The reports keep the order of
// BuildReportList.
TReportDocument BuildReportDocument(const TReportData &data, double discountPercent, const QString &layoutFolder) {
  TReportDocument doc;
  TReportParams params = CommonReportParams(data, TConfig::GetApplicationVersion());
  IDBQuery temp = dmData().GetTempQuery();
  for (const TReportEntry &entry : BuildReportList(data.RepTypes)) {
    SetReportParams(params, entry.Type, data, discountPercent);
    doc.Reports.push_back(BuildReport(entry.Name, params, temp->Connection(), layoutFolder));
    doc.Reports.back().Unit = data.AggName;
  }
  return doc;
}

TDocReport BuildCover(const TReportData &data, const std::vector<TCoverUnit> &units, bool wholeProject,
                      const QString &layoutFolder) {
  // Written before BuildReport runs, so that the table is in place when the cover is filled.
  WriteCoverTable(units);
  const TReportParams params = CoverReportParams(data, units, wholeProject, TConfig::GetApplicationVersion());
  IDBQuery temp = dmData().GetTempQuery();
  return BuildReport("repProjectCover", params, temp->Connection(), layoutFolder);
}

TDocReport BuildSummary(TAggregate &aggregate, const TReportData &data) {
  TReportParams params = CommonReportParams(data, TConfig::GetApplicationVersion());
  params["ReportName"] = Tr("Sammanfattning");
  // Empty from the start, so that an invalid layout, a failed save or an EError while drawing
  // leaves the summary without a picture instead of ending the run.
  params["UnitPictureFile"] = QString();
  try {
    const TAggregateLayout layout = LayoutAggregate(aggregate);
    if (layout.Valid) {
      TAggregateModel model;
      BuildAggregateModel(layout, model);
      model.CenterModel();
      // Turned to show the front, the inspection side and the top; large enough for print.
      const QImage picture = RenderAggregateView(model, 1240, 768, 20, -35);
      const QString file = data.Folder + UnitPictureName;
      if (picture.save(file, "png")) params["UnitPictureFile"] = file;
    }
  } catch (const EError &e) {
    // No OpenGL here (a machine without a graphics driver): the summary without its picture.
    Debug().Log(e.Message(), llNotice);
  }
  IDBQuery temp = dmData().GetTempQuery();
  TDocReport summary = BuildReport("repSummary", params, temp->Connection());
  summary.Unit = data.AggName;
  return summary;
}

TReportDocument BuildUnitDossier(TAggregate &aggregate, const TReportData &data) {
  TReportDocument doc = BuildReportDocument(data, aggregate.PriceDiscountPercent());
  // Counts the reports actually built, not the types chosen.
  if (doc.Reports.size() < 2) return doc;
  // Both inserts go to the front, so the summary has to go in before the cover: reports A and B
  // become cover, summary, A, B.
  doc.Reports.insert(doc.Reports.begin(), BuildSummary(aggregate, data));
  doc.Reports.insert(doc.Reports.begin(), BuildCover(data, {data.Cover}, false));
  doc.Dossier = true;
  return doc;
}

void WriteReportFile(const TReportDocument &doc, const QString &path, TOutputMethod method) {
  switch (method) {
  case omRtf: WriteReportRtf(doc, path); break;
  case omTxt: WriteReportText(doc, path); break;
  default:
    // Every method other than omRtf and omTxt gives a PDF. The test for an empty document is
    // needed because front() on an empty vector is undefined.
    WriteReportPdf(doc, path, doc.Reports.empty() ? QString() : doc.Reports.front().Params.value("AggregateName"));
  }
}

QString RunReports(TAggregate &aggregate, const TReportData &data, IReportFront &front) {
  if (data.RepTypes.empty()) throw EError(Tr("Ingen rapport vald."));
  const TReportDocument doc = BuildUnitDossier(aggregate, data);
  switch (data.OutMeth) {
  case omPreview: {
    // Opening the file reserves a unique name, and it is closed again so that the PDF can be
    // written under that name. QTemporaryFile deletes it when this block ends, so ShowPreview must
    // not return while the file is still needed.
    QTemporaryFile file(GetTempFolder() + "SolvoPreview_XXXXXX.pdf");
    if (!file.open()) throw EError(CannotWriteFile(file.fileName(), file.errorString()));
    file.close();
    WriteReportPdf(doc, file.fileName());
    front.ShowPreview(file.fileName(), doc);
    return QString();
  }
  case omPrint: front.Print(doc); return QString();
  case omMail: {
    const QString path = GetOutputFileName(data.ProjName, data.AggName, omMail);
    WriteReportPdf(doc, path);
    SendFileByMail(path); // removes the file once the mail program has it
    return QString();
  }
  default: {
    const QString path =
        front.ChooseOutputFile(GetOutputFileName(data.ProjName, data.AggName, data.OutMeth), data.OutMeth);
    if (path.isEmpty()) return QString();
    WriteReportFile(doc, path, data.OutMeth);
    front.FileWritten(path);
    return path;
  }
  }
}

int WriteProjectDossier(const QString &project, const TReportTypes &types, const QString &path, IFeedback &feedback,
                        const std::function<void(int, int, const QString &)> &onUnit) {
  const QStringList units = ProjectUnitNames(project);
  // A picture folder of its own per unit, so parallel runs never share files.
  QTemporaryDir pictures(GetTempFolder() + "SolvoReport_XXXXXX");
  // The summaries refer to their pictures by file name. The folder is deleted on return, and so
  // stays in place until WriteReportPdf is done.
  if (!pictures.isValid()) throw EError(CannotWriteFile(pictures.path(), pictures.errorString()));
  TReportSpool doc;
  std::vector<TCoverUnit> cover;
  TReportData first;
  for (qsizetype i = 0; i < units.size(); ++i) {
    ThrowIfCanceled(feedback);
    if (onUnit) onUnit(int(i) + 1, int(units.size()), units[i]);
    try {
      const QString folder = pictures.path() + "/" + QString::number(i + 1) + "/";
      QDir().mkpath(folder);
      const auto session = TDesignSession::Open(project, units[i]);
      const TReportData data = session->PrepareReports(types, omPdf, folder, feedback);
      // Asked for the first unit only, so that a run over many units does not repeat the same
      // notice.
      if (data.PriceListExpired && i == 0) feedback.Information(PriceListValidityText(data));
      TReportDocument one = BuildReportDocument(data, session->Aggregate().PriceDiscountPercent());
      if (one.Reports.size() >= 2) one.Reports.insert(one.Reports.begin(), BuildSummary(session->Aggregate(), data));
      if (i == 0) first = data;
      for (const TDocReport &r : one.Reports) doc.Append(r);
      cover.push_back(data.Cover);
    } catch (const ECanceled &) {
      // A cancel passes unchanged, without the unit name that the handler below puts before an
      // error.
      throw;
    } catch (const EError &e) {
      throw EError(Format(Tr("Aggregatet %s: %s"), {units[i], e.Message()}));
    }
  }
  // The cover needs the figures of every unit, so it can only be built after the loop; the spool
  // still hands it out as report 0.
  doc.SetCover(BuildCover(first, cover, true));
  feedback.SetStatus(Tr("Skriver dokumentet..."));
  WriteReportPdf(doc, path, project, &feedback);
  return int(units.size());
}
