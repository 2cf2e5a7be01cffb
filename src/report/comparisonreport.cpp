/*
 * Builds a one-report document from a comparison: the comparison's table is written first, since a
 * table band reads its rows while BuildReport runs.
 */
#include "comparisonreport.h"

#include "data/datamodule.h"
#include "session/variantcomparison.h"
#include "sys/config.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

TReportDocument BuildComparisonDocument(const TVariantComparison &comparison, const QString &project,
                                        const QString &unit, const QString &layoutFolder) {
  WriteComparisonTable(comparison);
  TReportData data;
  data.ProjName = project;
  data.AggName = unit;
  TReportParams params = CommonReportParams(data, TConfig::GetApplicationVersion());
  params["ReportName"] = Tr("Jämförelse av varianter");
  params["CompareUnit"] = Tr("Projekt") + ": " + project + "   " + Tr("Aggregatnamn") + ": " + unit;
  params["CompareLegend"] = comparison.Legend();
  IDBQuery temp = dmData().GetTempQuery();
  TReportDocument doc;
  doc.Reports.push_back(BuildReport("repCompare", params, temp->Connection(), layoutFolder));
  // BuildReport leaves Unit empty, so it is set here for the painter to print above the report's
  // name.
  doc.Reports.back().Unit = unit;
  return doc;
}
