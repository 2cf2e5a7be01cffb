#include "painting.h"
#include "comparecommands.h"
#include "drawcommands.h"
#include "reportcommands.h"
#ifdef SOLVO_WITH_CHARTS
#include "chartwriter.h"
#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <type_traits>

extern "C" __attribute__((visibility("default"))) int SolvoPaintingMain(int &argc, char **argv,
                                                                         TPaintingCommands &commands,
                                                                         TRunWithApplication run) {
  commands.Drawing = DrawCommands::Drawing;
  commands.View = DrawCommands::View;
  commands.Dxf = DrawCommands::Dxf;
  commands.Ifc = DrawCommands::Ifc;
  commands.ProjectIfc = DrawCommands::ProjectIfc;
  commands.AggReport = ReportCommands::AggReport;
  commands.ProjectCalc = ReportCommands::ProjectCalc;
  commands.ProjectReport = ReportCommands::ProjectReport;
  commands.Compare = CompareCommands::Compare;
  // The drawing is painted with QtGui and the charts with Qt Charts (graphics view, hence a
  // QApplication).
#ifdef SOLVO_WITH_CHARTS
  QApplication app(argc, argv);
  RegisterChartWriter();
#else
  QGuiApplication app(argc, argv);
#endif
  return run(app);
}
static_assert(std::is_same_v<decltype(&SolvoPaintingMain), TPaintingMain>);
