#pragma once
// The data module: the connections to the system, project and temporary databases, query
// handles on them, the lists the main window offers in its drop-downs, the cache of product
// look-ups, project transactions and the upgrade of older project databases.
#include "data/connection.h"

#include <QSqlRecord>
#include <QVariant>
#include <memory>
#include <vector>

enum TTransactionState { tsRollback, tsCommit, tsStart };

// A query on one connection; the query object lives as long as the handle.
class TDBQuery {
public:
  explicit TDBQuery(TConnection &connection) : FAdoCon(connection) {}
  QSqlQuery &Query() { return QueryNewInstance(); }
  QSqlQuery &QueryNewInstance();
  QSqlQuery &QueryKeepInstance();
  bool TableExists(const QString &tableName) { return FAdoCon.TableExists(tableName); }
  TConnection &Connection() { return FAdoCon; }

private:
  TConnection &FAdoCon;
  std::unique_ptr<QSqlQuery> FQuery;
};
using IDBQuery = std::shared_ptr<TDBQuery>;

// A list of choices read once from the system database. The choices a unit offers are
// computed from these lists (they are never refiltered), so a question asked of one unit
// does not depend on what was asked before.
struct TLookupItem {
  int Id = 0;
  QString Text; // as stored (Swedish): translate when shown
  QSqlRecord Record;
};

class TLookupList {
public:
  TLookupList(QString sql, QString idField, QString nameField)
      : FSql(std::move(sql)), FIdField(std::move(idField)), FNameField(std::move(nameField)) {}
  void Open(TConnection &connection);
  const std::vector<TLookupItem> &Items() const { return FItems; }
  const TLookupItem *Find(int id) const;

private:
  QString FSql, FIdField, FNameField;
  std::vector<TLookupItem> FItems;
};

class TdmData {
public:
  // Opens the system database; a missing or unreadable file raises EError naming it.
  TdmData();
  // A module for a worker thread (TThreadDataModule): its connections named after `tag`, the
  // system database read as delivered (no price list of the user's), no project.
  explicit TdmData(const QString &tag);
  ~TdmData();

  IDBQuery GetSysQuery() { return std::make_shared<TDBQuery>(FSys); }
  IDBQuery GetProjQuery() { return std::make_shared<TDBQuery>(FProj); }
  IDBQuery GetTempQuery();
  IDBQuery GetAdminSysQuery();

  TConnection &SysConnection() { return FSys; }
  TConnection &ProjConnection() { return FProj; }
  TConnection &AdminSysConnection() { return FAdmSys; }
  // After maintenance the product data read so far may have changed.
  void CloseAdminSysConnection();

  QString GetSysDbPath() const;  // the delivered data folder with the templates; trailing slash
  QString GetProjDbPath() const; // trailing slash
  void SetDatabaseConnectionProject(const QString &dir, const QString &name);
  void CloseProjectConnection() { FProj.Close(); }
  QString ProjectName() const { return FProjectName; }
  // Why the selected project may only be read (a file of a newer program: a higher version
  // stamp, or tables and columns this version does not know); empty when it may be written.
  QString ProjectReadOnlyReason() const { return FProjReadOnlyReason; }

  void AlterTransactionState(TTransactionState state);
  void PatchProjData();
  void UpdateAppVersion();

  // A value of one row of a system table, read once per run; null when no row matches.
  QVariant SysLookup(const QString &table, const QString &keyField, int keyValue, const QString &resultField);
  int SysLookupQueries() const { return FLookupQueries; }
  // The rows a statement gives on the system database, read once per run and kept: for the
  // product data that sizing and calculation read again and again. Only for tables the
  // program does not change while it runs (not prices).
  QList<QSqlRecord> SysRows(const QString &sql, const QVariantList &params = {});

  QString TempFileName() const { return FTempFileName; }
  void CloseTempConnection() { FTemp.Close(); }

  // The system's choices, in the order they are offered.
  TLookupList qFKlass{"select * from FKLASS order by FKLASS_ID", "FKLASS_ID", "FKLASS_NAMN"};
  TLookupList qAGG_TYPE{"select * from AGG_TYPE order by AGG_TYPE_ID", "AGG_TYPE_ID", "AGG_TYPE_NAME"};
  TLookupList qDelivery{"select * from delivery order by agg_serie_id, dev_order", "DEV_ID", "DEV_NAME"};
  TLookupList qVVX_TYPE{"select * from VVX_TYPE order by VVX_TYPE_ID", "VVX_TYPE_ID", "VVX_NAME"};
  TLookupList qHEATER_TYPE{"select * from HEATER_TYPE order by HEATER_TYPE_ID", "HEATER_TYPE_ID", "HEATER_TYPE"};
  TLookupList qCOOLER_TYPE{"select * from COOLER_TYPE order by COOLER_TYPE_ID", "COOLER_TYPE_ID", "COOLER_TYPE_NAME"};
  TLookupList qSpjallType{"select * from spjall_type order by SPJALL_TYPE_ID", "SPJALL_TYPE_ID", "SPJALL_TYPE_NAME"};
  TLookupList qStyrType{"select * from styr_type order by styr_type_order", "styr_type_id", "styr_type_name"};

private:
  TdmData(const QString &tag, bool processModule);
  void ConnectTemp();
  // Installed, the price list is the user's own database beside the product data: made from
  // the delivered list on the first change (with the codes of a newer product range added
  // on each later one), and read through the system connection in place of the delivered one.
  QString WritablePriceFile();
  void ReadUserPrices();
  // The whole-database copy of older versions: its price list is carried over once, the rest
  // (product data of an older package) dropped.
  void MigrateOldUserCopy();

  TConnection FSys, FProj, FTemp, FAdmSys;
  QHash<QString, QVariant> FLookupCache;
  QHash<QString, QList<QSqlRecord>> FRowsCache;
  int FLookupQueries = 0;
  QString FTempFileName;
  QString FProjectName;
  QString FProjReadOnlyReason;
  bool FPatchChecked = false; // PatchProjData has run on the open project file
  bool FUserPricesRead = false;
};

// One project transaction for the length of a scope: begun at construction, rolled back when
// the scope is left without Commit. Inside a transaction that is already open it does nothing,
// so an operation built from smaller ones commits once, at the end of the outermost.
class TProjectTransaction {
public:
  explicit TProjectTransaction(bool write = true);
  ~TProjectTransaction();
  TProjectTransaction(const TProjectTransaction &) = delete;
  TProjectTransaction &operator=(const TProjectTransaction &) = delete;
  void Commit();

private:
  bool FOwner = false;
  bool FDone = false;
};

// The process's data module; created by the front end at start-up. On a thread that holds a
// TThreadDataModule, that thread's own.
TdmData &dmData();
void CreateDataModule();
void DestroyDataModule();

// A data module of the calling thread's own for the lifetime of the object, so that work on
// another thread (a calculation) never shares a connection or a cache with the interface.
// Made and destroyed on the thread that uses it.
class TThreadDataModule {
public:
  TThreadDataModule();
  ~TThreadDataModule();
  // False once the process's product data may have changed since it was made (another data
  // module made, maintenance done): the thread makes a new one.
  bool Current() const;
  TThreadDataModule(const TThreadDataModule &) = delete;
  TThreadDataModule &operator=(const TThreadDataModule &) = delete;

private:
  std::unique_ptr<TdmData> FModule;
  int FGeneration;
};
bool DataModuleExists();

// The indexes that every project file has (the template's, added to older files by the patch).
QStringList ProjectIndexNames();

// The message refusing to write a project file of a newer program, or an empty text when this
// version may write it: `database` is the open file, `templateFile` the project template whose
// tables and columns this version knows. With the connection's schema key the comparison of
// the columns is made once per file and schema.
QString NewerProjectMessage(const QSqlDatabase &database, const QString &templateFile,
                            const QString &schemaKey = QString());

// -1, 0 or 1 as version A is lower than, equal to or higher than B ("1.10.0.0" > "1.9.0.0").
int CompareVersions(const QString &a, const QString &b);
