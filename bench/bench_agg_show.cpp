// What `agg show` does (select the project, find the aggregate by name, bring the file up to
// date, load and generate the aggregate, measure it) on a project of one aggregate and on one
// of 5 000. Prints both and their ratio.
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"

#include "benchenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

void MakeProject(const QString &project, int aggregates) {
  Projects::CreateProject(project, "bench");
  const int id = Projects::NewAggregate("LB 0");
  {
    TAggregateEditor editor(id, 2, project, "LB 0");
    editor.LeaveFlowField(AsIn, 0.5);
    editor.LeaveFlowField(AsOut, 0.5);
    editor.Save();
  }
  // The others as copies of its rows, in one transaction.
  TProjectTransaction transaction;
  QSqlQuery q(dmData().ProjConnection().Database());
  for (int i = 1; i < aggregates; ++i) {
    Exec(q, "insert into AGG (AGG_NAME, AGG_DESC, PROJ_ID, AGG_SERIE_ID) values (?, '', 1, 2)",
         {QString("LB %1").arg(i)});
    const int newId = q.lastInsertId().toInt();
    for (const char *table : Projects::CopiedTables) Projects::CopyTableRows(id, newId, table);
  }
  transaction.Commit();
}

double ShowOnce(const QString &project) {
  Projects::SelectProject(project);
  const TAggregateRec agg = Projects::FindAggregateByName(1, "LB 0", project);
  dmData().PatchProjData();
  TAggregateEditor editor(agg.AGG_ID, agg.AGG_SERIE_ID, project, agg.AGG_NAME);
  TAggregate &a = editor.Aggregate();
  const IPartList supply = a.GetParts(AsIn);
  return a.GetWidth(false, false) + a.GetHeight() + a.GetDepth() + double(supply->Count());
}

double Time(const QString &project, int rounds) {
  double sink = 0;
  ShowOnce(project); // caches warm
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < rounds; ++i) sink += ShowOnce(project);
  const double ms = timer.nsecsElapsed() / 1e6 / rounds;
  return sink > 0 ? ms : -ms;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  TBenchEnvironment environment;
  const int rounds = argc > 1 ? atoi(argv[1]) : 50;
  const int many = argc > 2 ? atoi(argv[2]) : 5000;
  MakeProject("One", 1);
  MakeProject("Many", many);
  // Alternated, so that a slow moment of the machine does not fall on one side only.
  double one = 0, lots = 0;
  for (int pass = 0; pass < 3; ++pass) {
    one += Time("One", rounds);
    lots += Time("Many", rounds);
  }
  one /= 3;
  lots /= 3;
  std::printf("agg show, project of 1 aggregate:     %.2f ms\n", one);
  std::printf("agg show, project of %d aggregates: %.2f ms\n", many, lots);
  std::printf("ratio %.2f (rounds %d)\n", lots / one, rounds);
  return 0;
}
