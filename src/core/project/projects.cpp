#include "data/aggregaterows.h"
#include "project/projects.h"
#include "data/datamodule.h"
#include "sys/errors.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "sys/systemerror.h"
#include "sys/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace Projects {

const char *const CopiedTables[11] = {"ACC_DATA", "AGG_INFO", "AGG_PART", "DIM_DATA",  "ENERGI_DATA",   "FAN_TYPE_DATA",
                                      "FREEROWS", "KYL_DATA", "LCC_DATA", "VARM_DATA", "ECODESIGN_DATA"};

// Characters refused in project names: those not allowed in file names, and ';'.
bool IsRefusedNameChar(QChar c) { return c.unicode() < 32 || QStringLiteral("\"*/:<>?\\|;").contains(c); }

namespace {

// Characters no name may hold: controls, invisible formatting (zero-width characters, the
// direction overrides) and line or paragraph separators.
bool IsRefusedInAnyName(char32_t c) {
  switch (QChar::category(c)) {
  case QChar::Other_Control:
  case QChar::Other_Format:
  case QChar::Separator_Line:
  case QChar::Separator_Paragraph: return true;
  default: return false;
  }
}

// Whether a character shows something by itself (not a blank, not a mark on another one).
bool IsVisible(char32_t c) {
  switch (QChar::category(c)) {
  case QChar::Mark_NonSpacing:
  case QChar::Mark_SpacingCombining:
  case QChar::Mark_Enclosing:
  case QChar::Separator_Space: return false;
  default: return !IsRefusedInAnyName(c) && !QChar::isSpace(c);
  }
}

// The one rule of project and aggregate names: one line of characters that can be seen,
// without blanks around it; empty when the name is good.
QString NameProblem(const QString &name) {
  const QList<uint> codePoints = name.toUcs4();
  if (std::any_of(codePoints.begin(), codePoints.end(), [](uint c) { return IsRefusedInAnyName(c); }) ||
      std::none_of(codePoints.begin(), codePoints.end(), [](uint c) { return IsVisible(c); }) ||
      name.trimmed() != name)
    return Tr("Namnet innehåller otillåtna tecken.");
  return QString();
}

QString ProjectFile(const QString &name) { return Paths::ProjectFolder() + name + ".fdb"; }

QString ProjectError(const QString &name, const QString &message) {
  return Format(Tr("Projektet %s kan inte öppnas."), {ShownName(name)}) + "\n" + message;
}

// The files SQLite keeps beside a database while it writes it.
const char *const SideFileSuffixes[] = {"-journal", "-wal", "-shm"};

QString LeftSideFile(const QString &database) {
  for (const char *suffix : SideFileSuffixes)
    if (QFileInfo::exists(database + suffix)) return database + suffix;
  return QString();
}

// Links `from` to the new name `to`; fails when `to` exists (never replaces a file).
bool LinkNoReplace(const QString &from, const QString &to) {
  return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A new empty file for a project being built in the project folder: hidden and without the
// extension, so that no list shows it, readable by its owner only from the start (a killed run
// leaves no readable copy), and named with the builder's process id, so that the next start can
// tell a leftover from a file still being built.
QString BuildFileName() {
  QTemporaryFile file(LeftoverTemplate(Paths::ProjectFolder() + BuildFilePrefix) + ".tmp");
  file.setAutoRemove(false);
  if (!file.open())
    throw EError(Format(Tr("Det går inte att skapa en fil i projektmappen %s."),
                        {QDir::toNativeSeparators(Paths::ProjectFolder())}));
  return file.fileName();
}

// Fills the file being built with a copy of `source` (the file keeps its mode).
bool CopyInto(const QString &source, const QString &target) {
  QFile from(source), to(target);
  if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = from.readAll();
  return from.error() == QFileDevice::NoError && to.write(bytes) == bytes.size() && to.flush();
}

// Why a finished project file could not be given its name: another program made a project of
// that name meanwhile, or the folder refused the name.
QString NotLinkedMessage(const QString &name, const QString &target) {
  const int error = errno;
  if (QFileInfo::exists(target))
    return Format(Tr("Ett projekt med namnet %s skapades nyss av ett annat program. Välj ett annat namn."),
                  {ShownName(name)});
  return CannotWriteFile(target, QString::fromLocal8Bit(strerror(error)));
}

// Writes a consistent copy of a project database to `target` (a new file) and sets the copy's
// project name. The copy is read through a connection of its own (SQLite refuses to back up
// through a connection with a write transaction); SQLite keeps the locks of the process's
// other connection to the file while this one opens and closes, which a plain file copy
// would drop.
void CopyProject(const QString &source, const QString &target, const QString &newName, const QString &failure) {
  sqlite3 *from = nullptr, *to = nullptr;
  QString error;
  if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    error = QString::fromUtf8(sqlite3_errmsg(from));
  else if (sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr) != SQLITE_OK)
    error = QString::fromUtf8(sqlite3_errmsg(to));
  if (error.isEmpty()) {
    sqlite3_busy_timeout(from, BusyTimeoutMs);
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
      error = QString::fromUtf8(sqlite3_errmsg(to));
    } else {
      const int step = sqlite3_backup_step(backup, -1);
      sqlite3_backup_finish(backup);
      if (step != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errstr(step));
    }
  }
  if (error.isEmpty()) {
    sqlite3_stmt *st = nullptr;
    const QByteArray name = newName.toUtf8();
    if (sqlite3_prepare_v2(to, "update proj set proj_name = ? where proj_id = 1", -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_DONE)
      error = QString::fromUtf8(sqlite3_errmsg(to));
    sqlite3_finalize(st);
  }
  sqlite3_close(from);
  if (sqlite3_close(to) != SQLITE_OK && error.isEmpty()) error = "close";
  if (!error.isEmpty()) throw EError(failure + "\n" + error);
}

// Names that look the same are the same name: compared in one normal form, in any case.
bool SameName(const QString &a, const QString &b) {
  return NormalizedName(a).compare(NormalizedName(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QString NormalizedName(const QString &name) { return name.normalized(QString::NormalizationForm_C); }

QString ValidateProjectName(const QString &name) {
  if (name.isEmpty()) return Tr("Projektet måste ha ett namn.");
  if (NormalizedName(name).size() > MaxNameLength)
    return Format(Tr("Namnet får vara högst %d tecken långt."), {QString::number(MaxNameLength)});
  // A name may not leave the project folder nor hide its file.
  if (std::any_of(name.begin(), name.end(), IsRefusedNameChar) || name.startsWith('.'))
    return Tr("Namnet innehåller otillåtna tecken.");
  return NameProblem(name);
}

QString ValidateAggregateName(const QString &name) {
  if (name.isEmpty()) return Tr("Aggregatnamn måste ha ett värde.");
  if (NormalizedName(name).size() > MaxNameLength)
    return Format(Tr("Namnet får vara högst %d tecken långt."), {QString::number(MaxNameLength)});
  return NameProblem(name);
}

std::vector<TProjectRec> ListProjects(const QString &filter) {
  std::vector<TProjectRec> list;
  QDir dir(Paths::ProjectFolder());
  // File-system wildcard matching: '*' and '?' in the filter keep their meaning.
  const QString pattern = "*" + filter + (filter.isEmpty() ? "" : "*") + ".fdb";
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
  for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
    if (!re.match(fi.fileName()).hasMatch()) continue;
    TProjectRec rec;
    rec.PROJ_ID = 1;
    rec.PROJ_NAME = fi.completeBaseName();
    rec.CRE_DATE = fi.birthTime().isValid() ? fi.birthTime() : fi.lastModified();
    list.push_back(rec);
  }
  return list;
}

QString StoredProjectName(const QString &name) {
  if (QFileInfo(ProjectFile(name)).isFile()) return name;
  for (const TProjectRec &p : ListProjects())
    if (SameName(p.PROJ_NAME, name)) return p.PROJ_NAME;
  return QString();
}

bool ProjectExists(const QString &name) { return !StoredProjectName(name).isEmpty(); }

void CreateProject(const QString &typedName, const QString &user) {
  const QString name = NormalizedName(typedName);
  const QString refused = ValidateProjectName(name);
  if (!refused.isEmpty()) throw EError(refused);
  if (ProjectExists(name)) throw EError(Tr("Ett projekt med samma namn finns redan."));
  QDir().mkpath(Paths::ProjectFolder());
  const QString target = ProjectFile(name);
  // A journal left beside the name would be rolled back into the new file when it is opened.
  const QString left = LeftSideFile(target);
  if (!left.isEmpty())
    throw EError(Format(Tr("Filen %s ligger kvar från ett avbrutet program; ta bort den eller välj ett annat namn."),
                        {QDir::toNativeSeparators(left)}));
  // The file is made complete under a hidden name and then given its name in one step, so
  // that no project without its project row is ever seen.
  const QString building = BuildFileName();
  try {
    if (!CopyInto(dmData().GetSysDbPath() + "ProjTemp.fdb", building)) throw EError(Tr("Kunde inte kopiera fil"));
    QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    {
      TConnection con("ProjNew", false);
      con.Open(building);
      con.BeginTransaction();
      QSqlQuery q(con.Database());
      Exec(q, "insert into proj (proj_name, proj_user, cre_date) values (?, ?, ?)",
           {name, user, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss")});
      q = QSqlQuery();
      con.Commit();
      con.Close();
    }
    // Never replaces a file: a project made meanwhile under the name stays as it is.
    if (!LinkNoReplace(building, target)) throw EError(NotLinkedMessage(name, target));
  } catch (...) {
    QFile::remove(building);
    throw;
  }
  QFile::remove(building);
  SelectProject(name);
}

void SelectProject(const QString &name) {
  const QString stored = StoredProjectName(name);
  try {
    dmData().SetDatabaseConnectionProject(Paths::ProjectFolder(), stored.isEmpty() ? name : stored);
  } catch (const EError &e) {
    throw EError(ProjectError(name, e.Message()));
  }
}

void SelectProjectForWriting(const QString &name) {
  SelectProject(name);
  dmData().PatchProjData();
  // A newer program's file is only read: say so before any work is done.
  if (!dmData().ProjectReadOnlyReason().isEmpty()) throw EError(dmData().ProjectReadOnlyReason());
}

namespace {
struct TInfoColumn {
  const char *Column;
  QString TProjectInfo::*Field;
  int MaxLength;
  const char *Label; // Swedish source text
};
const TInfoColumn InfoColumns[] = {
    {"PROJ_USER", &TProjectInfo::User, 50, N_("Handläggare")},
    {"PROJ_CUSTOMER", &TProjectInfo::Customer, 100, N_("Kund")},
    {"PROJ_REFERENCE", &TProjectInfo::Reference, 100, N_("Referens")},
    {"PROJ_QUOTE_NO", &TProjectInfo::QuoteNumber, 50, N_("Offertnummer")},
    {"PROJ_REVISION", &TProjectInfo::Revision, 20, N_("Revision")},
};
} // namespace

TProjectInfo ReadProjectInfo() {
  TProjectInfo info;
  TConnection &con = dmData().ProjConnection();
  QSqlQuery q(con.Database());
  Exec(q, "select * from PROJ order by PROJ_ID");
  if (!q.next()) return info;
  const QSqlRecord record = q.record();
  for (const TInfoColumn &c : InfoColumns) {
    const int i = record.indexOf(c.Column);
    if (i >= 0) info.*c.Field = q.value(i).toString();
  }
  return info;
}

void WriteProjectInfo(const TProjectInfo &typed) {
  TProjectInfo info;
  for (const TInfoColumn &c : InfoColumns) {
    info.*c.Field = NormalizedName(typed.*c.Field).trimmed();
    if ((info.*c.Field).size() > c.MaxLength)
      throw EError(Format(Tr("%s får vara högst %s tecken."), {Tr(c.Label), QString::number(c.MaxLength)}));
  }
  TProjectTransaction transaction;
  TConnection &con = dmData().ProjConnection();
  QSqlQuery q(con.Database());
  Exec(q,
       "update PROJ set PROJ_USER = ?, PROJ_CUSTOMER = ?, PROJ_REFERENCE = ?, PROJ_QUOTE_NO = ?, PROJ_REVISION = ?",
       {info.User, info.Customer, info.Reference, info.QuoteNumber, info.Revision});
  transaction.Commit();
}

void RenameProject(const QString &oldName, const QString &typedNewName) {
  const QString newName = NormalizedName(typedNewName);
  const QString stored = StoredProjectName(oldName);
  if (stored.isEmpty()) throw EError(Format(Tr("Projektet %s finns inte."), {ShownName(oldName)}));
  const QString refused = ValidateProjectName(newName);
  if (!refused.isEmpty()) throw EError(refused);
  if (stored == newName) return;
  // Renaming onto another project's file would destroy it.
  if (!SameName(stored, newName) && ProjectExists(newName)) throw EError(Tr("Ett projekt med samma namn finns redan."));
  const QString target = ProjectFile(newName);
  if (!LeftSideFile(target).isEmpty()) throw EError(Tr("Kunde inte döpa om fil."));

  // Opening rolls back what an interrupted writer left in a journal; the write lock keeps
  // every other writer out until the old name is gone.
  SelectProject(stored);
  const QString source = ProjectFile(stored);
  {
    TProjectTransaction transaction;
    const QString left = LeftSideFile(source);
    if (!left.isEmpty())
      throw EError(Format(Tr("Projektet %s kan inte döpas om medan filen %s finns kvar."),
                          {stored, QDir::toNativeSeparators(left)}));
    // The renamed project is a complete copy under a hidden name, given the new name in one
    // step; only then does the old name go. A file is thus always either the old project or
    // the renamed one.
    const QString building = BuildFileName();
    try {
      CopyProject(source, building, newName, Tr("Kunde inte döpa om fil."));
      QFile::setPermissions(building, QFile::permissions(source));
      if (!LinkNoReplace(building, target)) throw EError(NotLinkedMessage(newName, target));
    } catch (...) {
      QFile::remove(building);
      throw;
    }
    QFile::remove(building);
    if (!QFile::remove(source)) {
      QFile::remove(target);
      throw EError(Tr("Kunde inte döpa om fil."));
    }
  } // the lock on the old file goes with the transaction
  dmData().CloseProjectConnection();
  SelectProject(newName);
}

QString OpenProjectFile(const QString &path) {
  const QFileInfo file(path);
  if (!file.isFile()) throw EError(Format(Tr("Projektet %s finns inte."), {ShownName(QDir::toNativeSeparators(path))}));
  const QString name = NormalizedName(file.completeBaseName());
  if (file.absoluteDir().canonicalPath() == QDir(Paths::ProjectFolder()).canonicalPath()) {
    const QString stored = StoredProjectName(name);
    if (stored.isEmpty()) throw EError(Format(Tr("Projektet %s finns inte."), {ShownName(name)}));
    return stored;
  }
  const QString refused = ValidateProjectName(name);
  if (!refused.isEmpty()) throw EError(refused);
  if (ProjectExists(name)) throw EError(Tr("Ett projekt med samma namn finns redan."));
  // A consistent copy under a hidden name, then its name in one step: the folder never shows
  // half a project, and a file that is no project of this program is refused by the copy.
  QDir().mkpath(Paths::ProjectFolder());
  const QString building = BuildFileName();
  try {
    CopyProject(file.absoluteFilePath(), building, name, Tr("Kunde inte kopiera fil"));
    if (!LinkNoReplace(building, ProjectFile(name))) throw EError(NotLinkedMessage(name, ProjectFile(name)));
  } catch (...) {
    QFile::remove(building);
    throw;
  }
  QFile::remove(building);
  return name;
}

QString NewerProjectFileMessage(const QString &path) {
  TConnection con("ProjVersionCheck", true);
  try {
    con.Open(path);
  } catch (const EError &) {
    return QString();
  }
  return NewerProjectMessage(con.Database(), dmData().GetSysDbPath() + "ProjTemp.fdb");
}

void DeleteProject(const QString &name) {
  const QString stored = StoredProjectName(name);
  if (stored.isEmpty()) throw EError(Format(Tr("Projektet %s finns inte."), {ShownName(name)}));
  SelectProject(stored);
  {
    // No writer may add an aggregate between the check and the removal.
    TProjectTransaction transaction;
    if (!ListAggregates().empty()) throw EError(Tr("Projektet måste vara tomt om det ska tas bort"));
    if (!LeftSideFile(ProjectFile(stored)).isEmpty()) throw EError(Tr("Kunde inte ta bort filen."));
    if (!QFile::remove(ProjectFile(stored))) throw EError(Tr("Kunde inte ta bort filen."));
  }
  dmData().CloseProjectConnection();
}

std::vector<TAggregateRec> ListAggregates(int projId) {
  std::vector<TAggregateRec> list;
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "select * from AGG where proj_id = ? order by agg_id", {projId});
  while (q.next()) {
    TAggregateRec rec;
    rec.AGG_ID = q.value("AGG_ID").toInt();
    rec.AGG_NAME = q.value("AGG_NAME").toString();
    rec.AGG_DESC = q.value("AGG_DESC").toString();
    rec.PROJ_ID = q.value("PROJ_ID").toInt();
    rec.AGG_SERIE_ID = q.value("AGG_SERIE_ID").toInt();
    rec.AGG_SERIE = dmData().SysLookup("AGG_SERIE", "AGG_SERIE_ID", rec.AGG_SERIE_ID, "AGG_SERIE_NAME").toString();
    list.push_back(rec);
  }
  return list;
}

const TAggregateRec *FindAggregate(const std::vector<TAggregateRec> &list, const QString &name) {
  for (const TAggregateRec &a : list)
    if (a.AGG_NAME.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return &a;
  return nullptr;
}

const TAggregateRec &AggregateByName(const std::vector<TAggregateRec> &list, const QString &name,
                                     const QString &project) {
  // The exact name first (older files may hold names that differ only in case), then the
  // name in any case; never a guess between two.
  const TAggregateRec *found = nullptr;
  int exact = 0, anyCase = 0;
  for (const TAggregateRec &a : list)
    if (a.AGG_NAME == name) ++exact;
  for (const TAggregateRec &a : list) {
    if (exact > 0 ? a.AGG_NAME == name : SameName(a.AGG_NAME, name)) {
      ++anyCase;
      found = &a;
    }
  }
  if (!found) throw EError(Format(Tr("Aggregatet %s finns inte i projektet %s."), {ShownName(name), ShownName(project)}));
  if (anyCase > 1) throw EError(Format(Tr("Projektet %s har flera aggregat med namnet %s."), {ShownName(project), ShownName(name)}));
  return *found;
}

TAggregateRec FindAggregateByName(int projId, const QString &name, const QString &project) {
  std::vector<TAggregateRec> found;
  auto read = [&](QSqlQuery &q) {
    while (q.next()) {
      TAggregateRec rec;
      rec.AGG_ID = q.value("AGG_ID").toInt();
      rec.AGG_NAME = q.value("AGG_NAME").toString();
      rec.AGG_DESC = q.value("AGG_DESC").toString();
      rec.PROJ_ID = q.value("PROJ_ID").toInt();
      rec.AGG_SERIE_ID = q.value("AGG_SERIE_ID").toInt();
      rec.AGG_SERIE = dmData().SysLookup("AGG_SERIE", "AGG_SERIE_ID", rec.AGG_SERIE_ID, "AGG_SERIE_NAME").toString();
      found.push_back(rec);
    }
  };
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  // The exact name through the name index; only a name in another case reads them all.
  Exec(q, "select * from AGG where PROJ_ID = ? and AGG_NAME = ? order by AGG_ID", {projId, name});
  read(q);
  if (found.empty()) {
    Exec(q, "select * from AGG where PROJ_ID = ? order by AGG_ID", {projId});
    read(q);
  }
  return AggregateByName(found, name, project);
}

bool AggregateNameExists(int projId, const QString &name, int exceptAggId) {
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  // Unique without regard to case; lower() of SQLite knows only ASCII, so compare here.
  Exec(q, "select AGG_ID, AGG_NAME from AGG where PROJ_ID = ?", {projId});
  while (q.next())
    if (q.value(0).toInt() != exceptAggId && SameName(q.value(1).toString(), name)) return true;
  return false;
}

int InsertAggregate(const QString &typedName, const QString &desc, int serieId, int projId) {
  const QString name = NormalizedName(typedName);
  TProjectTransaction transaction;
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "insert into AGG (AGG_NAME, AGG_DESC, PROJ_ID, AGG_SERIE_ID) values (?, ?, ?, ?)",
       {name, desc, projId, serieId});
  // The id of this insert on this connection: another program's insert cannot slip in.
  bool ok = false;
  const int id = q.lastInsertId().toInt(&ok);
  if (!ok || id <= 0) throw EDatabaseError("insert into AGG: no row id");
  transaction.Commit();
  return id;
}

int NewAggregate(const QString &name, int projId, int serieId, const QString &desc) {
  if (name.isEmpty()) throw EError(Tr("Du måste ange ett namn för det nya aggregatet"));
  const QString refused = ValidateAggregateName(name);
  if (!refused.isEmpty()) throw EError(refused);
  TProjectTransaction transaction;
  if (AggregateNameExists(projId, name))
    throw EError(Format(Tr("Det finns redan ett aggregat med namnet %s."), {ShownName(name)}) + "\n" + Tr("Ange ett nytt namn."));
  const int id = InsertAggregate(name, desc, serieId, projId);
  transaction.Commit();
  return id;
}

void RenameAggregate(int aggId, const QString &typedName, const QString &desc) {
  const QString name = NormalizedName(typedName);
  const QString refused = ValidateAggregateName(name);
  if (!refused.isEmpty()) throw EError(refused);
  TProjectTransaction transaction;
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "select PROJ_ID from AGG where AGG_ID = ?", {aggId});
  if (!q.next()) throw EError(Tr("Aggregatet finns inte längre i projektet."));
  const int projId = q.value(0).toInt();
  if (AggregateNameExists(projId, name, aggId))
    throw EError(Format(Tr("Det finns redan ett aggregat med namnet %s."), {ShownName(name)}) + "\n" + Tr("Ange ett nytt namn."));
  Exec(q, "update AGG set AGG_NAME = ? where AGG_ID = ?", {name, aggId});
  if (!desc.isEmpty()) Exec(q, "update AGG set AGG_DESC = ? where AGG_ID = ?", {desc, aggId});
  transaction.Commit();
}

void CopyTableRows(int oldId, int newId, const QString &table) {
  TConnection &con = dmData().ProjConnection();
  QStringList columns, params;
  for (const TColumnInfo &c : con.Columns(table)) {
    if (c.AutoIncrement && c.Name.compare("AGG_ID", Qt::CaseInsensitive) != 0) continue;
    columns << "[" + c.Name + "]";
    params << "?";
  }
  if (columns.isEmpty()) return; // the file lacks the table: nothing to copy
  IDBQuery readHandle = dmData().GetProjQuery();
  QSqlQuery &read = readHandle->Query();
  Exec(read, QString("select * from [%1] where AGG_ID=?").arg(table), {oldId});
  QSqlQuery write(con.Database());
  Prepare(write, QString("insert into [%1] (%2) values(%3)").arg(table, columns.join(", "), params.join(", ")));
  while (read.next()) {
    for (const QString &column : columns) {
      const QString name = column.mid(1, column.size() - 2);
      write.addBindValue(name.compare("AGG_ID", Qt::CaseInsensitive) == 0 ? QVariant(newId) : read.value(name));
    }
    Exec(write);
  }
  // A read that ended on an error is no complete copy.
  if (read.lastError().isValid()) throw EDatabaseError(read.lastError().text());
}

QString CopyName(int projId, const QString &name) {
  // "Kopia av A", then "Kopia av A (2)" and so on; the original's name is shortened when the
  // whole would not fit.
  for (int n = 1; n <= 1000; ++n) {
    const QString suffix = n == 1 ? QString() : QString(" (%1)").arg(n);
    QString base = name;
    QString text = Format(Tr("Kopia av %s"), {base}) + suffix;
    while (text.size() > MaxNameLength && !base.isEmpty()) {
      base.chop(std::min<qsizetype>(base.size(), text.size() - MaxNameLength));
      base = base.trimmed();
      text = Format(Tr("Kopia av %s"), {base}) + suffix;
    }
    if (ValidateAggregateName(text).isEmpty() && !AggregateNameExists(projId, text)) return text;
  }
  throw EError(Format(Tr("Det finns redan ett aggregat med namnet %s."), {Format(Tr("Kopia av %s"), {name})}));
}

int CopyAggregate(const TAggregateRec &agg, QString *copyName) {
  TProjectTransaction transaction;
  const QString text = CopyName(agg.PROJ_ID, agg.AGG_NAME);
  const int newId = InsertAggregate(text, text, agg.AGG_SERIE_ID, agg.PROJ_ID);
  // A table the file lacks is skipped (CopyTableRows copies nothing); any other failure
  // fails the whole copy and leaves nothing of it.
  for (const char *table : CopiedTables) CopyTableRows(agg.AGG_ID, newId, table);
  transaction.Commit();
  if (copyName) *copyName = text;
  return newId;
}

std::vector<TSerie> ListSeries() {
  std::vector<TSerie> list;
  IDBQuery qHandle = dmData().GetSysQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "select AGG_SERIE_ID, AGG_SERIE_NAME from AGG_SERIE order by AGG_SERIE_ID");
  for (int n = 0; q.next() && n < 10000; ++n) list.push_back({q.value(0).toInt(), Tr(q.value(1).toString())});
  return list;
}

void DeleteAggregate(int aggId) {
  TProjectTransaction transaction;
  DeleteAggregatePartRows(aggId);
  DeleteAggregateRows(aggId);
  transaction.Commit();
}

} // namespace Projects
