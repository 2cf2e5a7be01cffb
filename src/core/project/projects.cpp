#include "data/aggregaterows.h"
#include "project/projects.h"
#include "data/datamodule.h"
#include "sys/errors.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>

namespace Projects {

const char *const CopiedTables[11] = {"ACC_DATA",    "AGG_INFO",    "AGG_PART", "DIM_DATA",
                                      "ENERGI_DATA", "FAN_TYPE_DATA", "FREEROWS", "KYL_DATA",
                                      "LCC_DATA",    "VARM_DATA",   "ECODESIGN_DATA"};

namespace {

// Characters refused in project names: those not allowed in file names, and ';'.
bool IsRefusedChar(QChar c) {
  return c.unicode() < 32 || QStringLiteral("\"*/:<>?\\|;").contains(c);
}

QString ProjectFile(const QString &name) { return Paths::ProjectFolder() + name + ".fdb"; }

QString ProjectError(const QString &name, const QString &message) {
  return Format(Tr("Projektet %s kan inte öppnas."), {name}) + "\n" + message;
}

} // namespace

QString ValidateProjectName(const QString &name) {
  if (name.isEmpty()) return Tr("Aggregatet saknar ett namn.");
  if (name.size() > MaxNameLength)
    return Format(Tr("Namnet får vara högst %d tecken långt."), {QString::number(MaxNameLength)});
  // A name may not leave the project folder nor hide its file.
  if (std::any_of(name.begin(), name.end(), IsRefusedChar) || name.startsWith('.') ||
      name.trimmed() != name)
    return Tr("Namnet innehåller otillåtna tecken.");
  return QString();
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

bool ProjectExists(const QString &name) {
  for (const TProjectRec &p : ListProjects())
    if (p.PROJ_NAME.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void CreateProject(const QString &name, const QString &user) {
  const QString refused = ValidateProjectName(name);
  if (!refused.isEmpty()) throw EError(refused);
  if (ProjectExists(name)) throw EError(Tr("Ett projekt med samma namn finns redan."));
  QDir().mkpath(Paths::ProjectFolder());
  const QString target = ProjectFile(name);
  // QFile::copy never overwrites: an existing file makes it fail.
  if (!QFile::copy(dmData().GetSysDbPath() + "ProjTemp.fdb", target))
    throw EError(Tr("Kunde inte kopiera fil"));
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  try {
    SelectProject(name);
    IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
    Exec(q, "insert into proj (proj_name, proj_user, cre_date) values (?, ?, ?)",
         {name, user, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss")});
  } catch (const EError &) {
    dmData().CloseProjectConnection();
    QFile::remove(target); // the file we just made, never an existing one
    throw;
  }
}

void SelectProject(const QString &name) {
  try {
    dmData().SetDatabaseConnectionProject(Paths::ProjectFolder(), name);
  } catch (const EError &e) {
    throw EError(ProjectError(name, e.Message()));
  }
}

void RenameProject(const QString &oldName, const QString &newName) {
  if (!QFile::exists(ProjectFile(oldName)))
    throw EError(Format(Tr("Projektet %s finns inte."), {oldName}));
  const QString refused = ValidateProjectName(newName);
  if (!refused.isEmpty()) throw EError(refused);
  const bool sameProject = oldName.compare(newName, Qt::CaseInsensitive) == 0;
  dmData().CloseProjectConnection();
  // Renaming onto another project's file would destroy it.
  if ((!sameProject && ProjectExists(newName)) ||
      !QFile::rename(ProjectFile(oldName), ProjectFile(newName))) {
    SelectProject(oldName);
    throw EError(Tr("Kunde inte döpa om fil."));
  }
  SelectProject(newName);
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "update proj set proj_name = ? where proj_id = ?", {newName, 1});
}

void DeleteProject(const QString &name) {
  if (!QFile::exists(ProjectFile(name)))
    throw EError(Format(Tr("Projektet %s finns inte."), {name}));
  SelectProject(name);
  if (!ListAggregates().empty()) throw EError(Tr("Projektet måste vara tomt om det ska tas bort"));
  dmData().CloseProjectConnection();
  QFile::remove(ProjectFile(name));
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
    rec.AGG_SERIE =
        dmData().SysLookup("AGG_SERIE", "AGG_SERIE_ID", rec.AGG_SERIE_ID, "AGG_SERIE_NAME").toString();
    list.push_back(rec);
  }
  return list;
}

const TAggregateRec *FindAggregate(const std::vector<TAggregateRec> &list, const QString &name) {
  for (const TAggregateRec &a : list)
    if (a.AGG_NAME.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return &a;
  return nullptr;
}

bool AggregateNameExists(int projId, const QString &name) {
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "select count(*) as Antal from AGG where PROJ_ID = ? AND AGG_NAME = ?", {projId, name});
  return q.next() && q.value(0).toInt() > 0;
}

int InsertAggregate(const QString &name, const QString &desc, int serieId, int projId) {
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "insert into AGG (AGG_NAME, AGG_DESC, PROJ_ID, AGG_SERIE_ID) values (?, ?, ?, ?)",
       {name, desc, projId, serieId});
  Exec(q, "select MAX(AGG_ID) from AGG");
  return q.next() ? q.value(0).toInt() : 0;
}

int NewAggregate(const QString &name, int projId) {
  if (name.isEmpty()) throw EError(Tr("Du måste ange ett namn för det nya aggregatet"));
  if (AggregateNameExists(projId, name))
    throw EError(Format(Tr("Det finns redan ett aggregat med namnet %s."), {name}) + "\n" +
                 Tr("Ange ett nytt namn."));
  return InsertAggregate(name, QString(), 2, projId);
}

void RenameAggregate(int aggId, const QString &name, const QString &desc) {
  if (name.isEmpty()) throw EError(Tr("Aggregatnamn måste ha ett värde."));
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "update AGG set AGG_NAME = ? where AGG_ID = ?", {name, aggId});
  if (!desc.isEmpty()) Exec(q, "update AGG set AGG_DESC = ? where AGG_ID = ?", {desc, aggId});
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
      write.addBindValue(name.compare("AGG_ID", Qt::CaseInsensitive) == 0 ? QVariant(newId)
                                                                           : read.value(name));
    }
    Exec(write);
  }
}

int CopyAggregate(const TAggregateRec &agg) {
  const QString text = Format(Tr("Kopia av %s"), {agg.AGG_NAME});
  const int newId = InsertAggregate(text, text, agg.AGG_SERIE_ID, agg.PROJ_ID);
  for (const char *table : CopiedTables) {
    try {
      CopyTableRows(agg.AGG_ID, newId, table);
    } catch (const EError &) {
      // A table that cannot be copied is skipped; the copy goes on with the next one.
    }
  }
  return newId;
}

void DeleteAggregate(int aggId) {
  DeleteAggregatePartRows(aggId);
  DeleteAggregateRows(aggId);
}

} // namespace Projects
