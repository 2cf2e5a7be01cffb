// Creating an aggregate as the window and solvo-cli do it (the row and its defaults in one
// transaction), the older two-commit way (new, then init + generate + save), and loading
// (load + generate), against a bare SQLite transaction that writes the same number of rows.
// Prints each and the ratios.
#include "data/aggregaterows.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "session/designsession.h"
#include "sys/paths.h"
#include "app/startup.h"
#include "sys/sysfunc.h"

#include "benchenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

int RowsOfAggregate(int aggId) {
  QSqlQuery q(dmData().ProjConnection().Database());
  int rows = 0;
  for (const char *const *tables : {AggregatePartTables, AggregateTables})
    for (int i = 0; i < (tables == AggregatePartTables ? 9 : 10); ++i) {
      Exec(q, QString("select count(*) from %1 where AGG_ID=?").arg(tables[i]), {aggId});
      if (q.next()) rows += q.value(0).toInt();
    }
  return rows;
}

void BareTransaction(const QByteArray &file, int rows) {
  sqlite3 *db = nullptr;
  sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, "insert into CALC_FAN (AGG_ID, AIRSTREAM, PTOT, Q, FN, MN) values (?, 'T', ?, ?, ?, ?)", -1,
                     &st, nullptr);
  for (int i = 0; i < rows; ++i) {
    sqlite3_bind_int(st, 1, 100000 + i);
    for (int c = 2; c <= 5; ++c) sqlite3_bind_double(st, c, i * 1.5 + c);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  TBenchEnvironment environment;
  Projects::CreateProject("Bench", "bench");
  const int rounds = argc > 1 ? atoi(argv[1]) : 100;

  QElapsedTimer timer, part;
  // As the "Nytt aggregat" dialog and solvo-cli's agg new make a unit.
  timer.start();
  for (int i = 0; i < rounds; ++i) TDesignSession::Create("Bench", QString("LB new %1").arg(i));
  const double create = timer.nsecsElapsed() / 1e6 / rounds;

  // The row committed first, then the unit edited and saved in a second commit.
  timer.restart();
  int lastId = 0;
  double tNew = 0, tOpen = 0, tEdit = 0, tSave = 0;
  for (int i = 0; i < rounds; ++i) {
    part.start();
    lastId = Projects::NewAggregate(QString("LB %1").arg(i));
    tNew += part.nsecsElapsed() / 1e6;
    part.start();
    TAggregateEditor editor(lastId, 2, "Bench", "LB");
    tOpen += part.nsecsElapsed() / 1e6;
    part.start();
    editor.LeaveFlowField(AsIn, 0.5);
    editor.LeaveFlowField(AsOut, 0.5);
    for (int acc = 41; acc <= 44; ++acc) editor.ChangeDamper(acc, 2);
    tEdit += part.nsecsElapsed() / 1e6;
    part.start();
    editor.Save();
    tSave += part.nsecsElapsed() / 1e6;
  }
  const double twoCommits = timer.nsecsElapsed() / 1e6 / rounds;

  // The same edits with everything in one transaction, one commit.
  timer.restart();
  for (int i = 0; i < rounds; ++i) {
    TProjectTransaction transaction;
    const int id = Projects::NewAggregate(QString("LB one %1").arg(i));
    TAggregateEditor editor(id, 2, "Bench", "LB");
    editor.LeaveFlowField(AsIn, 0.5);
    editor.LeaveFlowField(AsOut, 0.5);
    for (int acc = 41; acc <= 44; ++acc) editor.ChangeDamper(acc, 2);
    editor.Save();
    transaction.Commit();
  }
  const double createOne = timer.nsecsElapsed() / 1e6 / rounds;

  timer.restart();
  for (int i = 0; i < rounds; ++i) {
    TAggregateEditor editor(lastId, 2, "Bench", "LB");
    editor.Aggregate().GenerateAggregate();
  }
  const double load = timer.nsecsElapsed() / 1e6 / rounds;

  const int rows = RowsOfAggregate(lastId);
  const QByteArray file = (Paths::ProjectFolder() + "Bench.fdb").toUtf8();
  dmData().CloseProjectConnection();
  timer.restart();
  for (int i = 0; i < rounds; ++i) BareTransaction(file, rows);
  const double bare = timer.nsecsElapsed() / 1e6 / rounds;

  std::printf("aggregate with 11 sections, %d rows\n", rows);
  std::printf("create (one transaction):     %.2f ms\n", create);
  std::printf("new, then edit + save:        %.2f ms\n", twoCommits);
  std::printf("  of which new %.2f, open %.2f, flows and dampers %.2f, save %.2f ms\n", tNew / rounds, tOpen / rounds,
              tEdit / rounds, tSave / rounds);
  std::printf("the same in one commit:       %.2f ms\n", createOne);
  std::printf("load + generate:              %.2f ms\n", load);
  std::printf("bare transaction, %d rows:    %.2f ms\n", rows, bare);
  std::printf("ratios to the bare transaction: create %.1f (edited: two commits %.1f, one commit %.1f), load %.1f "
              "(rounds %d)\n",
              create / bare, twoCommits / bare, createOne / bare, load / bare, rounds);
  return 0;
}
