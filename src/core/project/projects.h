#pragma once
// Projects (one database file each in Data/User/) and the aggregates they hold: what the
// project browser and solvo-cli do with them. Failures raise EError with the user's message.
#include "sys/systypes.h"

#include <QString>
#include <vector>

namespace Projects {

constexpr int MaxNameLength = 30;
// Projects being made, copied or renamed are built under this hidden name in the project
// folder; what a killed run left is removed at the next start.
inline const char *const BuildFilePrefix = ".bygg-";

// A name as it is stored and compared: in Unicode normal form C, so that "Å" typed as one
// character and as "A" with a ring are one name.
QString NormalizedName(const QString &name);
// The message that refuses a new project name, or an empty text when the name is good. One
// rule for project and aggregate names: no control, format or separator characters, at least
// one visible character, no blanks around it; a project name is also a file name.
QString ValidateProjectName(const QString &name);
// A character a project name may not hold (not allowed in file names, or ';'); input
// fields refuse it as it is typed.
bool IsRefusedNameChar(QChar c);

// The message that refuses an aggregate name (new, renamed), or an empty text when it is good.
QString ValidateAggregateName(const QString &name);

// Project files matching "*<filter>*.fdb" without regard to case, in name order.
std::vector<TProjectRec> ListProjects(const QString &filter = QString());
bool ProjectExists(const QString &name); // any letter case
// The name of the project's file for a name in any letter case; empty when there is none.
QString StoredProjectName(const QString &name);
void CreateProject(const QString &name, const QString &user);
// Connects the project database; a file that cannot be opened fails with its name.
void SelectProject(const QString &name);
// Selects the project and brings its file up to date, as before any change of it.
void SelectProjectForWriting(const QString &name);
void RenameProject(const QString &oldName, const QString &newName);
void DeleteProject(const QString &name);
// A project file named on the command line: a file of the project folder is that project; any
// other is copied into the folder under its own name (refused when the name is taken or the
// file holds no project). Returns the project's name.
QString OpenProjectFile(const QString &path);
// The message for a project file of a newer program, which this version only reads; empty
// for a file this version may write (or that is no project at all).
QString NewerProjectFileMessage(const QString &path);

// What the cover of the project's documents names besides the project: the engineer (the user
// given when the project was made), the customer, the customer's reference, the quote's number
// and its revision.
struct TProjectInfo {
  QString User, Customer, Reference, QuoteNumber, Revision;
};
// The selected project's; empty texts for a file older than the fields.
TProjectInfo ReadProjectInfo();
// Stores them in the selected project (one transaction), trimmed; a text longer than its
// column is refused with EError naming the field.
void WriteProjectInfo(const TProjectInfo &info);

// The project's aggregates (the selected project), in id order.
std::vector<TAggregateRec> ListAggregates(int projId = 1);
// The same, read from the selected project's file (by the name index when the name is exact).
TAggregateRec FindAggregateByName(int projId, const QString &name, const QString &project);
// Whether another aggregate of the project has the name, without regard to case.
bool AggregateNameExists(int projId, const QString &name, int exceptAggId = 0);
const TAggregateRec *FindAggregate(const std::vector<TAggregateRec> &list, const QString &name);
// The aggregate of that name: the exact name, else the only one in another case; raises EError
// when there is none or more than one.
const TAggregateRec &AggregateByName(const std::vector<TAggregateRec> &list, const QString &name,
                                     const QString &project);
// Inserts an AGG row and returns its id. Every operation below is one project transaction.
int InsertAggregate(const QString &name, const QString &desc, int serieId, int projId = 1);
// The new-aggregate dialog's checks, then InsertAggregate (the compact series unless told).
int NewAggregate(const QString &name, int projId = 1, int serieId = 2, const QString &desc = QString());
void RenameAggregate(int aggId, const QString &name, const QString &desc);
// The name of the next copy of an aggregate: "Kopia av A", "Kopia av A (2)", ...
QString CopyName(int projId, const QString &name);
// Copies an aggregate with its inputs but no results, all or nothing; returns the copy's id.
int CopyAggregate(const TAggregateRec &agg, QString *copyName = nullptr);
void CopyTableRows(int oldId, int newId, const QString &table);
void DeleteAggregate(int aggId);

// The aggregate series of the system database (id and translated name), in table order.
struct TSerie {
  int Id = 0;
  QString Name;
};
std::vector<TSerie> ListSeries();

// Tables copied with an aggregate, in order.
extern const char *const CopiedTables[11];

} // namespace Projects
