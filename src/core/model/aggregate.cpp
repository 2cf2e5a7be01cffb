// The aggregate record: defaults of a new unit, loading and saving, the simple setters.
#include "data/aggregaterows.h"
#include "model/aggregate.h"
#include "data/datamodule.h"
#include "data/inputcheck.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QSqlRecord>
#include <cmath>

TAggregate::TAggregate(int usrAggId, int seriesId)
    : FSeriesId(seriesId), FUsrAggId(usrAggId), FTechData(std::make_unique<TDataList>()),
      FCalcData(std::make_unique<TDataList>()), FAccData(std::make_unique<TDataList>()),
      FLccData(std::make_unique<TDataList>()), FEnergyData(std::make_unique<TDataList>()),
      FEcodesignData(std::make_unique<TDataList>()), FRefAccessories(std::make_unique<TRefAccTable>()) {}

TAggregate::~TAggregate() = default;

std::unique_ptr<TAggregate> TAggregate::Copy() const {
  auto c = std::make_unique<TAggregate>(FUsrAggId, FSeriesId);
  c->ProjectName = ProjectName;
  c->AggregateName = AggregateName;
  c->FFKlassSa = FFKlassSa;
  c->FFKlassEa = FFKlassEa;
  c->FStyrType = FStyrType;
  c->FSize = FSize;
  c->FInspSide = FInspSide;
  c->FDevId = FDevId;
  c->FFlowSa = FFlowSa;
  c->FExPressSa = FExPressSa;
  c->FFlowEa = FFlowEa;
  c->FExPressEa = FExPressEa;
  c->FAggType = FAggType;
  c->FSAPlacement = FSAPlacement;
  c->FHeaterType = FHeaterType;
  c->FCoolerType = FCoolerType;
  c->FVVXType = FVVXType;
  c->FPriceDiscountPercent = FPriceDiscountPercent;
  c->FShippingCost = FShippingCost;
  c->FCostPerLoadMeter = FCostPerLoadMeter;
  c->FNeedsRecalc = FNeedsRecalc;
  c->FChangeCount = FChangeCount;
  c->FSavedChangeCount = FSavedChangeCount;
  c->FFreeRows = FFreeRows;
  c->FTechData->CopyFrom(*FTechData);
  c->FCalcData->CopyFrom(*FCalcData);
  c->FAccData->CopyFrom(*FAccData);
  c->FLccData->CopyFrom(*FLccData);
  c->FEnergyData->CopyFrom(*FEnergyData);
  c->FEcodesignData->CopyFrom(*FEcodesignData);
  c->FRefAccessories->CopyFrom(*FRefAccessories);
  for (const auto &part : FAggregateParts) {
    auto p = std::make_unique<TAggregatePart>(c.get());
    part->AssignTo(*p);
    part->CopyDataTo(*p);
    c->FAggregateParts.push_back(std::move(p));
  }
  return c;
}

void TAggregate::TakeResults(const TAggregate &calculated) {
  if (calculated.FAggregateParts.size() != FAggregateParts.size())
    throw EError("The unit's sections changed while it was calculated.");
  for (size_t i = 0; i < FAggregateParts.size(); ++i) {
    TAggregatePart &mine = *FAggregateParts[i];
    const TAggregatePart &theirs = *calculated.FAggregateParts[i];
    if (mine.Internal_Id != theirs.Internal_Id || mine.Agg_Part_Id != theirs.Agg_Part_Id)
      throw EError("The unit's sections changed while it was calculated.");
    mine.TakeDataFrom(theirs);
  }
  FTechData->CopyValuesFrom(*calculated.FTechData);
  FCalcData->CopyValuesFrom(*calculated.FCalcData);
  FEcodesignData->CopyValuesFrom(*calculated.FEcodesignData);
  FNeedsRecalc = calculated.FNeedsRecalc;
}

void TAggregate::SetDefaults() {
  FSAPlacement = sTop;
  FInspSide = sRight;
  if (IsCompactSeries()) {
    FSAPlacement = sBottom;
    FAggType = 3;
    FDevId = 6;
    FSize.clear();
    FFKlassSa = 3;
    FFKlassEa = 1;
    FVVXType = 1;
  }
  FFlowSa = 0;
  FFlowEa = 0;
  FExPressSa = Config().Read("CONFIG", "ESA", 0).toInt();
  FExPressEa = Config().Read("CONFIG", "EEA", 0).toInt();
  FHeaterType = 3;
  FCoolerType = 1;
  FStyrType = 1;
}

void TAggregate::LoadList(TDataList &list, const QString &table, const QString &keyColumn, bool defaults) {
  TLoadOptions o;
  o.WhereFields = {"AGG_ID"};
  o.WhereValues = {FUsrAggId};
  o.IgnoreFields = {keyColumn};
  o.LookForDefaults = defaults;
  DataManager().LoadData(list, dmData().GetProjQuery(), table, o);
}

void TAggregate::SaveList(const TDataList &list, const QString &table, const QString &keyColumn) {
  if (list.FieldDefCount() == 0 || !list.CurrentRow()) return;
  list.DataFields()["AGG_ID"].SetValue(FUsrAggId);
  DataManager().SaveData(list, dmData().GetProjQuery(), table, {"AGG_ID"}, {keyColumn});
}

bool TAggregate::LoadAll() {
  bool stored = false;
  {
    TConnection &con = dmData().ProjConnection();
    FChangeCount = -1;
    if (con.ColumnExists("AGG", "AGG_CHANGE")) {
      TStatement change(con, "SELECT AGG_CHANGE FROM AGG WHERE AGG_ID=?");
      if (change.Exec({FUsrAggId})->next()) FChangeCount = change->value(0).toLongLong();
    }
    TStatement info(con, "SELECT * FROM AGG_INFO WHERE AGG_ID=?");
    QSqlQuery &q = info.Exec({FUsrAggId}).Query();
    stored = q.next();
    if (stored) {
      FSize = q.value("AGG_SIZE").toString();
      FInspSide = InspSideFromDb(q.value("INSP_SIDE").toInt());
      FDevId = q.value("DEV_ID").toInt();
      FFlowSa = q.value("FLOW_SA").toDouble();
      FFlowEa = q.value("FLOW_EA").toDouble();
      FExPressSa = q.value("EXT_PRESS_SA").toInt();
      FExPressEa = q.value("EXT_PRESS_EA").toInt();
      FAggType = q.value("AGG_TYPE").toInt();
      FSAPlacement = SaPlacementFromDb(q.value("SA_PLACEMENT").toInt());
      FStyrType = q.value("STYR").toInt();
      FFKlassSa = q.value("FKLASS_ID_SA").toInt();
      FFKlassEa = q.value("FKLASS_ID_EA").toInt();
      FHeaterType = q.value("HEATER_TYPE_ID").toInt();
      FCoolerType = q.value("COOLER_TYPE_ID").toInt();
      FVVXType = q.value("VVX_TYPE").toInt();
      // The commercial terms travel in the three date-time columns as day numbers.
      FPriceDiscountPercent = std::trunc(q.value("CRE_DATE").toDouble());
      FShippingCost = std::trunc(q.value("MOD_DATE").toDouble());
      FCostPerLoadMeter = q.value("USE_DATE").toDouble();
    }
  }
  if (!stored) SetDefaults();

  LoadList(*FTechData, "DIM_DATA", "DIM_DATA_ID", true);
  LoadList(*FCalcData, "CALC_AGG", "CALC_AGG_ID", false);
  LoadParts();
  LoadList(*FAccData, "ACC_DATA", "ACC_ID", false);
  LoadList(*FLccData, "LCC_DATA", "LCC_DATA_ID", true);
  LoadList(*FEnergyData, "ENERGI_DATA", "ENERGI_DATA_ID", true);
  LoadList(*FEcodesignData, "ECODESIGN_DATA", "ECODESIGN_DATA_ID", false);
  TLoadOptions all;
  all.LoadAllRows = true;
  DataManager().LoadData(*FRefAccessories, dmData().GetSysQuery(), "ACCESSORY", all);
  LoadFreeRows();
  return stored;
}

void TAggregate::LoadParts() {
  struct TRow {
    int Id, InternalId, AirStream, AirStreamExt;
  };
  std::vector<TRow> rows;
  {
    TStatement parts(dmData().ProjConnection(), "SELECT * FROM AGG_PART WHERE AGG_ID=?");
    QSqlQuery &q = parts.Exec({FUsrAggId}).Query();
    while (q.next())
      rows.push_back({q.value("AGG_PART_ID").toInt(), q.value("INTERNAL_ID").toInt(), q.value("AIRSTREAM").toInt(),
                      q.value("AIRSTREAM_EXT").toInt()});
  }
  for (const TRow &r : rows) {
    auto part = std::make_unique<TAggregatePart>(this);
    part->Agg_Part_Id = r.Id;
    part->Internal_Id = r.InternalId;
    part->AirStream = TAirStream(std::clamp(r.AirStream, int(AsIn), int(AsNone)));
    part->SetAirStreamExt(TAirStreamExt(std::clamp(r.AirStreamExt, int(aseOutdoor), int(aseUnknown))));
    part->PART_IS_INKL = r.InternalId == -1 || r.InternalId == 99;
    AddPart(std::move(part), false);
  }
  for (const auto &part : FAggregateParts) {
    const std::unique_ptr<TAggregatePart> catalogue = CreateCatalogPart(part->Agg_Part_Id);
    part->Agg_Part_Name = catalogue->Agg_Part_Name;
    part->Symbol = catalogue->Symbol;
    part->Flip_Image_Hori = catalogue->Flip_Image_Hori;
    part->Flip_Image_Vert = catalogue->Flip_Image_Vert;
    part->HasCasing = catalogue->HasCasing;
    part->AGG_TYPE_ID = catalogue->AGG_TYPE_ID;
    part->Is2H = catalogue->Is2H;
    LoadPartSize(FSize, *part);
  }
}

void TAggregate::LoadFreeRows() {
  FFreeRows.clear();
  TStatement rows(dmData().ProjConnection(), "select * from freerows where agg_id=?");
  QSqlQuery &q = rows.Exec({FUsrAggId}).Query();
  while (q.next())
    FFreeRows.push_back({q.value("benamning").toString(), q.value("antal").toInt(), q.value("pris").toInt()});
  if (FFreeRows.empty()) FFreeRows.push_back({});
}

void TAggregate::SaveAll() {
  {
    TConnection &con = dmData().ProjConnection();
    // Checked inside the saving transaction, whose write lock keeps every other writer out
    // until the commit.
    if (con.ColumnExists("AGG", "AGG_CHANGE")) {
      qint64 stored = 0;
      {
        TStatement change(con, "SELECT AGG_CHANGE FROM AGG WHERE AGG_ID=?");
        if (!change.Exec({FUsrAggId})->next())
          throw EError(Tr("Aggregatet har tagits bort av någon annan och kan inte sparas."));
        stored = change->value(0).toLongLong();
      }
      if (FChangeCount >= 0 && stored != FChangeCount)
        throw EError(
            Tr("Aggregatet har ändrats av någon annan sedan det öppnades. Öppna det igen och gör om ändringen."));
      TStatement(con, "UPDATE AGG SET AGG_CHANGE = ? WHERE AGG_ID=?").Exec({stored + 1, FUsrAggId});
      FSavedChangeCount = stored + 1;
    }
    bool exists = false;
    {
      TStatement count(con, "SELECT count(*) FROM AGG_INFO WHERE AGG_ID=?");
      exists = count.Exec({FUsrAggId})->next() && count->value(0).toInt() > 0;
    }
    const QString columns = "AGG_SIZE, INSP_SIDE, DEV_ID, FLOW_SA, FLOW_EA, EXT_PRESS_SA, EXT_PRESS_EA, AGG_TYPE, "
                            "SA_PLACEMENT, STYR, FKLASS_ID_SA, FKLASS_ID_EA, HEATER_TYPE_ID, COOLER_TYPE_ID, "
                            "VVX_TYPE, CRE_DATE, MOD_DATE, USE_DATE";
    QStringList names = columns.split(", ");
    QStringList params, assignments;
    for (const QString &n : names) {
      params << ":" + n;
      assignments << n + "=:" + n;
    }
    TStatement write(con, exists ? "UPDATE AGG_INFO SET " + assignments.join(", ") + " WHERE AGG_ID=:AGG_ID"
                                 : "INSERT INTO AGG_INFO (AGG_ID, " + columns + ") VALUES (:AGG_ID, " +
                                       params.join(", ") + ")");
    QSqlQuery &q = write.Query();
    q.bindValue(":AGG_ID", FUsrAggId);
    q.bindValue(":AGG_SIZE", FSize);
    q.bindValue(":INSP_SIDE", InspSideToDb(FInspSide));
    q.bindValue(":DEV_ID", FDevId);
    q.bindValue(":FLOW_SA", FFlowSa);
    q.bindValue(":FLOW_EA", FFlowEa);
    q.bindValue(":EXT_PRESS_SA", FExPressSa);
    q.bindValue(":EXT_PRESS_EA", FExPressEa);
    q.bindValue(":AGG_TYPE", FAggType);
    q.bindValue(":SA_PLACEMENT", SaPlacementToDb(FSAPlacement));
    q.bindValue(":STYR", FStyrType);
    q.bindValue(":FKLASS_ID_SA", FFKlassSa);
    q.bindValue(":FKLASS_ID_EA", FFKlassEa);
    q.bindValue(":HEATER_TYPE_ID", FHeaterType);
    q.bindValue(":COOLER_TYPE_ID", FCoolerType);
    q.bindValue(":VVX_TYPE", FVVXType);
    q.bindValue(":CRE_DATE", FPriceDiscountPercent);
    q.bindValue(":MOD_DATE", FShippingCost);
    q.bindValue(":USE_DATE", FCostPerLoadMeter);
    Exec(q);
  }
  SaveList(*FTechData, "DIM_DATA", "DIM_DATA_ID");
  SaveList(*FCalcData, "CALC_AGG", "CALC_AGG_ID");
  SaveParts();
  SaveList(*FAccData, "ACC_DATA", "ACC_ID");
  SaveList(*FLccData, "LCC_DATA", "LCC_DATA_ID");
  SaveList(*FEnergyData, "ENERGI_DATA", "ENERGI_DATA_ID");
  SaveList(*FEcodesignData, "ECODESIGN_DATA", "ECODESIGN_DATA_ID");
  SaveFreeRows();
}

bool TAggregate::ChangedElsewhere() const {
  if (FChangeCount < 0 || !dmData().ProjConnection().ColumnExists("AGG", "AGG_CHANGE")) return false;
  IDBQuery handle = dmData().GetProjQuery();
  QSqlQuery &q = handle->Query();
  Exec(q, "SELECT AGG_CHANGE FROM AGG WHERE AGG_ID=?", {FUsrAggId});
  return !q.next() || q.value(0).toLongLong() != FChangeCount;
}

void TAggregate::SaveCommitted() {
  if (FSavedChangeCount >= 0) FChangeCount = FSavedChangeCount;
  FSavedChangeCount = -1;
}

void TAggregate::SaveParts() {
  DeleteAggregatePartRows(FUsrAggId);
  TConnection &con = dmData().ProjConnection();
  TStatement(con, "DELETE FROM AGG_PART WHERE AGG_ID=?").Exec({FUsrAggId});
  for (const auto &part : FAggregateParts) {
    TStatement(con, "INSERT INTO AGG_PART (AGG_ID, AGG_PART_ID, INTERNAL_ID, AIRSTREAM, AIRSTREAM_EXT) "
                    "VALUES (?, ?, ?, ?, ?)")
        .Exec({FUsrAggId, part->Agg_Part_Id, part->Internal_Id, int(part->AirStream), int(part->GetAirStreamExt())});
    part->SaveAll();
  }
}

void TAggregate::SaveFreeRows() {
  TConnection &con = dmData().ProjConnection();
  TStatement(con, "delete from freerows where agg_id=?").Exec({FUsrAggId});
  for (const TFreeRow &r : FFreeRows)
    TStatement(con, "insert into freerows (agg_id, benamning, antal, pris) values (?, ?, ?, ?)")
        .Exec({FUsrAggId, r.Name, r.Count, r.Price});
}

QString TAggregate::GetProjectUser() const {
  IDBQuery handle = dmData().GetProjQuery();
  QSqlQuery &q = handle->Query();
  Exec(q,
       "select PROJ.PROJ_USER from PROJ inner join AGG on PROJ.PROJ_ID = AGG.PROJ_ID "
       "where AGG.AGG_ID = ?",
       {FUsrAggId});
  return q.next() ? q.value(0).toString() : QString();
}

QString TAggregate::GetDevCode() const {
  const QVariant code = dmData().SysLookup("DELIVERY", "DEV_ID", FDevId, "DEV_CODE");
  return code.isNull() ? QString() : code.toString();
}

namespace {
template <typename T> void SetMarking(T &field, T value, bool &needsRecalc) {
  if (field != value) needsRecalc = true;
  field = value;
}
} // namespace

void TAggregate::SetFlowSa(double v) {
  CheckNumberInput(Tr("Flöde tilluft"), v, InputRanges::Flow);
  FFlowSa = v;
}

void TAggregate::SetFlowEa(double v) {
  CheckNumberInput(Tr("Flöde frånluft"), v, InputRanges::Flow);
  FFlowEa = v;
}

void TAggregate::SetExPressSa(int v) {
  CheckNumberInput(Tr("Externt tryck tilluft"), v, InputRanges::ExternalPressure);
  FExPressSa = v;
}

void TAggregate::SetExPressEa(int v) {
  CheckNumberInput(Tr("Externt tryck frånluft"), v, InputRanges::ExternalPressure);
  FExPressEa = v;
}

void TAggregate::SetPriceDiscountPercent(double v) {
  CheckNumberInput(Tr("Rabatt"), v, InputRanges::DiscountPercent);
  FPriceDiscountPercent = v;
}

void TAggregate::SetShippingCost(double v) {
  CheckNumberInput(Tr("Fraktkostnad"), v, InputRanges::ShippingCost);
  FShippingCost = v;
}

void TAggregate::SetCostPerLoadMeter(double v) {
  CheckNumberInput(Tr("Kostnad per flakmeter"), v, InputRanges::CostPerLoadMeter);
  FCostPerLoadMeter = v;
}

void TAggregate::SetFKlassSa(int value) { SetMarking(FFKlassSa, value, FNeedsRecalc); }
void TAggregate::SetFKlassEa(int value) { SetMarking(FFKlassEa, value, FNeedsRecalc); }
void TAggregate::SetStyrType(int value) { SetMarking(FStyrType, value, FNeedsRecalc); }
void TAggregate::ChangeDeliveryForm(int devId) { SetMarking(FDevId, devId, FNeedsRecalc); }
void TAggregate::ChangeCoolerType(int value) { SetMarking(FCoolerType, value, FNeedsRecalc); }
void TAggregate::ChangeVVXType(int value) { SetMarking(FVVXType, value, FNeedsRecalc); }

void TAggregate::ChangeHeaterType(int value) {
  if (value != FHeaterType) {
    FNeedsRecalc = true;
    TAggregatePart *heater = FindPart(ptHeater);
    // The new heater starts from the defaults, not from what the rules of the old one emptied.
    if (heater && heater->TechData() && heater->TechData()->CurrentRow()) {
      TDataList &tech = *heater->TechData();
      for (int i = 0; i < tech.Count(); ++i)
        if (tech.Items(i).FieldDef()->Writeable()) tech.Items(i).Clear();
      DataManager().LoadDefaultData(tech);
    }
  }
  FHeaterType = value;
}
