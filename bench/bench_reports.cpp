// All reports of one unit that need no price list (technical data, fan curves, dimension
// drawing, Ecodesign) prepared and written as PDF, against one calculation of the same unit,
// as a ratio in one run; and the PDF of a whole project's documents per aggregate
// (argument: aggregates, default 100).
#include "calc/calc.h"
#include "calc/ecodesign.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "report/reportprep.h"
#include "reportpainter.h"
#include "reportrunner.h"
#include "sys/feedback.h"

#include "benchenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  TBenchEnvironment environment;
  Projects::CreateProject("Bench", "bench");
  const int aggregates = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
  const int rounds = 10;
  const TReportTypes types{rtTechnichal, rtFanCurve, rtMattSkiss, rtEkodesign};
  TSilentFeedback quiet;
  QTemporaryDir out;

  const int aggId = Projects::NewAggregate("LB 01");
  TAggregateEditor editor(aggId, 2, "Bench", "LB 01");
  editor.LeaveFlowField(AsIn, 0.55);
  editor.LeaveFlowField(AsOut, 0.55);
  TAggregate &a = editor.Aggregate();
  a.ProjectName = "Bench";
  a.AggregateName = "LB 01";
  CalculateForReports(a, quiet); // libraries loaded and started

  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < rounds; ++i) {
    TCalc(a, quiet).CalculateSupplyAndExtractAir();
    TEcodesignUtils(a).CalcEcodesign();
  }
  const double calc = timer.nsecsElapsed() / 1e6 / rounds;

  timer.restart();
  qint64 bytes = 0;
  for (int i = 0; i < rounds; ++i) {
    const TReportData data = PrepareReports(a, types, omPdf, out.path());
    WriteReportPdf(BuildReportDocument(data, 0), out.filePath("one.pdf"));
    bytes = QFileInfo(out.filePath("one.pdf")).size();
  }
  const double reports = timer.nsecsElapsed() / 1e6 / rounds;

  // A project of many units: each prepared into its own folder, one PDF at the end.
  timer.restart();
  TReportDocument doc;
  for (int i = 0; i < aggregates; ++i) {
    const QString folder = out.filePath(QString::number(i));
    QDir().mkpath(folder);
    const TReportData data = PrepareReports(a, types, omPdf, folder);
    TReportDocument one = BuildReportDocument(data, 0);
    for (TDocReport &r : one.Reports) doc.Reports.push_back(std::move(r));
  }
  const double prepared = timer.nsecsElapsed() / 1e6;
  WriteReportPdf(doc, out.filePath("project.pdf"));
  const double project = timer.nsecsElapsed() / 1e6;

  std::printf("one calculation:                         %.1f ms\n", calc);
  std::printf("technical, fan curves, drawing, Ecodesign as PDF: %.1f ms (%lld bytes)\n", reports, bytes);
  std::printf("ratio reports / calculation:             %.2f\n", reports / calc);
  std::printf(
      "project of %d aggregates as one PDF:    %.0f ms (%.0f ms preparing, %.1f ms per aggregate, %lld bytes)\n",
      aggregates, project, prepared, project / aggregates, QFileInfo(out.filePath("project.pdf")).size());
  return 0;
}
