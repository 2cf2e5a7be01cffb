// Projects and aggregates as the project browser handles them.
#include "data/aggregaterows.h"
#include "testenv.h"
#include "data/datamodule.h"
#include "project/projects.h"
#include "sys/errors.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
QStringList ProjectNames(const QString &filter = QString()) {
  QStringList names;
  for (const TProjectRec &p : Projects::ListProjects(filter)) names << p.PROJ_NAME;
  return names;
}
int Count(const QString &sql, const QVariantList &params = {}) {
  QSqlQuery q(dmData().ProjConnection().Database());
  Exec(q, sql, params);
  return q.next() ? q.value(0).toInt() : -1;
}
QStringList ProjectFiles() { return QDir(Paths::ProjectFolder()).entryList(QDir::Files); }
} // namespace

TEST(Projects, CreateListAndFilter) {
  const QString name = "Kv. Åkern 'A'";
  Projects::CreateProject(name, "Eva");
  EXPECT_TRUE(QFile::exists(Paths::ProjectFolder() + name + ".fdb"));
  EXPECT_EQ(Count("select count(*) from PROJ where PROJ_NAME=? and PROJ_USER='Eva'", {name}), 1);
  EXPECT_TRUE(ProjectNames().contains(name));
  for (const char *n : {"xAbc", "ab", "a_b"}) Projects::CreateProject(n, "");
  QStringList filtered = ProjectNames("ab");
  filtered.sort();
  EXPECT_EQ(filtered, QStringList({"ab", "xAbc"}));
  EXPECT_TRUE(Projects::ValidateProjectName("ok name").isEmpty());
}

TEST(Projects, RefusedNamesTouchNoFile) {
  const QStringList before = ProjectFiles();
  const QString tooLong(31, 'x');
  for (const QString &bad : {QString(), QString("a/b"), QString(".."), QString("../x"),
                             QString("a:b"), QString("a;b"), QString(".hidden"), tooLong,
                             QString("tab\tname"), QString("a\\b")}) {
    EXPECT_THROW(Projects::CreateProject(bad, "u"), EError) << bad.toStdString();
  }
  EXPECT_EQ(ProjectFiles(), before);
  EXPECT_TRUE(Projects::ValidateProjectName(QString(30, 'x')).isEmpty());
}

TEST(Projects, ExistingNameInAnyCaseIsRefusedAndTheFileKept) {
  Projects::CreateProject("Hus", "");
  Projects::InsertAggregate("AHU 1", "", 2);
  for (const char *n : {"Hus", "HUS", "hus"}) {
    try {
      Projects::CreateProject(n, "");
      FAIL() << n;
    } catch (const EError &e) {
      EXPECT_EQ(e.Message(), Tr("Ett projekt med samma namn finns redan."));
    }
  }
  Projects::SelectProject("Hus");
  EXPECT_EQ(Projects::ListAggregates().size(), 1u);
}

TEST(Projects, RenameAndDelete) {
  Projects::CreateProject("Gammal", "");
  Projects::CreateProject("Annan", "");
  Projects::InsertAggregate("LB 1", "", 2);
  EXPECT_THROW(Projects::RenameProject("Gammal", "annan"), EError); // would overwrite Annan
  EXPECT_THROW(Projects::RenameProject("Gammal", "x/y"), EError);
  EXPECT_TRUE(ProjectNames().contains("Gammal"));
  Projects::RenameProject("Gammal", "Ny 'rapport'");
  EXPECT_FALSE(ProjectNames().contains("Gammal"));
  EXPECT_EQ(Count("select count(*) from PROJ where PROJ_NAME=?", {"Ny 'rapport'"}), 1);
  try {
    Projects::DeleteProject("Annan");
    FAIL();
  } catch (const EError &e) {
    EXPECT_EQ(e.Message(), Tr("Projektet måste vara tomt om det ska tas bort"));
  }
  EXPECT_TRUE(ProjectNames().contains("Annan"));
  Projects::DeleteProject("Ny 'rapport'");
  EXPECT_FALSE(ProjectNames().contains("Ny 'rapport'"));
}

TEST(Projects, AggregatesNewRenameCopyDelete) {
  Projects::CreateProject("Aggs", "");
  const int id = Projects::NewAggregate("AHU 1");
  EXPECT_THROW(Projects::NewAggregate("AHU 1"), EError);
  EXPECT_THROW(Projects::NewAggregate(""), EError);
  Projects::RenameAggregate(id, "AHU 1", "Plan 2");
  Projects::RenameAggregate(id, "AHU 1", ""); // an empty note keeps the stored one
  std::vector<TAggregateRec> list = Projects::ListAggregates();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].AGG_DESC, "Plan 2");
  EXPECT_EQ(list[0].AGG_SERIE_ID, 2);
  EXPECT_FALSE(list[0].AGG_SERIE.isEmpty());

  QSqlQuery q(dmData().ProjConnection().Database());
  for (const char *t : Projects::CopiedTables)
    if (QString(t) != "FREEROWS") Exec(q, QString("insert into %1 (AGG_ID) values (?)").arg(t), {id});
  Exec(q, "insert into FREEROWS (agg_id, benamning, antal, pris) values (?, 'Extra', 2, 100)", {id});
  Exec(q, "insert into AGG_PART (AGG_ID, AGG_PART_ID, INTERNAL_ID) values (?, 1, 2)", {id});
  Exec(q, "update AGG_INFO set FLOW_SA = 0.55, AGG_SIZE = '350' where AGG_ID = ?", {id});
  Exec(q, "insert into CALC_FAN (AGG_ID, AIRSTREAM, PTOT) values (?, 'T', 400)", {id});

  const int copy = Projects::CopyAggregate(list[0]);
  list = Projects::ListAggregates();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].AGG_NAME, Format(Tr("Kopia av %s"), {"AHU 1"}));
  EXPECT_EQ(Count("select count(*) from AGG_PART where AGG_ID=?", {copy}), 2);
  EXPECT_EQ(Count("select count(*) from AGG_INFO where AGG_ID=? and FLOW_SA=0.55 and AGG_SIZE='350'", {copy}), 1);
  EXPECT_EQ(Count("select count(*) from FREEROWS where agg_id=? and benamning='Extra'", {copy}), 1);
  EXPECT_EQ(Count("select count(*) from CALC_FAN where AGG_ID=?", {copy}), 0);
  // New surrogate keys in the generic tables.
  EXPECT_EQ(Count("select count(distinct DIM_DATA_ID) from DIM_DATA"), 2);

  Projects::DeleteAggregate(id);
  for (const char *t : AggregatePartTables)
    EXPECT_EQ(Count(QString("select count(*) from %1 where AGG_ID=?").arg(t), {id}), 0) << t;
  for (const char *t : AggregateTables)
    EXPECT_EQ(Count(QString("select count(*) from %1 where AGG_ID=?").arg(t), {id}), 0) << t;
  EXPECT_EQ(Count("select count(*) from AGG_PART where AGG_ID=?", {copy}), 2);
}

TEST(Projects, CopySkipsATableTheFileLacks) {
  Projects::CreateProject("Lacks", "");
  const int id = Projects::InsertAggregate("A", "", 2);
  QSqlQuery q(dmData().ProjConnection().Database());
  Exec(q, "drop table KYL_DATA");
  Exec(q, "insert into VARM_DATA (AGG_ID, AIRSTREAM) values (?, 'T')", {id});
  dmData().ProjConnection().ForgetSchema();
  TAggregateRec rec;
  rec.AGG_ID = id;
  rec.AGG_NAME = "A";
  rec.AGG_SERIE_ID = 2;
  rec.PROJ_ID = 1;
  const int copy = Projects::CopyAggregate(rec);
  EXPECT_EQ(Count("select count(*) from VARM_DATA where AGG_ID=?", {copy}), 1);
}
