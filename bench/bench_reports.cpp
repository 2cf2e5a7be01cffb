// All reports of one unit that need no price list (technical data, fan curves, dimension
// drawing, Ecodesign) prepared and written as PDF, against one calculation of the same unit,
// as a ratio in one run; and the PDF of a whole project's documents per aggregate
// (argument: aggregates, default 100), and the peak memory of such a project's document for
// that many and for ten times as many aggregates, each measured in a process of its own.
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

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  TBenchEnvironment environment;
  Projects::CreateProject("Bench", "bench");
  // "--project N": only the project's document, its time and peak memory on one line.
  const bool projectOnly = argc > 2 && QByteArray(argv[1]) == "--project";
  const int aggregates = projectOnly ? std::max(1, atoi(argv[2])) : argc > 1 ? std::max(1, atoi(argv[1])) : 100;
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
  if (projectOnly) {
    // A project of many units as the command line makes it: each prepared into its own folder,
    // its reports spooled, one PDF at the end.
    TReportSpool doc;
    for (int i = 0; i < aggregates; ++i) {
      const QString folder = out.filePath(QString::number(i));
      QDir().mkpath(folder);
      const TReportData data = PrepareReports(a, types, omPdf, folder);
      for (const TDocReport &r : BuildReportDocument(data, 0).Reports) doc.Append(r);
    }
    doc.SetDossier(false);
    const double prepared = timer.nsecsElapsed() / 1e6;
    WriteReportPdf(doc, out.filePath("project.pdf"));
    std::printf("%d %.0f %.0f %lld %.1f\n", aggregates, timer.nsecsElapsed() / 1e6, prepared,
                QFileInfo(out.filePath("project.pdf")).size(), PeakMegabytes());
    return 0;
  }
  for (int i = 0; i < rounds; ++i) {
    TCalc(a, quiet).CalculateSupplyAndExtractAir();
    TEcodesignUtils(a).CalcEcodesign();
  }
  const double calc = timer.nsecsElapsed() / 1e6 / rounds;

  timer.restart();
  qint64 bytes = 0;
  double preparing = 0, building = 0;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer phase;
    phase.start();
    const TReportData data = PrepareReports(a, types, omPdf, out.path());
    preparing += phase.nsecsElapsed() / 1e6 / rounds;
    phase.restart();
    const TReportDocument doc = BuildReportDocument(data, 0);
    building += phase.nsecsElapsed() / 1e6 / rounds;
    WriteReportPdf(doc, out.filePath("one.pdf"));
    bytes = QFileInfo(out.filePath("one.pdf")).size();
  }
  const double reports = timer.nsecsElapsed() / 1e6 / rounds;
  // BENCH_REPORTS_KEEP=FILE keeps the unit's PDF, to look at it before and after a change.
  if (const QString keep = qEnvironmentVariable("BENCH_REPORTS_KEEP"); !keep.isEmpty()) {
    QFile::remove(keep);
    QFile::copy(out.filePath("one.pdf"), keep);
  }

  std::printf("one calculation:                         %.1f ms\n", calc);
  std::printf("technical, fan curves, drawing, Ecodesign as PDF: %.1f ms (%lld bytes)\n", reports, bytes);
  std::printf("  of which preparing %.1f ms, building %.1f ms, painting and writing %.1f ms\n", preparing, building,
              reports - preparing - building);
  std::printf("ratio reports / calculation:             %.2f\n", reports / calc);
  std::fflush(stdout);
  for (const int n : {aggregates, 10 * aggregates}) {
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QCoreApplication::applicationFilePath(), {"--project", QString::number(n)});
    run.waitForFinished(-1);
    const QStringList f = QString::fromUtf8(run.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (run.exitCode() != 0 || f.size() != 5) {
      std::printf("project of %d aggregates: the run failed\n", n);
      return 1;
    }
    std::printf("project of %d aggregates as one PDF:    %s ms (%s ms preparing, %.1f ms per aggregate, %s bytes), "
                "peak memory %s MB\n",
                n, qPrintable(f[1]), qPrintable(f[2]), f[1].toDouble() / n, qPrintable(f[3]), qPrintable(f[4].trimmed()));
  }
  return 0;
}
