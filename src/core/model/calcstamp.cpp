#include "model/calcstamp.h"
#include "data/datamodule.h"
#include "model/aggregate.h"
#include "sys/config.h"

#include <QCryptographicHash>

namespace {

// One value in a form that survives a save and a reload: numbers by value (an integer column
// read back as 200 equals the 200.0 that was set), texts trimmed, null and empty alike.
QByteArray Canonical(const QVariant &value) {
  if (!value.isValid() || value.isNull()) return QByteArray();
  switch (value.typeId()) {
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Bool: return QByteArray::number(value.toDouble(), 'g', 15);
  default: {
    bool isNumber = false;
    const double number = value.toString().trimmed().toDouble(&isNumber);
    return isNumber ? QByteArray::number(number, 'g', 15) : value.toString().trimmed().toUtf8();
  }
  }
}

class TDigest {
public:
  TDigest() : FHash(QCryptographicHash::Sha256) {}
  TDigest &Add(const QByteArray &name, const QVariant &value) {
    FHash.addData(name);
    FHash.addData("=");
    FHash.addData(Canonical(value));
    FHash.addData("\n");
    return *this;
  }
  // The values of a named-value list; its key columns (the unit's id, the airstream code)
  // follow the unit and are no input.
  TDigest &Add(const QByteArray &name, const TDataList *list) {
    if (!list || !list->CurrentRow()) return Add(name, QVariant());
    for (int i = 0; i < list->Count(); ++i) {
      const TDataField &f = list->Items(i);
      if (f.FieldDef()->Writeable()) Add(name + "." + f.Name().toUtf8(), f.Value());
    }
    return *this;
  }
  QString Result() const { return QString::fromLatin1(FHash.result().toHex()); }

private:
  QCryptographicHash FHash;
};

void AddCalcInputs(TDigest &d, TAggregate &a) {
  d.Add("version", TConfig::GetApplicationVersion())
      .Add("series", a.SeriesId())
      .Add("size", a.Size())
      .Add("insp_side", int(a.InspSide()))
      .Add("delivery", a.DevId())
      .Add("flow_sa", a.FlowSa())
      .Add("flow_ea", a.FlowEa())
      .Add("press_sa", a.ExPressSa())
      .Add("press_ea", a.ExPressEa())
      .Add("type", a.AggType())
      .Add("sa_placement", int(a.SAPlacement()))
      .Add("styr", a.StyrType())
      .Add("fklass_sa", a.FKlassSa())
      .Add("fklass_ea", a.FKlassEa())
      .Add("heater", a.HeaterType())
      .Add("cooler", a.CoolerType())
      .Add("vvx", a.VVXType())
      .Add("dim", &a.TechData())
      .Add("acc", &a.AccData());
  for (const auto &p : a.Parts()) {
    const QByteArray part = "part" + QByteArray::number(p->Internal_Id);
    d.Add(part + ".id", p->Agg_Part_Id)
        .Add(part + ".airstream", int(p->AirStream))
        .Add(part + ".position", int(p->GetAirStreamExt()))
        .Add(part + ".included", p->PART_IS_INKL)
        .Add(part, p->TechData());
  }
}

} // namespace

QString CalcInputDigest(TAggregate &aggregate) {
  TDigest d;
  AddCalcInputs(d, aggregate);
  return d.Result();
}

QString ContentDigest(TAggregate &aggregate) {
  TDigest d;
  AddCalcInputs(d, aggregate);
  d.Add("lcc", &aggregate.LccData())
      .Add("energy", &aggregate.EnergyData())
      .Add("discount", aggregate.PriceDiscountPercent())
      .Add("shipping", aggregate.ShippingCost())
      .Add("loadmetre", aggregate.CostPerLoadMeter());
  int n = 0;
  for (const TFreeRow &r : aggregate.FreeRows()) {
    const QByteArray row = "free" + QByteArray::number(++n);
    d.Add(row + ".name", r.Name).Add(row + ".count", r.Count).Add(row + ".price", r.Price);
  }
  return d.Result();
}

QString StoredCalcDigest(int aggId) {
  if (!dmData().ProjConnection().ColumnExists("AGG", "AGG_CALC_DIGEST")) return QString();
  IDBQuery handle = dmData().GetProjQuery();
  QSqlQuery &q = handle->Query();
  Exec(q, "SELECT AGG_CALC_DIGEST FROM AGG WHERE AGG_ID=?", {aggId});
  return q.next() ? q.value(0).toString() : QString();
}

void StoreCalcDigest(int aggId, const QString &digest, const QDateTime &calculated) {
  if (!dmData().ProjConnection().ColumnExists("AGG", "AGG_CALC_DIGEST")) return;
  IDBQuery handle = dmData().GetProjQuery();
  Exec(handle->Query(), "UPDATE AGG SET AGG_CALC_DIGEST=? WHERE AGG_ID=?",
       {digest.isEmpty() ? QVariant() : QVariant(digest), aggId});
  if (!dmData().ProjConnection().ColumnExists("AGG", "AGG_CALC_DATE")) return;
  const bool known = !digest.isEmpty() && calculated.isValid();
  Exec(handle->Query(), "UPDATE AGG SET AGG_CALC_DATE=? WHERE AGG_ID=?",
       {known ? QVariant(calculated.toUTC().toString(Qt::ISODate)) : QVariant(), aggId});
}

QDateTime StoredCalcDate(int aggId) {
  if (!dmData().ProjConnection().ColumnExists("AGG", "AGG_CALC_DATE")) return QDateTime();
  IDBQuery handle = dmData().GetProjQuery();
  QSqlQuery &q = handle->Query();
  Exec(q, "SELECT AGG_CALC_DATE FROM AGG WHERE AGG_ID=?", {aggId});
  return q.next() ? QDateTime::fromString(q.value(0).toString(), Qt::ISODate) : QDateTime();
}
