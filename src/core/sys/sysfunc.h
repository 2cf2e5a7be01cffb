#pragma once
// Small functions shared by many parts of the program: airstream codes and names, stored
// side choices, flow units, files and mail.
#include "sys/systypes.h"

#include <QString>
#include <functional>

QString AirStreamCode(TAirStream airStream);
QString AirStreamName(TAirStream airStream);
QString AirStreamExtCode(TAirStreamExt ext);
QString AirStreamExtName(TAirStreamExt ext);
TSide InspSideFromDb(int value);
int InspSideToDb(TSide side);
TSide SaPlacementFromDb(int value);
int SaPlacementToDb(TSide side);

double FlowToDisplay(double flow);
double FlowFromDisplay(const QString &text);
// A flow shown in the configured unit, in m³/s.
double FlowFromDisplay(double shown);
QString FormatFlow(double flow);
QString FlowUnitText();

// The program's private temporary folder (trailing slash): made on first use, removed with
// its contents at exit. Raises EError when it cannot be made.
QString GetTempFolder();
// Names of what a run keeps in the shared temporary folder: its private folder and, for a
// program that paints without a session, its runtime folder. Each is "<prefix><pid>-XXXXXX",
// so that the next start can tell what a killed run left behind.
inline const char *const TempFolderPrefix = "solvo-";
inline const char *const RuntimeFolderPrefix = "solvo-runtime-";
// A QTemporaryDir/QTemporaryFile template "<prefix><this process's id>-XXXXXX".
QString LeftoverTemplate(const QString &prefix);
// Removes the files and folders named "<prefix><pid>-…" in `folder` that are this user's,
// whose process has ended and that were not touched for a minute (older names without a
// process id: a minute old and not locked). Returns how many went.
int RemoveLeftovers(const QString &folder, const QString &prefix);
QString MakeValidFileName(const QString &text);
// A name as a message shows it: a name far longer than any allowed one is cut, with its length
// said, so that a message never echoes a whole pasted text.
QString ShownName(const QString &name);

// Shell: open a file or address with its default program; show a file in the file manager.
bool ShellOpen(const QString &operation, const QString &file, const QString &parameters = QString());
bool ShowInExplorer(const QString &path);
// The desktop program installs its file manager's "show this item" call; without one, or when
// it fails, ShowInExplorer opens the folder.
void SetShowInFileManager(std::function<bool(const QString &absolutePath)> show);
// Opens a new mail with the file attached in the user's mail program; the file is deleted when
// the program ends (the mail program may read it after xdg-email returned). Without a mail
// program, or when it fails, the file is moved to the documents folder and EError says so,
// naming it.
void SendFileByMail(const QString &fileName);
