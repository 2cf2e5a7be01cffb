#pragma once
// One named SQLite connection that can be switched between files, with the schema facts the
// generic tables need (declared column types, auto-increment keys), read once per file.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

// Field kinds, from the declared column types of the schema.
enum class TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftDateTime,
  ftMemo
};
TFieldType FieldTypeFromDeclaration(const QString &declaredType);
bool IsIntegerType(TFieldType t);

struct TColumnInfo {
  QString Name;
  QString DeclaredType;
  TFieldType Type = TFieldType::ftUnknown;
  bool AutoIncrement = false;
};

class TConnection;

// A statement from the connection's cache: compiled once per connection and reused. The
// handle closes the statement's read cursor when it goes, so no lock outlives its use.
class TStatement {
public:
  TStatement(TConnection &connection, const QString &sql);
  ~TStatement();
  TStatement(const TStatement &) = delete;
  TStatement &operator=(const TStatement &) = delete;
  QSqlQuery &Query() { return *FQuery; }
  QSqlQuery *operator->() { return FQuery; }
  // Binds the values in order and executes; raises EDatabaseError on failure.
  TStatement &Exec(const QVariantList &params = {});

private:
  struct TEntry;
  friend class TConnection;
  std::shared_ptr<TEntry> FEntry;
  std::unique_ptr<QSqlQuery> FOwnQuery; // the cached one was in use: a one-off statement
  QSqlQuery *FQuery = nullptr;
};

class TConnection {
public:
  TConnection(const QString &connectionName, bool readOnly);
  ~TConnection();
  TConnection(const TConnection &) = delete;
  TConnection &operator=(const TConnection &) = delete;

  // Opens an existing file; a missing file or one that is not a database raises EDatabaseError.
  void Open(const QString &fileName);
  void Close();
  bool IsOpen() const;
  QString FileName() const { return FFileName; }
  QSqlDatabase Database() const;
  bool ReadOnly() const { return FReadOnly; }

  bool InTransaction() const { return FInTransaction; }
  // A write transaction takes the write lock at once (BEGIN IMMEDIATE): a second writer waits
  // up to the busy timeout and then fails before it has changed anything. A read transaction
  // keeps one consistent view of the file while several statements read it.
  void BeginTransaction(bool write = true);
  void Commit();
  void Rollback();
  // Whether the file name still names the file that was opened (not renamed, deleted or
  // replaced by another program since).
  bool StillSameFile() const;
  bool InWriteTransaction() const { return FInTransaction && FWriteTransaction; }

  bool TableExists(const QString &table);
  bool ColumnExists(const QString &table, const QString &column);
  // The columns of a table in schema order; empty when the table does not exist.
  const QList<TColumnInfo> &Columns(const QString &table);
  // To be called after a change of the schema on this connection.
  void ForgetSchema();
  // After `table` alone was created, dropped or changed: its columns are read again, the
  // other tables' stay.
  void ForgetSchema(const QString &table);
  // Whether the file's schema version moved since it was read (another program changed it).
  bool SchemaChanged();
  // Names the schema read at opening: this file (not a later one of its name) at this schema
  // version; empty when the file cannot be named. What follows from the schema alone may be
  // kept under it.
  QString SchemaKey() const;
  // How many statements were compiled on this connection (for measurements).
  int StatementsCompiled() const { return FStatementsCompiled; }

  // Called after an open connection closed.
  std::function<void()> AfterDisconnect;

private:
  QString FName;
  QString FFileName;
  bool FReadOnly;
  bool FInTransaction = false;
  bool FWriteTransaction = false;
  friend class TStatement;
  void ForgetStatements();
  void LoadSchema();
  void LoadSchemaCache();
  void StoreSchemaCache();

  unsigned long long FDevice = 0, FInode = 0;
  QString FIdentity; // of the open file for the schema kept across openings; empty: none
  bool FSchemaLoaded = false;
  int FSchemaVersion = -1;                     // PRAGMA schema_version the columns belong to
  QHash<QString, QList<TColumnInfo>> FColumns; // by lower-case table name
  QHash<QString, std::shared_ptr<TStatement::TEntry>> FStatements; // by statement text
  int FStatementsCompiled = 0;
};

// How long a statement waits for another program's lock before it fails as busy.
constexpr int BusyTimeoutMs = 3000;
// Whether a failed statement failed because another connection held the file's lock.
bool IsBusyError(const QSqlError &error);
// The message for a project that another program is writing.
QString ProjectBusyMessage();
// A failed statement as a sentence naming the file and what to do (read-only, disk full, not
// a file of this program); the statement itself belongs in the log.
QString DatabaseErrorMessage(const QSqlError &error, const QString &file);

// Statement helpers that raise EDatabaseError with the statement and the database's message.
void Prepare(QSqlQuery &query, const QString &sql);
void Exec(QSqlQuery &query);
void Exec(QSqlQuery &query, const QString &sql, const QVariantList &params = {});
// Quotes a text as an SQL string literal (inner quotes doubled); for program constants only.
QString QuotedStr(const QString &text);
