// Article codes of the aggregate and its parts, as the price list knows them.
#include "model/aggregate.h"
#include "model/domainfacts.h"
#include "data/datamodule.h"
#include "sys/translate.h"

namespace {

TProductRow Row(const QString &code, const QString &text, int quant = 1) {
  TProductRow r;
  r.Code = code;
  r.Text = text;
  r.Quant = quant;
  return r;
}

QString SysText(const char *table, const char *keyField, int key, const char *field) {
  return dmData().SysLookup(table, keyField, key, field).toString();
}

} // namespace

QString TAggregate::GetAggregateCode() const {
  return "QVA " + FSize + " " + GetDevCode() + SysText("HEATER_TYPE", "HEATER_TYPE_ID", FHeaterType, "HEATER_CODE");
}

std::vector<TProductRow> TAggregate::GetProductCodes() const {
  const QString designation = GetAggregateCode();
  const qsizetype blank = designation.indexOf(' ');
  const QString firstWord = blank > 0 ? designation.left(blank) : designation;
  std::vector<TProductRow> rows{Row(firstWord + "-" + FSize, Tr("Grundpaket"))};
  if (IsCompactSeries())
    rows.push_back(Row(QString(), Tr("Leveransutförande") + ": " +
                                      (GetDevCode() == "T" ? Tr("Toppanslutet") : Tr("Sidoanslutet"))));
  return rows;
}

std::vector<TProductRow> TAggregatePart::GetProductCodes() {
  std::vector<TProductRow> rows;
  if (!FOwner || FOwner->SeriesId() != 2) return rows;
  const QString size = FOwner->Size();
  switch (Agg_Part_Id) {
  case idFan: {
    const QString var =
        FCalcData && FCalcData->HasItem("FAN_VAR") ? (*FCalcData)["FAN_VAR"].AsString().trimmed() : QString();
    bool ok = false;
    const int variant = var.toInt(&ok);
    if (!ok || variant < 1)
      rows.push_back(Row(QString(), Tr("Fläkt")));
    else if (variant == 1)
      rows.push_back(Row(QString(), Tr("Fläkt stl 1")));
    else
      rows.push_back(Row("QVA-" + size + "-" + var, Tr("Fläkt stl ") + var));
    return rows;
  }
  case idHeater:
    rows.push_back(Row("QVA-VB-" + size + (FOwner->HeaterType() == HeaterWater ? "-VV" : "-EL"), Tr(Agg_Part_Name)));
    break;
  case idFilter: {
    const int fklass = AirStream == AsIn ? FOwner->FKlassSa() : FOwner->FKlassEa();
    QString code = "QVA-F-" + size + "-" + SysText("FKLASS", "FKLASS_ID", fklass, "FKLASS_NAMN");
    if (FilterFollowsDelivery(size)) code += "-" + FOwner->GetDevCode();
    rows.push_back(Row(code, Tr("Filterklass")));
    break;
  }
  case idExchanger: {
    const int type = FOwner->VVXType();
    const QString rotor = type == 1 ? "R1" : type == 2 ? "R2" : type == 5 ? "R3" : "R?";
    rows.push_back(Row("QVA-" + rotor + "-" + size, Tr(Agg_Part_Name)));
    break;
  }
  case idDuctDamper: {
    const TAirStreamExt position = GetAirStreamExt();
    const int accId = position == aseUnknown ? 0 : DamperAccessory(position);
    const int value = accId ? FOwner->AccData().AsIntegerDef(QString("ACC_ID_%1").arg(accId), 0) : 0;
    const QString digit = value == 1 ? "2" : value == 2 ? "3" : "?";
    rows.push_back(Row("QVA-SP-" + size + "-" + digit, Tr(Agg_Part_Name)));
    break;
  }
  default: break;
  }
  std::erase_if(rows, [](const TProductRow &r) { return r.Code.isEmpty(); });
  return rows;
}

std::vector<TProductRow> TAggregate::GetAccessoryCodes(int accGroupId) {
  std::vector<TProductRow> rows;
  if (!FAccData->CurrentRow()) return rows;
  const TDataFieldList &items = FAccData->DataFields();
  for (int i = 0; i < items.Count(); ++i) {
    const TDataField &item = items.GetItemByIndex(i);
    if (!item.Name().startsWith("ACC_ID_", Qt::CaseInsensitive)) continue;
    const int accId = item.Name().mid(7).toInt();
    if (accId == 0 || item.AsInteger() == 0) continue;
    if (!FRefAccessories->LocateRow(FSeriesId, accId)) continue;
    const TDataFieldList &row = FRefAccessories->DataFields();
    if (row["ACC_GROUP_ID"].AsInteger() != accGroupId) continue;
    QStringList pieces;
    for (int n = 1; n <= 4; ++n) {
      QString piece = row[QString("CODE%1").arg(n)].AsString().trimmed();
      if (piece.isEmpty()) continue;
      if (piece == "<CODE>")
        piece = row["ACC_CODE"].AsString();
      else if (piece == "<SIZE>")
        piece = FSize;
      pieces << piece;
    }
    if (pieces.isEmpty()) continue;
    const int quant = row["MAX_COUNT"].AsInteger() > 1 ? item.AsInteger() : 1;
    const QString name = row["ACC_NAME"].AsString();
    rows.push_back(Row(pieces.join('-'), Tr(name), quant));
  }
  return rows;
}
