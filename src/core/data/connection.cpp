#include "data/connection.h"

#include <mutex>
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/translate.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <mutex>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

TFieldType FieldTypeFromDeclaration(const QString &declaredType) {
  const QString t = declaredType.trimmed().toUpper();
  if (t.isEmpty()) return TFieldType::ftUnknown;
  if (t.startsWith("VARCHAR") || t.startsWith("CHAR") || t == "TEXT" || t.startsWith("NVARCHAR"))
    return TFieldType::ftString;
  if (t == "MEMO" || t == "LONGTEXT") return TFieldType::ftMemo;
  if (t == "SMALLINT" || t == "TINYINT" || t == "BYTE") return TFieldType::ftSmallint;
  if (t == "WORD") return TFieldType::ftWord;
  if (t.contains("INT") || t == "COUNTER" || t == "LONG") return TFieldType::ftInteger;
  if (t == "BOOLEAN" || t == "BOOL" || t == "BIT" || t == "YESNO") return TFieldType::ftBoolean;
  if (t == "CURRENCY" || t == "MONEY") return TFieldType::ftCurrency;
  if (t == "DOUBLE" || t == "FLOAT" || t == "REAL" || t.startsWith("NUMERIC") || t.startsWith("DECIMAL") ||
      t == "SINGLE")
    return TFieldType::ftFloat;
  if (t.contains("DATE") || t.contains("TIME")) return TFieldType::ftDateTime;
  return TFieldType::ftString;
}

bool IsIntegerType(TFieldType t) {
  return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftWord;
}

TConnection::TConnection(const QString &connectionName, bool readOnly) : FName(connectionName), FReadOnly(readOnly) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", FName);
  const QString busy = "QSQLITE_BUSY_TIMEOUT=" + QString::number(BusyTimeoutMs);
  db.setConnectOptions(readOnly ? "QSQLITE_OPEN_READONLY;" + busy : busy);
}

TConnection::~TConnection() {
  Close();
  QSqlDatabase::removeDatabase(FName);
}

QSqlDatabase TConnection::Database() const { return QSqlDatabase::database(FName, false); }

bool TConnection::IsOpen() const { return Database().isOpen(); }

void TConnection::Open(const QString &fileName) {
  if (IsOpen()) Close();
  const QString file = fileName.isEmpty() ? FFileName : fileName;
  // SQLite would create a missing file: a database that is not there is an error here.
  if (!QFileInfo(file).isFile()) throw EDatabaseError(Format(Tr("Databasen %s finns inte."), {file}));
  QSqlDatabase db = Database();
  db.setDatabaseName(file);
  if (!db.open()) {
    Debug().Log(db.lastError().text(), llError);
    throw EDatabaseError(DatabaseErrorMessage(db.lastError(), file));
  }
  // Opening is lazy: read the file's header so that a file that is no database fails here.
  // Its schema version says whether the columns read at an earlier opening still hold.
  QSqlQuery probe(db);
  if (!probe.exec("pragma schema_version") || !probe.next()) {
    const QString error = DatabaseErrorMessage(probe.lastError(), file);
    Debug().Log(probe.lastError().text(), llError);
    probe = QSqlQuery();
    db.close();
    throw EDatabaseError(error);
  }
  FSchemaVersion = probe.value(0).toInt();
  probe = QSqlQuery();
  FFileName = file;
  FColumns.clear();
  FSchemaLoaded = false;
  FDevice = FInode = 0;
  FIdentity.clear();
  struct statx st {};
  if (::statx(AT_FDCWD, QFile::encodeName(file).constData(), 0, STATX_INO | STATX_BTIME, &st) == 0) {
    FDevice = makedev(st.stx_dev_major, st.stx_dev_minor);
    FInode = st.stx_ino;
    // Path, inode and birth time name this file and no later one of the same name.
    if (st.stx_mask & STATX_BTIME)
      FIdentity = QString("%1:%2:%3.%4:").arg(FDevice).arg(FInode).arg(st.stx_btime.tv_sec).arg(st.stx_btime.tv_nsec) +
                  file;
  }
  LoadSchemaCache();
}

// ---- Schema facts kept across openings ----------------------------------------------------
// Opening a file again (the desktop program reconnects a project before each unit is opened)
// finds the columns it read last time, as long as it is the same file and its schema version
// has not moved since.

namespace {
struct TSchemaCache {
  int Version = -1;
  QHash<QString, QList<TColumnInfo>> Columns;
};
QHash<QString, TSchemaCache> &SchemaCaches() {
  static QHash<QString, TSchemaCache> caches; // by file identity
  return caches;
}
// Connections of several threads (a calculation's worker) share the cache.
std::mutex SchemaCacheMutex;
} // namespace

void TConnection::LoadSchemaCache() {
  if (FIdentity.isEmpty()) return;
  const std::lock_guard lock(SchemaCacheMutex);
  const auto it = SchemaCaches().constFind(FIdentity);
  if (it == SchemaCaches().constEnd() || it->Version != FSchemaVersion) return;
  FColumns = it->Columns;
  FSchemaLoaded = true;
}

void TConnection::StoreSchemaCache() {
  if (FIdentity.isEmpty() || FSchemaVersion < 0 || !FSchemaLoaded) return;
  const std::lock_guard lock(SchemaCacheMutex);
  SchemaCaches().insert(FIdentity, {FSchemaVersion, FColumns});
}

QString TConnection::SchemaKey() const {
  if (FIdentity.isEmpty() || FSchemaVersion < 0) return QString();
  return QString::number(FSchemaVersion) + ':' + FIdentity;
}

void TConnection::ForgetSchema() {
  FColumns.clear();
  FSchemaLoaded = false;
  ForgetStatements();
  if (!FIdentity.isEmpty()) {
    const std::lock_guard lock(SchemaCacheMutex);
    SchemaCaches().remove(FIdentity);
  }
  FSchemaVersion = -1;
  QSqlQuery q(Database());
  if (q.exec("pragma schema_version") && q.next()) FSchemaVersion = q.value(0).toInt();
}

namespace {
// One column as SQLite's schema describes it: the table's CREATE text, the column's name,
// declared type and place in the primary key.
TColumnInfo ColumnInfo(const QString &createSql, const QString &name, const QString &declaredType, int pk) {
  TColumnInfo c;
  c.Name = name;
  c.DeclaredType = declaredType;
  c.Type = FieldTypeFromDeclaration(declaredType);
  c.AutoIncrement = createSql.contains("AUTOINCREMENT", Qt::CaseInsensitive) && pk == 1 &&
                    declaredType.compare("INTEGER", Qt::CaseInsensitive) == 0;
  return c;
}
} // namespace

void TConnection::ForgetSchema(const QString &table) {
  if (!FSchemaLoaded) return ForgetSchema();
  QSqlQuery q(Database());
  q.setForwardOnly(true);
  q.prepare("select m.sql, p.name, p.type, p.pk from sqlite_master m join pragma_table_info(m.name) p "
            "where m.type = 'table' and m.name = ? collate nocase order by p.cid");
  q.addBindValue(table);
  if (!q.exec()) return ForgetSchema();
  QList<TColumnInfo> columns;
  while (q.next()) columns << ColumnInfo(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt());
  q = QSqlQuery();
  if (columns.isEmpty())
    FColumns.remove(table.toLower());
  else
    FColumns[table.toLower()] = columns;
  QSqlQuery version(Database());
  const int now = version.exec("pragma schema_version") && version.next() ? version.value(0).toInt() : -1;
  if (now >= 0 && now == FSchemaVersion) return; // only read again: nothing else to forget
  ForgetStatements();
  if (!FIdentity.isEmpty()) {
    const std::lock_guard lock(SchemaCacheMutex);
    SchemaCaches().remove(FIdentity);
  }
  FSchemaVersion = now;
}

bool TConnection::SchemaChanged() {
  QSqlQuery q(Database());
  return !(q.exec("pragma schema_version") && q.next() && q.value(0).toInt() == FSchemaVersion);
}

// ---- Statement cache ----------------------------------------------------------------------

struct TStatement::TEntry {
  QSqlQuery Query;
  bool InUse = false;
};

void TConnection::ForgetStatements() { FStatements.clear(); }

TStatement::TStatement(TConnection &connection, const QString &sql) {
  auto it = connection.FStatements.constFind(sql);
  if (it != connection.FStatements.constEnd() && !(*it)->InUse) {
    FEntry = *it;
  } else if (it == connection.FStatements.constEnd()) {
    auto entry = std::make_shared<TEntry>();
    entry->Query = QSqlQuery(connection.Database());
    entry->Query.setForwardOnly(true);
    Prepare(entry->Query, sql);
    ++connection.FStatementsCompiled;
    connection.FStatements.insert(sql, entry);
    FEntry = entry;
  }
  if (FEntry) {
    FEntry->InUse = true;
    FQuery = &FEntry->Query;
  } else {
    // The same statement is still being read one level up: this one is compiled apart.
    FOwnQuery = std::make_unique<QSqlQuery>(connection.Database());
    FOwnQuery->setForwardOnly(true);
    Prepare(*FOwnQuery, sql);
    ++connection.FStatementsCompiled;
    FQuery = FOwnQuery.get();
  }
}

TStatement::~TStatement() {
  if (!FEntry) return;
  FQuery->finish();
  FEntry->InUse = false;
}

TStatement &TStatement::Exec(const QVariantList &params) {
  for (int i = 0; i < params.size(); ++i) FQuery->bindValue(i, params[i]);
  ::Exec(*FQuery);
  return *this;
}

bool TConnection::StillSameFile() const {
  struct stat st {};
  if (::stat(QFile::encodeName(FFileName).constData(), &st) != 0) return false;
  return st.st_dev == dev_t(FDevice) && st.st_ino == FInode;
}

void TConnection::Close() {
  QSqlDatabase db = Database();
  const bool wasOpen = db.isOpen();
  if (FInTransaction) Rollback();
  ForgetStatements();
  if (wasOpen) StoreSchemaCache();
  db.close();
  // A second Close (the destructor's) must not keep an empty schema for the file.
  FColumns.clear();
  FSchemaLoaded = false;
  if (wasOpen && AfterDisconnect) AfterDisconnect();
}

void TConnection::BeginTransaction(bool write) {
  if (FInTransaction) return;
  QSqlQuery q(Database());
  if (!q.exec(write ? "BEGIN IMMEDIATE" : "BEGIN")) {
    const QSqlError error = q.lastError();
    Debug().Log(error.text() + (write ? " / BEGIN IMMEDIATE" : " / BEGIN"), llError);
    throw EDatabaseError(DatabaseErrorMessage(error, FFileName));
  }
  FInTransaction = true;
  FWriteTransaction = write;
}

void TConnection::Commit() {
  if (!FInTransaction) return;
  QSqlQuery q(Database());
  if (!q.exec("COMMIT")) {
    // A commit that could not take the file (readers still on it) leaves the transaction
    // open: end it so that nothing of it stays.
    const QSqlError error = q.lastError();
    q = QSqlQuery();
    Rollback();
    Debug().Log(error.text() + " / COMMIT", llError);
    throw EDatabaseError(DatabaseErrorMessage(error, FFileName));
  }
  FInTransaction = false;
}

void TConnection::Rollback() {
  if (!FInTransaction) return;
  FInTransaction = false;
  QSqlQuery q(Database());
  q.exec("ROLLBACK"); // fails only when SQLite already ended the transaction itself
  // Tables made or dropped inside it are undone: the columns read since no longer hold.
  if (FSchemaLoaded && SchemaChanged()) ForgetSchema();
}

const QList<TColumnInfo> &TConnection::Columns(const QString &table) {
  if (!FSchemaLoaded) LoadSchema();
  static const QList<TColumnInfo> none;
  const auto it = FColumns.constFind(table.toLower());
  return it == FColumns.constEnd() ? none : *it;
}

// The columns of every table in one statement.
void TConnection::LoadSchema() {
  FColumns.clear();
  QSqlQuery q(Database());
  q.setForwardOnly(true);
  if (!q.exec("select m.name, m.sql, p.name, p.type, p.pk from sqlite_master m join pragma_table_info(m.name) p "
              "where m.type = 'table' order by m.name, p.cid"))
    return; // not cached: asked again next time
  while (q.next())
    FColumns[q.value(0).toString().toLower()]
        << ColumnInfo(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toInt());
  FSchemaLoaded = true;
}

bool TConnection::TableExists(const QString &table) { return !Columns(table).isEmpty(); }

bool TConnection::ColumnExists(const QString &table, const QString &column) {
  for (const TColumnInfo &c : Columns(table))
    if (c.Name.compare(column, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsBusyError(const QSqlError &error) {
  // SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

QString ProjectBusyMessage() { return Tr("Projektet används av ett annat program, försök igen."); }

QString DatabaseErrorMessage(const QSqlError &error, const QString &file) {
  if (IsBusyError(error)) return ProjectBusyMessage();
  const QString name = QDir::toNativeSeparators(file);
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
  if (ok) switch (code) {
    case SQLITE_READONLY:
      return Format(Tr("Filen %s är skrivskyddad och har inte ändrats. Ge dig rätt att skriva den, eller spara "
                       "projektet under ett annat namn."),
                    {name});
    case SQLITE_FULL:
      return Format(Tr("Disken är full; filen %s har inte ändrats. Frigör utrymme och försök igen."), {name});
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Format(Tr("Filen %s är skadad eller ingen fil för det här programmet."), {name});
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: return Format(Tr("Filen %s kan inte läsas eller skrivas."), {name});
    default: break;
    }
  // A table or column the program needs and the file lacks (an empty or foreign file).
  if (error.databaseText().startsWith("no such table") || error.databaseText().startsWith("no such column"))
    return Format(Tr("Filen %s är skadad eller ingen fil för det här programmet."), {name});
  return Format(Tr("Databasfel i filen %s: %s"), {name, error.databaseText()});
}

namespace {
// The file of the connection a query runs on (SQLite's own name for its main database).
QString QueryFile(const QSqlQuery &query) {
  if (!query.driver()) return QString();
  const QVariant handle = query.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return QString();
  sqlite3 *db = *static_cast<sqlite3 *const *>(handle.data());
  const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
  return name ? QString::fromUtf8(name) : QString();
}

// The person reads a sentence naming the file; the statement goes to the log only.
[[noreturn]] void Fail(const QSqlQuery &query, const QString &sql) {
  const QSqlError error = query.lastError();
  Debug().Log(error.text() + " / " + sql, llError);
  throw EDatabaseError(DatabaseErrorMessage(error, QueryFile(query)));
}
} // namespace

void Prepare(QSqlQuery &query, const QString &sql) {
  if (!query.prepare(sql)) Fail(query, sql);
}

void Exec(QSqlQuery &query) {
  if (!query.exec()) Fail(query, query.lastQuery());
}

void Exec(QSqlQuery &query, const QString &sql, const QVariantList &params) {
  Prepare(query, sql);
  for (const QVariant &p : params) query.addBindValue(p);
  Exec(query);
}

QString QuotedStr(const QString &text) {
  QString s = text;
  s.replace('\'', "''");
  return '\'' + s + '\'';
}
