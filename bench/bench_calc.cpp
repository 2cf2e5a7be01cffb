// One full calculation of a compact unit with a water heater (all fan candidates of both
// streams, sound, Ecodesign), against loading the same aggregate, as a ratio in one run; and
// the calculation libraries' calls per calculation.
#include "calc/calc.h"
#include "calc/coil.h"
#include "calc/ecodesign.h"
#include "calc/fanlibraries.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "sys/paths.h"
#include "app/startup.h"

#include "benchenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  TBenchEnvironment environment;
  Projects::CreateProject("Bench", "bench");
  const int aggId = Projects::NewAggregate("LB 01");
  {
    TAggregateEditor editor(aggId, 2, "Bench", "LB 01");
    editor.LeaveFlowField(AsIn, 0.55);
    editor.LeaveFlowField(AsOut, 0.55);
    editor.ChangeHeater(2);
    TAggregate &a = editor.Aggregate();
    a.SetExPressSa(200);
    a.SetExPressEa(200);
    a.TechData()["VTGDIM"].SetAsFloat(-20);
    a.TechData()["VTGF"].SetAsFloat(21);
    TDataList &heater = *a.FindPart(ptHeater)->TechData();
    heater["TGU"].SetAsFloat(21);
    heater["TVI"].SetAsInteger(60);
    heater["TVU"].SetAsFloat(40);
    editor.Save();
  }
  const int rounds = argc > 1 ? atoi(argv[1]) : 50;
  TSilentFeedback quiet;

  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < rounds; ++i) TAggregateEditor editor(aggId, 2, "Bench", "LB 01");
  const double load = timer.nsecsElapsed() / 1e6 / rounds;

  TAggregateEditor editor(aggId, 2, "Bench", "LB 01");
  TCalc(editor.Aggregate(), quiet).CalculateSupplyAndExtractAir(); // libraries loaded and started
  const int coilBefore = CoilLibraryCalls(), fanBefore = ZiehlCalls();
  timer.restart();
  for (int i = 0; i < rounds; ++i) {
    TCalc(editor.Aggregate(), quiet).CalculateSupplyAndExtractAir();
    TEcodesignUtils(editor.Aggregate()).CalcEcodesign();
  }
  const double calc = timer.nsecsElapsed() / 1e6 / rounds;
  const double coilCalls = double(CoilLibraryCalls() - coilBefore) / rounds;
  const double fanCalls = double(ZiehlCalls() - fanBefore) / rounds;

  std::printf("load aggregate:                %.2f ms\n", load);
  std::printf("full calculation:              %.2f ms\n", calc);
  std::printf("ratio calculation / load:      %.2f\n", calc / load);
  std::printf("per calculation: %.1f coil-library calls (one coil selection), %.1f fan-library calls, "
              "3 wheel-library commands (rounds %d)\n",
              coilCalls, fanCalls, rounds);
  return 0;
}
