#pragma once
// Small functions shared by many parts of the program: airstream codes and names, stored
// side choices, display names from the system database, flow units, files and mail.
#include "sys/systypes.h"

#include <QString>

class TDataList;

// Deletes every row of one aggregate: first its sections' tables, then its own.
void DeleteAggregatePartRows(int aggId);
void DeleteAggregateRows(int aggId);
// The tables the two functions clear, in their order.
extern const char *const AggregatePartTables[9];
extern const char *const AggregateTables[10];

QString AirStreamCode(TAirStream airStream);
QString AirStreamName(TAirStream airStream);
QString AirStreamExtCode(TAirStreamExt ext);
QString AirStreamExtName(TAirStreamExt ext);
TSide InspSideFromDb(int value);
int InspSideToDb(TSide side);
TSide SaPlacementFromDb(int value);
int SaPlacementToDb(TSide side);

// Look-ups in the system database. The data lists are a fan section's technical and
// calculated values.
QString GetFanTypeText(const TDataList &techData, const TDataList &calcData);
QString GetFanMotorType(const TDataList &techData);
QString GetHeaterTypeName(int heaterTypeId);
QString GetVVXName(int serieId, int vvxTypeId);
QString GetFrostskyddName(int index);
QString GetFKlassName(int fklassId);

double FlowToDisplay(double flow);
double FlowFromDisplay(const QString &text);
QString FormatFlow(double flow);
QString FlowUnitText();

QString GetTempFolder(); // trailing slash
QString MakeValidFileName(const QString &text);

// Shell: open a file or address with its default program; show a file in the file manager.
bool ShellOpen(const QString &operation, const QString &file, const QString &parameters = QString());
bool ShowInExplorer(const QString &path);
// Opens a new mail with the file attached in the user's mail program. The file is deleted
// at once when no mail could be started, else when the program ends (the mail program may
// read it after xdg-email returned).
void SendFileByMail(const QString &fileName);
