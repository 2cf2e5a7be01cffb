// Connections, look-up cache, temporary database, transactions and the project-file upgrade.
#include "testenv.h"
#include "data/datamodule.h"
#include "project/projects.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
QString DbVersion() {
  QSqlQuery q(dmData().ProjConnection().Database());
  return q.exec("select app_version from db_info") && q.next() ? q.value(0).toString() : "<none>";
}
QByteArray Digest(const QString &file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
// Opens a copy of an old-format project file, possibly reshaped by a statement.
void OpenOldProject(const QString &name, const QString &sql = QString()) {
  const QString built = TestEnv::DatabaseFromScript("proj_0005.sql", name + ".build.fdb");
  const QString target = Paths::ProjectFolder() + name + ".fdb";
  QFile::remove(target);
  ASSERT_TRUE(QFile::copy(built, target));
  Projects::SelectProject(name);
  if (!sql.isEmpty()) {
    QSqlQuery q(dmData().ProjConnection().Database());
    for (const QString &s : sql.split(';', Qt::SkipEmptyParts)) Exec(q, s);
    dmData().ProjConnection().ForgetSchema();
  }
}
} // namespace

TEST(DataModule, CompareVersions) {
  struct Case {
    const char *a;
    const char *b;
    int result;
  };
  const Case cases[] = {{"1.10.0.0", "1.9.0.0", 1}, {"0.0.0.5", "0.0.0.7", -1},  {"1.0", "1.0.0.0", 0},
                        {"x.1", "0.1", 0},          {"0.0.0.31", "0.0.0.31", 0}, {"2", "1.99.99.99", 1}};
  for (const Case &c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " " << c.b;
}

TEST(DataModule, OldProjectGetsBothColumnsAndTheProgramVersion) {
  OpenOldProject("old5");
  TConnection &con = dmData().ProjConnection();
  EXPECT_FALSE(con.ColumnExists("CALC_FILTER", "FRONT_VELOCITY"));
  dmData().PatchProjData();
  EXPECT_TRUE(con.ColumnExists("CALC_FILTER", "front_velocity"));
  EXPECT_TRUE(con.ColumnExists("CALC_FAN", "FAN_NAME"));
  EXPECT_TRUE(con.ColumnExists("DIM_DATA", "RFFS"));
  // The cover's fields, empty in an old project.
  for (const char *column : {"PROJ_CUSTOMER", "PROJ_REFERENCE", "PROJ_QUOTE_NO", "PROJ_REVISION"})
    EXPECT_TRUE(con.ColumnExists("PROJ", column)) << column;
  EXPECT_EQ(Projects::ReadProjectInfo().Customer, QString());
  QSqlQuery rffs(con.Database());
  Exec(rffs, "select count(*) from DIM_DATA where RFFS is null or RFFS <> 50");
  ASSERT_TRUE(rffs.next());
  EXPECT_EQ(rffs.value(0).toInt(), 0);
  EXPECT_EQ(DbVersion(), TConfig::GetApplicationVersion());
}

TEST(DataModule, PatchLeavesCompleteAndNewerFilesAlone) {
  // 0.0.0.5 but every column and index present: nothing to change, version kept.
  QString complete = "alter table CALC_FILTER add column FRONT_VELOCITY double null;"
                     "alter table CALC_FAN add column FAN_NAME varchar(30) null;"
                     "alter table AGG add column AGG_CHANGE integer not null default 0;"
                     "alter table AGG add column AGG_CALC_DIGEST varchar(64) null;"
                     "alter table AGG add column AGG_CALC_DATE varchar(30) null;"
                     "alter table DIM_DATA add column RFFS double null;"
                     "alter table PROJ add column PROJ_CUSTOMER varchar(100) null;"
                     "alter table PROJ add column PROJ_REFERENCE varchar(100) null;"
                     "alter table PROJ add column PROJ_QUOTE_NO varchar(50) null;"
                     "alter table PROJ add column PROJ_REVISION varchar(20) null";
  {
    OpenOldProject("indexes5");
    QSqlQuery q(dmData().ProjConnection().Database());
    dmData().PatchProjData();
    // The index statements of a patched file, to build a complete old file with.
    Exec(q, "select sql from sqlite_master where type='index' and sql is not null");
    while (q.next()) complete += ";" + q.value(0).toString();
  }
  OpenOldProject("complete5", complete);
  dmData().PatchProjData();
  EXPECT_EQ(DbVersion(), "0.0.0.5");
  // A file of a newer program is not touched at all.
  OpenOldProject("newer", "update db_info set app_version='99.0.0.0'");
  const QString file = Paths::ProjectFolder() + "newer.fdb";
  dmData().CloseProjectConnection();
  const QByteArray before = Digest(file);
  Projects::SelectProject("newer");
  dmData().PatchProjData();
  dmData().CloseProjectConnection();
  EXPECT_EQ(Digest(file), before);
  // A file from the template of this version needs no patch.
  TestEnv::NewProject("fresh");
  EXPECT_EQ(DbVersion(), TConfig::GetApplicationVersion());
  dmData().PatchProjData();
  EXPECT_EQ(DbVersion(), TConfig::GetApplicationVersion());
}

// Whether a file has columns this version does not know is kept per file and schema: a
// column another program adds between two openings is seen at the second.
TEST(DataModule, AColumnAddedByAnotherProgramMakesTheNextOpeningReadOnly) {
  TestEnv::NewProject("grows");
  Projects::SelectProject("grows");
  EXPECT_TRUE(dmData().ProjectReadOnlyReason().isEmpty());
  dmData().CloseProjectConnection();
  Projects::SelectProject("grows"); // the same file and schema: the kept answer
  EXPECT_TRUE(dmData().ProjectReadOnlyReason().isEmpty());
  dmData().CloseProjectConnection();
  {
    TConnection other("OtherProgram", false);
    other.Open(Paths::ProjectFolder() + "grows.fdb");
    QSqlQuery q(other.Database());
    Exec(q, "alter table AGG_INFO add column NEW_CHOICE integer default 7");
  }
  Projects::SelectProject("grows");
  const QString reason = dmData().ProjectReadOnlyReason();
  EXPECT_TRUE(reason.contains("kan bara läsa")) << reason.toStdString();
  dmData().CloseProjectConnection();
}

TEST(DataModule, OldProjectGetsTheSaveCounterAndTheTemplatesIndexes) {
  OpenOldProject("old5ix");
  QSqlQuery q(dmData().ProjConnection().Database());
  Exec(q, "insert into AGG (AGG_NAME, PROJ_ID, AGG_SERIE_ID) values ('A', 1, 2)");
  dmData().PatchProjData();
  TConnection &con = dmData().ProjConnection();
  EXPECT_TRUE(con.ColumnExists("AGG", "AGG_CHANGE"));
  Exec(q, "select AGG_CHANGE from AGG");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 0); // existing rows start at 0
  auto indexes = [&] {
    QStringList names;
    Exec(q, "select name from sqlite_master where type='index' and name like 'IX_%' order by name");
    while (q.next()) names << q.value(0).toString();
    return names;
  };
  QStringList expected = ProjectIndexNames();
  expected.sort();
  EXPECT_EQ(indexes(), expected);
  // The template has the same indexes, so that both kinds of file look up alike.
  TestEnv::NewProject("fresh_ix");
  q = QSqlQuery(dmData().ProjConnection().Database());
  EXPECT_EQ(indexes(), expected);
  EXPECT_TRUE(dmData().ProjConnection().ColumnExists("AGG", "AGG_CHANGE"));
  // The look-ups by aggregate use them.
  Exec(q, "explain query plan select * from AGG_PART where AGG_ID=1");
  ASSERT_TRUE(q.next());
  EXPECT_TRUE(q.value(3).toString().contains("INDEX")) << q.value(3).toString().toStdString();
}

TEST(DataModule, FileWithoutVersionTableIsPatchedAndStamped) {
  OpenOldProject("noinfo", "drop table db_info");
  dmData().PatchProjData();
  EXPECT_TRUE(dmData().ProjConnection().ColumnExists("CALC_FAN", "FAN_NAME"));
  EXPECT_EQ(DbVersion(), TConfig::GetApplicationVersion());
}

TEST(DataModule, SysLookupRunsOneQueryPerKeyAndField) {
  const int before = dmData().SysLookupQueries();
  const QVariant a = dmData().SysLookup("HEATER_TYPE", "HEATER_TYPE_ID", 3, "HEATER_TYPE");
  const QVariant b = dmData().SysLookup("HEATER_TYPE", "HEATER_TYPE_ID", 3, "HEATER_TYPE");
  EXPECT_EQ(dmData().SysLookupQueries(), before + 1);
  EXPECT_EQ(a, b);
  const QVariant code = dmData().SysLookup("HEATER_TYPE", "HEATER_TYPE_ID", 3, "HEATER_CODE");
  EXPECT_EQ(dmData().SysLookupQueries(), before + 2);
  EXPECT_NE(code, a);
  EXPECT_TRUE(dmData().SysLookup("HEATER_TYPE", "HEATER_TYPE_ID", 404, "HEATER_CODE").isNull());
  EXPECT_TRUE(dmData().SysLookup("HEATER_TYPE", "HEATER_TYPE_ID", 404, "HEATER_CODE").isNull());
  EXPECT_EQ(dmData().SysLookupQueries(), before + 3); // a missing row is cached too
  EXPECT_THROW(dmData().SysLookup("NO_TABLE", "X", 1, "Y"), EDatabaseError);
}

TEST(DataModule, ChoiceListsAreReadOnceInTheirOrder) {
  const TLookupList &deliveries = dmData().qDelivery;
  ASSERT_EQ(deliveries.Items().size(), 4u);
  EXPECT_EQ(deliveries.Items()[0].Id, 6); // by series, then by each series' order
  EXPECT_EQ(deliveries.Items()[2].Id, 2);
  ASSERT_NE(deliveries.Find(7), nullptr);
  EXPECT_EQ(deliveries.Find(7)->Record.value("dev_code").toString(), "S");
  EXPECT_EQ(deliveries.Find(7)->Text, "Sidoanslutet"); // as stored; translated where shown
  EXPECT_EQ(deliveries.Find(404), nullptr);
  EXPECT_EQ(dmData().qStyrType.Items().back().Id, 3);
}

TEST(DataModule, TemporaryDatabaseLivesAsLongAsItsConnection) {
  {
    IDBQuery temp = dmData().GetTempQuery();
    Exec(temp->Query(), "create table rep_test (x INTEGER)");
  }
  const QString file = dmData().TempFileName();
  EXPECT_TRUE(QFileInfo(file).fileName().startsWith('~'));
  EXPECT_TRUE(QFile::exists(file));
  dmData().CloseTempConnection();
  EXPECT_FALSE(QFile::exists(file));
  IDBQuery again = dmData().GetTempQuery(); // a new file from the template
  EXPECT_FALSE(again->TableExists("rep_test"));
}

TEST(DataModule, TransactionRollsBack) {
  TestEnv::NewProject("tx");
  dmData().AlterTransactionState(tsStart);
  dmData().AlterTransactionState(tsStart); // already active: no nesting
  Projects::InsertAggregate("x", "", 2);
  dmData().AlterTransactionState(tsRollback);
  EXPECT_TRUE(Projects::ListAggregates().empty());
  dmData().AlterTransactionState(tsCommit); // none active: nothing happens
}

TEST(DataModule, MissingOrBrokenSystemDatabaseNamesTheFile) {
  QTemporaryDir program;
  QDir().mkpath(program.path() + "/Data");
  Paths::SetProgramFolder(program.path());
  // A module of its own connections: the process's stay as they are.
  try {
    TdmData data(QString("@broken"));
    FAIL() << "no error";
  } catch (const EError &e) {
    EXPECT_TRUE(e.Message().contains(program.path() + "/Data/SysData.fdb"));
  }
  QFile junk(program.path() + "/Data/SysData.fdb");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  EXPECT_THROW(TdmData data(QString("@broken")), EError);
  Paths::SetProgramFolder(TestEnv::ProgramFolder());
}

TEST(DataModule, ProjectFileThatIsNoDatabaseFailsNamingTheProject) {
  const QString file = Paths::ProjectFolder() + "junk.fdb";
  QFile junk(file);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is not a database, but a user's file");
  junk.close();
  const QByteArray before = Digest(file);
  try {
    Projects::SelectProject("junk");
    FAIL() << "no error";
  } catch (const EError &e) {
    EXPECT_TRUE(e.Message().contains("junk")) << e.Message().toStdString();
  }
  EXPECT_EQ(Digest(file), before);
}

TEST(DataModule, ColumnsReadAtAnEarlierOpeningFollowAChangedSchema) {
  TestEnv::NewProject("schema1");
  TConnection &con = dmData().ProjConnection();
  EXPECT_FALSE(con.ColumnExists("CALC_FAN", "EXTRA"));
  const QString file = con.FileName();
  dmData().CloseProjectConnection();
  {
    // Another program adds a column while the file is closed here.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(file);
    ASSERT_TRUE(other.open());
    QSqlQuery q(other);
    Exec(q, "alter table CALC_FAN add column EXTRA double null");
  }
  QSqlDatabase::removeDatabase("other");
  Projects::SelectProject("schema1");
  EXPECT_TRUE(con.ColumnExists("CALC_FAN", "EXTRA"));

  // ... and while it is open: selecting the project again reads the schema again.
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(file);
    ASSERT_TRUE(other.open());
    QSqlQuery q(other);
    Exec(q, "alter table CALC_FAN add column EXTRA2 double null");
  }
  QSqlDatabase::removeDatabase("other");
  Projects::SelectProject("schema1");
  EXPECT_TRUE(con.ColumnExists("CALC_FAN", "EXTRA2"));

  // A new file under the same name has its own columns.
  dmData().CloseProjectConnection();
  QFile::remove(file);
  TestEnv::NewProject("schema1");
  EXPECT_FALSE(con.ColumnExists("CALC_FAN", "EXTRA"));
  EXPECT_TRUE(con.ColumnExists("CALC_FAN", "PTOT"));

  // A connection closed twice (closed, then gone) leaves the next one the file's columns.
  {
    TConnection once("closed twice", true);
    once.Open(file);
    EXPECT_TRUE(once.ColumnExists("CALC_FAN", "PTOT"));
    once.Close();
  }
  dmData().CloseProjectConnection();
  Projects::SelectProject("schema1");
  EXPECT_TRUE(con.ColumnExists("CALC_FAN", "PTOT"));
}
