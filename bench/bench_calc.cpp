// One full calculation of a compact unit with a water heater (all fan candidates of both
// streams, sound, Ecodesign), against loading the same aggregate, as a ratio in one run; and
// the calculation libraries' calls per calculation; and a comparison of four variants (sizes
// and wheels, each copied from the unit and calculated) against one live calculation.
#include "calc/calc.h"
#include "calc/coil.h"
#include "calc/ecodesign.h"
#include "calc/fanlibraries.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "session/designsession.h"
#include "session/variantcomparison.h"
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

  // Four variants of the unit, its results stale so that each variant is calculated, against
  // one live run of the unit (calculation, Ecodesign, the panel's figures).
  double live = 0, compare = 0, copyMs = 0, applyMs = 0, summaryMs = 0;
  {
    auto session = TDesignSession::Open("Bench", "LB 01");
    session->CalculateLive();
    const int compareRounds = std::max(1, rounds / 5);
    timer.restart();
    for (int i = 0; i < compareRounds * 4; ++i) {
      session->CalculateLive();
      (void)session->Summary();
    }
    live = timer.nsecsElapsed() / 1e6 / (compareRounds * 4);
    session->Editor().SetExternalPressure(AsIn, 210, "press_sa");
    timer.restart();
    for (int i = 0; i < compareRounds; ++i) {
      TVariantComparison comparison(*session);
      for (const char *size : {"550", "700"})
        for (const char *wheel : {"1", "5"}) comparison.Add({{"size", size}, {"wheel", wheel}});
    }
    compare = timer.nsecsElapsed() / 1e6 / compareRounds;
    // Where a variant's time goes: the copy (the unit's rows written and read back inside a
    // rolled-back transaction), the choice, the calculation, the figures.
    const int parts = std::max(4, rounds / 5);
    timer.restart();
    for (int i = 0; i < parts; ++i) (void)session->Copy();
    copyMs = timer.nsecsElapsed() / 1e6 / parts;
    auto copy = session->Copy();
    timer.restart();
    for (int i = 0; i < parts; ++i) {
      copy->Editor().ClickSize(i % 2 ? "550" : "700");
      copy->Aggregate().GenerateAggregate();
    }
    applyMs = timer.nsecsElapsed() / 1e6 / parts;
    timer.restart();
    for (int i = 0; i < parts; ++i) (void)copy->Summary();
    summaryMs = timer.nsecsElapsed() / 1e6 / parts;
  }

  std::printf("load aggregate:                %.2f ms\n", load);
  std::printf("full calculation:              %.2f ms\n", calc);
  std::printf("ratio calculation / load:      %.2f\n", calc / load);
  std::printf("per calculation: %.1f coil-library calls (one coil selection), %.1f fan-library calls, "
              "3 wheel-library commands (rounds %d)\n",
              coilCalls, fanCalls, rounds);
  std::printf("live calculation with figures: %.2f ms\n", live);
  std::printf("comparison of four variants:   %.2f ms\n", compare);
  std::printf("ratio comparison / live run:   %.2f (at most 4)\n", compare / live);
  std::printf("per variant: copy %.2f ms, choice %.2f ms, calculation %.2f ms, figures %.2f ms\n", copyMs, applyMs,
              calc, summaryMs);
  return 0;
}
