#include "data/lookups.h"
#include "data/datamgr.h"
#include "data/datamodule.h"
#include "sys/translate.h"

namespace {
QString QueryText(const QString &sql, const QVariantList &params) {
  IDBQuery qHandle = dmData().GetSysQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, sql, params);
  return q.next() ? q.value(0).toString() : QString();
}
} // namespace

QString GetFanTypeText(const TDataList &techData, const TDataList &calcData) {
  const QString name =
      Tr(QueryText("select fan_type_name from fan_type where fan_type_id = ?", {techData["FAN_TYPE_ID"].AsInteger()}));
  const int count = calcData["FAN_COUNT"].AsInteger();
  return count > 1 ? QString::number(count) + " x " + name : name;
}

QString GetFanMotorType(const TDataList &techData) {
  const QVariant v =
      dmData().SysLookup("FAN_TYPE", "FAN_TYPE_ID", techData["FAN_TYPE_ID"].AsInteger(), "FAN_MOTOR_TYPE");
  return v.isNull() ? QString("0") : v.toString();
}

QString GetHeaterTypeName(int heaterTypeId) {
  return Tr(dmData().SysLookup("HEATER_TYPE", "HEATER_TYPE_ID", heaterTypeId, "HEATER_TYPE").toString());
}

QString GetVVXName(int serieId, int vvxTypeId) {
  return Tr(QueryText("select vvx_name from vvx_type where agg_serie_id=? and vvx_type_id=?", {serieId, vvxTypeId}));
}

QString GetFrostskyddName(int index) {
  return Tr(QueryText("select frostskydd from frostskydd where frostskydd_id = ?", {index + 1}));
}

QString GetFKlassName(int fklassId) {
  return dmData().SysLookup("FKLASS", "FKLASS_ID", fklassId, "FKLASS_NAMN").toString();
}

QStringList GetFrostskyddNames() {
  IDBQuery qHandle = dmData().GetSysQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "select frostskydd from frostskydd order by frostskydd_id", {});
  QStringList names;
  while (q.next()) names << Tr(q.value(0).toString());
  return names;
}

std::vector<TFanTypeEntry> GetFanTypes() {
  IDBQuery qHandle = dmData().GetSysQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, "select fan_type_id, fan_type_name from fan_type order by fan_order, fan_type_id", {});
  std::vector<TFanTypeEntry> types;
  while (q.next()) types.push_back({q.value(0).toInt(), Tr(q.value(1).toString())});
  return types;
}
