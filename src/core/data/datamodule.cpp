#include "data/datamodule.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSet>
#include <QTemporaryFile>
#include <atomic>
#include <functional>

QSqlQuery &TDBQuery::QueryNewInstance() {
  FQuery = std::make_unique<QSqlQuery>(FAdoCon.Database());
  return *FQuery;
}

QSqlQuery &TDBQuery::QueryKeepInstance() {
  if (!FQuery) return QueryNewInstance();
  return *FQuery;
}

void TLookupList::Open(TConnection &connection) {
  FItems.clear();
  QSqlQuery q(connection.Database());
  Exec(q, FSql);
  while (q.next()) {
    const QSqlRecord r = q.record();
    FItems.push_back({r.value(FIdField).toInt(), r.value(FNameField).toString(), r});
  }
}

const TLookupItem *TLookupList::Find(int id) const {
  for (const TLookupItem &item : FItems)
    if (item.Id == id) return &item;
  return nullptr;
}

namespace {
// Counts the changes of the process's product data that a thread's own module must follow.
std::atomic<int> ProductDataGeneration{0};
} // namespace

TdmData::TdmData() : TdmData(QString(), true) { ++ProductDataGeneration; }

void TdmData::CloseAdminSysConnection() {
  FAdmSys.Close();
  FRowsCache.clear();
  ++ProductDataGeneration;
}

TdmData::TdmData(const QString &tag) : TdmData(tag, false) {}

TdmData::TdmData(const QString &tag, bool processModule)
    : FSys("SysData" + tag, true), FProj("ProjData" + tag, false), FTemp("TempData" + tag, false),
      FAdmSys("AdmSysData" + tag, false) {
  const QString file = Paths::SysDataFile();
  try {
    FSys.Open(file);
    if (processModule) {
      MigrateOldUserCopy();
      ReadUserPrices();
    }
    for (TLookupList *list :
         {&qFKlass, &qAGG_TYPE, &qDelivery, &qVVX_TYPE, &qHEATER_TYPE, &qCOOLER_TYPE, &qSpjallType, &qStyrType})
      list->Open(FSys);
  } catch (const EError &e) {
    throw EError(Format(Tr("Kan inte läsa systemdatabasen %s."), {file}) + "\n" + e.Message());
  }
  FTemp.AfterDisconnect = [this] {
    if (!FTempFileName.isEmpty() && QFile::exists(FTempFileName)) QFile::remove(FTempFileName);
  };
}

TdmData::~TdmData() {
  FLookupCache.clear();
  FRowsCache.clear();
  FProj.Close();
  FSys.Close();
  FTemp.Close();
  FAdmSys.Close();
}

// The templates (Empty.fdb, ProjTemp.fdb) stay beside the delivered system database, also once
// the system database is read from a user copy elsewhere.
QString TdmData::GetSysDbPath() const { return QFileInfo(Paths::SharedSysDataFile()).absolutePath() + "/"; }

QString TdmData::GetProjDbPath() const { return Paths::ProjectFolder(); }

void TdmData::SetDatabaseConnectionProject(const QString &dir, const QString &name) {
  const QString file = dir + name + ".fdb";
  // The project that is open already stays open (with its compiled statements) while its
  // name still leads to the same file; a schema another program changed is read again.
  if (FProj.IsOpen() && !FProj.InTransaction() && FProj.FileName() == file && FProj.StillSameFile()) {
    if (FProj.SchemaChanged()) {
      FProj.ForgetSchema();
      FPatchChecked = false;
    }
    FProjectName = name;
    return;
  }
  FProj.Close();
  FProjectName.clear();
  FProjReadOnlyReason.clear();
  FPatchChecked = false;
  FProj.Open(file);
  FProjectName = name;
  FProjReadOnlyReason = NewerProjectMessage(FProj.Database(), GetSysDbPath() + "ProjTemp.fdb", FProj.SchemaKey());
  if (!FProjReadOnlyReason.isEmpty()) Debug().Log(FProj.FileName() + ": " + FProjReadOnlyReason, llNotice);
}

void TdmData::ConnectTemp() {
  if (FTemp.IsOpen()) return;
  QTemporaryFile file(GetTempFolder() + "~XXXXXX");
  file.setAutoRemove(false);
  if (!file.open()) throw EError(file.errorString());
  FTempFileName = file.fileName();
  file.close();
  QFile::remove(FTempFileName);
  if (!QFile::copy(GetSysDbPath() + "Empty.fdb", FTempFileName)) {
    QFile::remove(FTempFileName);
    throw EError(Tr("Kunde ej kopiera fil"));
  }
  QFile::setPermissions(FTempFileName, QFile::ReadOwner | QFile::WriteOwner);
  Debug().Log("TempFileName: " + FTempFileName, llDebug);
  FTemp.Open(FTempFileName);
  // Report tables of one run in a throw-away file: no need to wait for the disk on commit.
  QSqlQuery pragma(FTemp.Database());
  pragma.exec("PRAGMA synchronous=OFF");
  pragma.exec("PRAGMA journal_mode=MEMORY");
}

IDBQuery TdmData::GetTempQuery() {
  ConnectTemp();
  return std::make_shared<TDBQuery>(FTemp);
}

namespace {

// Columns of the user's price list; the delivered list has the same.
const char *const PriceColumns = "prod_kod, prod_text, prod_pris, prod_notering";

// Gives the empty database of `target` a price list with the rows of the one in `sourceFile`.
void CopyPriceList(TConnection &target, const QString &sourceFile) {
  QSqlQuery q(target.Database());
  Exec(q, "attach database ? as source", {sourceFile});
  try {
    Exec(q, "create table price_list (prod_kod VARCHAR(50) PRIMARY KEY, prod_text VARCHAR(120), prod_pris INTEGER, "
            "prod_notering VARCHAR(120))");
    Exec(q, QString("insert into main.price_list (%1) select %1 from source.price_list").arg(PriceColumns));
  } catch (...) {
    q.finish();
    q.exec("detach database source");
    throw;
  }
  Exec(q, "detach database source");
}

// A new database file made complete under a temporary name, then given its name.
void MakeDatabaseFile(const QString &file, const std::function<void(TConnection &)> &fill) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  const QString part = file + ".part";
  QFile::remove(part);
  if (!QFile(part).open(QIODevice::WriteOnly)) throw EError(Format(Tr("Filen %s kan inte skrivas."), {part}));
  QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
  try {
    TConnection building("PriceListBuilding", false);
    building.Open(part);
    fill(building);
    building.Close();
  } catch (...) {
    QFile::remove(part);
    throw;
  }
  if (!QFile::rename(part, file)) {
    QFile::remove(part);
    throw EError(Format(Tr("Filen %s kan inte skrivas."), {file}));
  }
}

} // namespace

void TdmData::MigrateOldUserCopy() {
  const QString old = Paths::OldUserSysDataFile(), prices = Paths::UserPricesFile();
  if (old.isEmpty() || !QFileInfo::exists(old)) return;
  try {
    if (!QFileInfo::exists(prices)) MakeDatabaseFile(prices, [&](TConnection &c) { CopyPriceList(c, old); });
  } catch (const EError &e) {
    // The product data is read from the installed database all the same; the old copy stays
    // for the next start to try again.
    Debug().Log(e.Message(), llError);
    return;
  }
  QFile::remove(old);
  Debug().Log(Format("Price list carried over from %s to %s", {old, prices}), llNotice);
}

void TdmData::ReadUserPrices() {
  const QString prices = Paths::UserPricesFile();
  if (prices.isEmpty() || !QFileInfo::exists(prices)) return;
  QSqlQuery q(FSys.Database());
  Exec(q, "attach database ? as userprices", {prices});
  // Unqualified names find temporary objects first: every reader of price_list sees the
  // user's rows, and the delivered texts without a price for codes the user's list lacks.
  Exec(q, "create temp view price_list as select s.prod_kod as prod_kod, "
          "case when u.prod_kod is null then s.prod_text else u.prod_text end as prod_text, "
          "u.prod_pris as prod_pris, "
          "case when u.prod_kod is null then s.prod_notering else u.prod_notering end as prod_notering "
          "from main.price_list s left join userprices.price_list u on u.prod_kod = s.prod_kod");
  FUserPricesRead = true;
}

QString TdmData::WritablePriceFile() {
  const QString prices = Paths::UserPricesFile();
  if (prices.isEmpty()) return FSys.FileName(); // portable: the system database beside the program
  if (!QFileInfo::exists(prices))
    MakeDatabaseFile(prices, [&](TConnection &c) { CopyPriceList(c, FSys.FileName()); });
  if (!FUserPricesRead) ReadUserPrices();
  return prices;
}

IDBQuery TdmData::GetAdminSysQuery() {
  if (!FAdmSys.IsOpen()) {
    FAdmSys.Open(WritablePriceFile());
    if (FAdmSys.FileName() != FSys.FileName()) {
      // Codes a newer product range brought since the user's list was made get their rows,
      // without a price, so that a list naming them can price them.
      QSqlQuery q(FAdmSys.Database());
      Exec(q, "attach database ? as delivered", {FSys.FileName()});
      Exec(q, QString("insert into main.price_list (%1) select %1 from delivered.price_list d where not exists "
                      "(select 1 from main.price_list u where u.prod_kod = d.prod_kod)")
                  .arg("prod_kod, prod_text, prod_notering"));
      Exec(q, "detach database delivered");
    }
  }
  return std::make_shared<TDBQuery>(FAdmSys);
}

void TdmData::AlterTransactionState(TTransactionState state) {
  switch (state) {
  case tsStart: FProj.BeginTransaction(); break;
  case tsCommit: FProj.Commit(); break;
  case tsRollback: FProj.Rollback(); break;
  }
}

TProjectTransaction::TProjectTransaction(bool write) {
  TConnection &con = dmData().ProjConnection();
  // A newer program's file would lose what this version does not know: it is only read.
  if (write && !dmData().ProjectReadOnlyReason().isEmpty()) throw EError(dmData().ProjectReadOnlyReason());
  if (con.InTransaction()) {
    // A read inside a write is fine; a write inside a read would take its lock too late.
    if (write && !con.InWriteTransaction())
      throw EError("Assertion failure (a write transaction inside a read transaction)");
    return;
  }
  con.BeginTransaction(write);
  FOwner = true;
  if (write) {
    // A writer that waited for the lock may find that the project was renamed or deleted
    // meanwhile; whatever it wrote would go to a file that no longer has a name.
    const QString file = con.FileName();
    if (!con.StillSameFile()) {
      con.Rollback();
      FDone = true;
      throw EError(Format(Tr("Projektet %s finns inte längre."), {QFileInfo(file).completeBaseName()}));
    }
  }
}

TProjectTransaction::~TProjectTransaction() {
  if (FOwner && !FDone && DataModuleExists()) dmData().ProjConnection().Rollback();
}

void TProjectTransaction::Commit() {
  if (!FOwner || FDone) return;
  FDone = true;
  dmData().ProjConnection().Commit();
}

namespace {

// "table.column" in lower case for every column of every table of a database.
QSet<QString> SchemaColumns(const QSqlDatabase &database) {
  QSet<QString> columns;
  QSqlQuery q(database);
  if (!q.exec("select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
              "where m.type = 'table' and m.name not like 'sqlite%'"))
    return columns;
  while (q.next()) columns.insert(q.value(0).toString().toLower() + '.' + q.value(1).toString().toLower());
  return columns;
}

// The template's columns, read once per template file.
const QSet<QString> &KnownColumns(const QString &templateFile) {
  static QHash<QString, QSet<QString>> known;
  auto it = known.find(templateFile);
  if (it != known.end()) return *it;
  QSet<QString> columns;
  {
    TConnection con("ProjTemplateSchema", true);
    try {
      con.Open(templateFile);
      columns = SchemaColumns(con.Database());
    } catch (const EError &) {
      // Without a template nothing can be called unknown; the version stamp still counts.
    }
  }
  return *known.insert(templateFile, columns);
}

} // namespace

QString NewerProjectMessage(const QSqlDatabase &database, const QString &templateFile, const QString &schemaKey) {
  const QString ours = TConfig::GetApplicationVersion();
  QString version;
  {
    QSqlQuery q(database);
    if (q.exec("select app_version from db_info") && q.next()) version = q.value(0).toString().trimmed();
  }
  const int order = version.isEmpty() ? -1 : CompareVersions(version, ours);
  bool newer = order > 0;
  // Columns the template lacks mean a newer program when the stamp is not older (an older
  // file may keep a column that later versions no longer use).
  if (order == 0) {
    // Whether the file has columns the template lacks, by template and file schema.
    static QHash<QString, bool> unknownColumns;
    const QString key = schemaKey.isEmpty() ? QString() : templateFile + '\n' + schemaKey;
    const auto kept = key.isEmpty() ? unknownColumns.constEnd() : unknownColumns.constFind(key);
    if (kept != unknownColumns.constEnd()) {
      newer = *kept;
    } else {
      const QSet<QString> &known = KnownColumns(templateFile);
      if (!known.isEmpty()) {
        const QSet<QString> columns = SchemaColumns(database);
        for (const QString &c : columns)
          if (!known.contains(c)) {
            newer = true;
            break;
          }
      }
      if (!key.isEmpty()) unknownColumns.insert(key, newer);
    }
  }
  if (!newer) return QString();
  return Format(Tr("Projektet är sparat med version %s av programmet; den här versionen (%s) kan bara läsa det."),
                {version.isEmpty() ? QStringLiteral("?") : version, ours});
}

int CompareVersions(const QString &a, const QString &b) {
  const QStringList pa = a.split('.'), pb = b.split('.');
  for (int i = 0; i < 4; ++i) {
    const int x = i < pa.size() ? pa[i].trimmed().toInt() : 0; // not a number: 0
    const int y = i < pb.size() ? pb[i].trimmed().toInt() : 0;
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

namespace {
struct TIndexDef {
  const char *Name, *Table, *Columns;
};
// The indexes of the template (data/projtemp/10_indexes.sql), given to older files too.
const TIndexDef ProjectIndexes[] = {
    {"IX_AGG_PROJ", "AGG", "PROJ_ID"},
    {"IX_AGG_NAME", "AGG", "AGG_NAME"},
    {"IX_AGG_INFO_AGG", "AGG_INFO", "AGG_ID"},
    {"IX_AGG_PART_AGG", "AGG_PART", "AGG_ID"},
    {"IX_FREEROWS_AGG", "FREEROWS", "AGG_ID"},
    {"IX_DIM_DATA_AGG", "DIM_DATA", "AGG_ID"},
    {"IX_CALC_AGG_AGG", "CALC_AGG", "AGG_ID"},
    {"IX_ACC_DATA_AGG", "ACC_DATA", "AGG_ID"},
    {"IX_ENERGI_DATA_AGG", "ENERGI_DATA", "AGG_ID"},
    {"IX_LCC_DATA_AGG", "LCC_DATA", "AGG_ID"},
    {"IX_ECODESIGN_DATA_AGG", "ECODESIGN_DATA", "AGG_ID"},
    {"IX_FAN_TYPE_DATA_AGG", "FAN_TYPE_DATA", "AGG_ID, AIRSTREAM"},
    {"IX_VARM_DATA_AGG", "VARM_DATA", "AGG_ID, AIRSTREAM"},
    {"IX_KYL_DATA_AGG", "KYL_DATA", "AGG_ID, AIRSTREAM"},
    {"IX_CALC_FAN_AGG", "CALC_FAN", "AGG_ID, AIRSTREAM"},
    {"IX_CALC_FILTER_AGG", "CALC_FILTER", "AGG_ID, AIRSTREAM"},
    {"IX_CALC_VVX_AGG", "CALC_VVX", "AGG_ID, AIRSTREAM"},
    {"IX_CALC_VARM_AGG", "CALC_VARM", "AGG_ID, AIRSTREAM"},
    {"IX_CALC_KSPJALL_AGG", "CALC_KSPJALL", "AGG_ID, AIRSTREAM"},
    {"IX_CALC_KYL_AGG", "calc_kyl", "AGG_ID, AIRSTREAM"},
};

bool IndexExists(TConnection &con, const char *name) {
  QSqlQuery q(con.Database());
  Exec(q, "select count(*) from sqlite_master where type='index' and name=?", {QString(name)});
  return q.next() && q.value(0).toInt() > 0;
}
} // namespace

QStringList ProjectIndexNames() {
  QStringList names;
  for (const TIndexDef &d : ProjectIndexes) names << d.Name;
  return names;
}

void TdmData::PatchProjData() {
  // Once per opening of a file: nothing but this program changes its version while it is open.
  if (FPatchChecked) return;
  QSqlQuery q(FProj.Database());
  QString version;
  if (FProj.TableExists("db_info") && q.exec("select [app_version] from [db_info];") && q.next())
    version = q.value(0).toString();
  q.finish();
  if (version.isEmpty()) version = "0.0.0.0";
  if (!FProjReadOnlyReason.isEmpty()) return; // a newer program's file is left as it is
  // The save counter is checked as well as the version: a file made by a build of this
  // version that lacked it is brought up to date too.
  const bool hasCounter = !FProj.TableExists("AGG") || FProj.ColumnExists("AGG", "AGG_CHANGE");
  const bool hasSummerExtract = !FProj.TableExists("DIM_DATA") || FProj.ColumnExists("DIM_DATA", "RFFS");
  const bool hasDigest = !FProj.TableExists("AGG") || FProj.ColumnExists("AGG", "AGG_CALC_DIGEST");
  const bool hasCalcDate = !FProj.TableExists("AGG") || FProj.ColumnExists("AGG", "AGG_CALC_DATE");
  const bool hasCustomer = !FProj.TableExists("PROJ") || FProj.ColumnExists("PROJ", "PROJ_CUSTOMER");
  if (version == TConfig::GetApplicationVersion() && hasCounter && hasSummerExtract && hasDigest && hasCalcDate &&
      hasCustomer) {
    FPatchChecked = true;
    return;
  }
  // A file of a newer program is left as it is.
  if (CompareVersions(version, TConfig::GetApplicationVersion()) > 0) {
    FPatchChecked = true;
    return;
  }

  // All changes or none: a patch cut short is made again the next time.
  TProjectTransaction transaction;
  bool patched = false;
  if (CompareVersions(version, "0.0.0.7") < 0 && !FProj.ColumnExists("CALC_FILTER", "FRONT_VELOCITY")) {
    Exec(q, "alter table CALC_FILTER add column FRONT_VELOCITY double null");
    patched = true;
  }
  if (CompareVersions(version, "0.0.0.31") < 0 && !FProj.ColumnExists("CALC_FAN", "FAN_NAME")) {
    Exec(q, "alter table CALC_FAN add column FAN_NAME varchar(30) null");
    patched = true;
  }
  if (!hasCounter) {
    Exec(q, "alter table AGG add column AGG_CHANGE integer not null default 0");
    patched = true;
  }
  // The summer extract air's humidity; the units of an older file get its default (50 %, as
  // the calculation takes for a unit without one), so the sheet shows what was calculated.
  if (!hasSummerExtract) {
    Exec(q, "alter table DIM_DATA add column RFFS double null");
    Exec(q, "update DIM_DATA set RFFS = 50");
    patched = true;
  }
  // Results stored before they carried what they were calculated from count as stale.
  if (!hasDigest) {
    Exec(q, "alter table AGG add column AGG_CALC_DIGEST varchar(64) null");
    patched = true;
  }
  // When the results were calculated; unknown for those stored before.
  if (!hasCalcDate) {
    Exec(q, "alter table AGG add column AGG_CALC_DATE varchar(30) null");
    patched = true;
  }
  // The cover's customer, reference, quote number and revision.
  if (!hasCustomer) {
    for (const char *column : {"PROJ_CUSTOMER varchar(100)", "PROJ_REFERENCE varchar(100)", "PROJ_QUOTE_NO varchar(50)",
                               "PROJ_REVISION varchar(20)"})
      Exec(q, QString("alter table PROJ add column %1 null").arg(column));
    patched = true;
  }
  for (const TIndexDef &d : ProjectIndexes) {
    if (!FProj.TableExists(d.Table) || IndexExists(FProj, d.Name)) continue;
    // Names and columns are the constants above.
    Exec(q, QString("create index %1 on %2 (%3)").arg(d.Name, d.Table, d.Columns));
    patched = true;
  }
  if (patched) {
    FProj.ForgetSchema();
    Debug().Log("Projektets databas har patchats...", llDebug);
    UpdateAppVersion();
  }
  transaction.Commit();
  FPatchChecked = true;
}

void TdmData::UpdateAppVersion() {
  QSqlQuery q(FProj.Database());
  // A file from before db_info existed gets the table and its one row.
  if (!FProj.TableExists("db_info")) {
    Exec(q, "create table db_info (app_version VARCHAR(20))");
    FProj.ForgetSchema();
  }
  Exec(q, "update [db_info] set [app_version]=?", {TConfig::GetApplicationVersion()});
  if (q.numRowsAffected() == 0)
    Exec(q, "insert into [db_info] ([app_version]) values (?)", {TConfig::GetApplicationVersion()});
}

QVariant TdmData::SysLookup(const QString &table, const QString &keyField, int keyValue, const QString &resultField) {
  const QString key = table + '\x1f' + keyField + '\x1f' + QString::number(keyValue) + '\x1f' + resultField;
  auto it = FLookupCache.constFind(key);
  if (it != FLookupCache.constEnd()) return *it;
  // Table and field names are program constants; the key value is bound.
  QSqlQuery q(FSys.Database());
  Exec(q, QString("select [%1] from [%2] where [%3]=? limit 1").arg(resultField, table, keyField), {keyValue});
  ++FLookupQueries;
  const QVariant value = q.next() ? q.value(0) : QVariant();
  FLookupCache.insert(key, value);
  return value;
}

QList<QSqlRecord> TdmData::SysRows(const QString &sql, const QVariantList &params) {
  QString key = sql;
  for (const QVariant &p : params) key += '\x1f' + QString::number(p.typeId()) + ':' + p.toString();
  auto it = FRowsCache.constFind(key);
  if (it != FRowsCache.constEnd()) return *it;
  QList<QSqlRecord> rows;
  {
    TStatement statement(FSys, sql);
    statement.Exec(params);
    while (statement->next()) rows << statement->record();
  }
  FRowsCache.insert(key, rows);
  return rows;
}

namespace {
std::unique_ptr<TdmData> &DataModuleInstance() {
  static std::unique_ptr<TdmData> instance;
  return instance;
}

thread_local TdmData *ThreadDataModule = nullptr;
} // namespace

TThreadDataModule::TThreadDataModule() {
  static std::atomic<int> threads{0};
  FGeneration = ProductDataGeneration;
  FModule = std::make_unique<TdmData>(QString("@thread%1").arg(++threads));
  ThreadDataModule = FModule.get();
}

bool TThreadDataModule::Current() const { return FGeneration == ProductDataGeneration; }

TThreadDataModule::~TThreadDataModule() {
  ThreadDataModule = nullptr;
  FModule.reset();
}

TdmData &dmData() {
  if (ThreadDataModule) return *ThreadDataModule;
  if (!DataModuleInstance()) throw EError("The data module has not been created.");
  return *DataModuleInstance();
}

void CreateDataModule() { DataModuleInstance() = std::make_unique<TdmData>(); }
void DestroyDataModule() { DataModuleInstance().reset(); }
bool DataModuleExists() { return DataModuleInstance() != nullptr; }
