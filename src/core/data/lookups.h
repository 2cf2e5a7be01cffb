#pragma once
// Display names and keys looked up in the system database.
#include <QString>
#include <QStringList>
#include <vector>

class TDataList;

// Look-ups in the system database. The data lists are a fan section's technical and
// calculated values.
QString GetFanTypeText(const TDataList &techData, const TDataList &calcData);
QString GetFanMotorType(const TDataList &techData);
QString GetHeaterTypeName(int heaterTypeId);
QString GetVVXName(int serieId, int vvxTypeId);
QString GetFrostskyddName(int index);
QString GetFKlassName(int fklassId);

// The frost-protection choices (FROSTSKYDD) in id order, translated; index i is id i + 1.
QStringList GetFrostskyddNames();

// A fan type of the system table FAN_TYPE.
struct TFanTypeEntry {
  int Id = 0;
  QString Name; // translated
};
// Every fan type, in the table's fan order.
std::vector<TFanTypeEntry> GetFanTypes();
