#pragma once
// Projects (one database file each in Data/User/) and the aggregates they hold: what the
// project browser and solvo-cli do with them. Failures raise EError with the user's message.
#include "sys/systypes.h"

#include <QString>
#include <vector>

namespace Projects {

constexpr int MaxNameLength = 30;

// The message that refuses a new project name, or an empty text when the name is good.
QString ValidateProjectName(const QString &name);

// Project files matching "*<filter>*.fdb" without regard to case, in name order.
std::vector<TProjectRec> ListProjects(const QString &filter = QString());
bool ProjectExists(const QString &name); // any letter case
void CreateProject(const QString &name, const QString &user);
// Connects the project database; a file that cannot be opened fails with its name.
void SelectProject(const QString &name);
void RenameProject(const QString &oldName, const QString &newName);
void DeleteProject(const QString &name);

// The project's aggregates (the selected project), in id order.
std::vector<TAggregateRec> ListAggregates(int projId = 1);
bool AggregateNameExists(int projId, const QString &name);
const TAggregateRec *FindAggregate(const std::vector<TAggregateRec> &list, const QString &name);
// Inserts an AGG row and returns its id.
int InsertAggregate(const QString &name, const QString &desc, int serieId, int projId = 1);
// The new-aggregate dialog's checks, then InsertAggregate in series 2.
int NewAggregate(const QString &name, int projId = 1);
void RenameAggregate(int aggId, const QString &name, const QString &desc);
// Copies an aggregate with its inputs but no results; returns the copy's id.
int CopyAggregate(const TAggregateRec &agg);
void CopyTableRows(int oldId, int newId, const QString &table);
void DeleteAggregate(int aggId);

// Tables copied with an aggregate, in order.
extern const char *const CopiedTables[11];

} // namespace Projects
