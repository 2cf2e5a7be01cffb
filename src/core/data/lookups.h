#pragma once
// Display names and keys looked up in the system database.
#include <QString>

class TDataList;

// Look-ups in the system database. The data lists are a fan section's technical and
// calculated values.
QString GetFanTypeText(const TDataList &techData, const TDataList &calcData);
QString GetFanMotorType(const TDataList &techData);
QString GetHeaterTypeName(int heaterTypeId);
QString GetVVXName(int serieId, int vvxTypeId);
QString GetFrostskyddName(int index);
QString GetFKlassName(int fklassId);
