#include "reportrunner.h"
#include "sys/systemerror.h"

#include "data/datamodule.h"
#include "model/aggregate.h"
#include "report/reportprep.h"
#include "reportpainter.h"
#include "reportrtfwriter.h"
#include "reporttextwriter.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QFile>
#include <QTemporaryFile>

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
  WriteCoverTable(units);
  const TReportParams params = CoverReportParams(data, units, wholeProject, TConfig::GetApplicationVersion());
  IDBQuery temp = dmData().GetTempQuery();
  return BuildReport("repProjectCover", params, temp->Connection(), layoutFolder);
}

TReportDocument BuildUnitDossier(const TReportData &data, double discountPercent) {
  TReportDocument doc = BuildReportDocument(data, discountPercent);
  if (doc.Reports.size() < 2) return doc;
  doc.Reports.insert(doc.Reports.begin(), BuildCover(data, {data.Cover}, false));
  doc.Dossier = true;
  return doc;
}

void WriteReportFile(const TReportDocument &doc, const QString &path, TOutputMethod method) {
  switch (method) {
  case omRtf: WriteReportRtf(doc, path); break;
  case omTxt: WriteReportText(doc, path); break;
  default:
    WriteReportPdf(doc, path, doc.Reports.empty() ? QString() : doc.Reports.front().Params.value("AggregateName"));
  }
}

QString RunReports(TAggregate &aggregate, const TReportData &data, IReportFront &front) {
  if (data.RepTypes.empty()) throw EError(Tr("Ingen rapport vald."));
  const TReportDocument doc = BuildUnitDossier(data, aggregate.PriceDiscountPercent());
  switch (data.OutMeth) {
  case omPreview: {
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
