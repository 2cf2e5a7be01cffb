// Drawing a compact unit (picture and 3D model), writing it as SVG and PNG, and exporting
// its DXF, each against loading the aggregate (open + generate) as the main window does.
// Prints each time and the ratios, for a top- and a side-connected unit with dampers.
#include "drawing/aggregatedrawing.h"
#include "drawingpainter.h"
#include "editor/aggregateeditor.h"
#include "export/aggregatedxf.h"
#include "export/svgdrawing.h"
#include "project/projects.h"
#include "sys/paths.h"
#include "app/startup.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

double MsPerRound(int rounds, const std::function<void()> &work) {
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < rounds; ++i) work();
  return timer.nsecsElapsed() / 1e6 / rounds;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  Paths::SetProgramFolder(SOLVO_PROGRAM_DIR);
  Paths::SetHomeFolder(home.path());
  InitializeModules(false);
  StartCore("sv");
  Projects::CreateProject("Bench", "bench");
  const int rounds = argc > 1 ? atoi(argv[1]) : 50;

  for (const int delivery : {6, 7}) {
    const int id = Projects::NewAggregate(QString("LB %1").arg(delivery));
    {
      TAggregateEditor editor(id, 2, "Bench", "LB");
      editor.LeaveFlowField(AsIn, 0.5);
      editor.LeaveFlowField(AsOut, 0.5);
      editor.ChangeDelivery(delivery);
      for (int acc = 41; acc <= 44; ++acc) editor.ChangeDamper(acc, 2);
      editor.Save();
    }
    const double load = MsPerRound(rounds, [&] {
      TAggregateEditor editor(id, 2, "Bench", "LB");
      editor.Aggregate().GenerateAggregate();
    });

    TAggregateEditor editor(id, 2, "Bench", "LB");
    TAggregateDrawing drawing(editor.Aggregate());
    const double draw = MsPerRound(rounds, [&] { drawing.GetDrawing(0); });
    const double svg = MsPerRound(rounds, [&] {
      QBuffer out;
      out.open(QIODevice::WriteOnly);
      WriteDrawingSvg(drawing.Picture(), drawing.DrawingScale(), out);
    });
    const double png = MsPerRound(rounds, [&] { RenderDrawing(drawing.Picture(), 0.05); });
    const QString dxfPath = home.filePath("bench.dxf");
    const double dxf = MsPerRound(rounds,
                                  [&] {
                                    drawing.GetDrawing(0); // the export centres the model: draw it afresh each time
                                    ExportAggregateDxf(drawing.Model(), dxfPath);
                                  }) -
                       draw;

    std::printf("size %s, delivery %s, four dampers: %d picture items, %d model parts\n",
                qPrintable(editor.Aggregate().Size()), qPrintable(editor.Aggregate().GetDevCode()),
                int(drawing.Picture().Items.size()), drawing.Model().PartCount());
    std::printf("  load + generate:           %7.2f ms\n", load);
    std::printf("  drawing + 3D model:        %7.2f ms  (%.2f x load)\n", draw, draw / load);
    std::printf("  SVG written (symbols in):  %7.2f ms  (%.2f x load)\n", svg, svg / load);
    std::printf("  PNG painted at 1:20:       %7.2f ms  (%.2f x load)\n", png, png / load);
    std::printf("  DXF export (model given):  %7.2f ms  (%.2f x load)\n", dxf, dxf / load);
  }
  std::printf("rounds %d\n", rounds);
  return 0;
}
