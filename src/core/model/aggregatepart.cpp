#include "model/aggregatepart.h"
#include "model/domainfacts.h"
#include "model/aggregate.h"
#include "sys/errors.h"
#include "sys/sysfunc.h"

#include <algorithm>

bool TAggregatePart::IsPartType(TPartType partType) const {
  switch (partType) {
  case ptElectHeater: return IsPartType(ptHeater) && !IsPartType(ptWaterHeater);
  case ptExchanger:
  case ptRotateExchanger: return Agg_Part_Id == idExchanger;
  case ptFan: return Agg_Part_Id == idFan;
  case ptFilter: return Agg_Part_Id == idFilter;
  case ptHeater: return Agg_Part_Id == idHeater;
  case ptWaterHeater: return IsPartType(ptHeater) && FOwner && FOwner->HeaterType() == HeaterWater;
  case ptDuctDamper: return Agg_Part_Id == idDuctDamper;
  }
  return false;
}

TAirStreamExt TAggregatePart::GetAirStreamExt() {
  if (FAirStreamExt != aseUnknown) return FAirStreamExt;
  if (!FOwner) return aseUnknown;
  const TAirStream stream = AirStream == AsBoth ? AsIn : AirStream;
  const TAggregatePart *fan = nullptr;
  for (const auto &p : FOwner->Parts())
    if (p->IsPartType(ptFan) && p->AirStream == stream) {
      fan = p.get();
      break;
    }
  bool upstream = true;
  if (fan) {
    const bool a = FOwner->InspSide() == sRight;
    const bool b = stream == AsOut;
    upstream = (a != b) ? Internal_Id < fan->Internal_Id : Internal_Id > fan->Internal_Id;
  }
  if (stream == AsIn)
    FAirStreamExt = upstream ? aseOutdoor : aseSupply;
  else
    FAirStreamExt = upstream ? aseExtract : aseExhaust;
  return FAirStreamExt;
}

void TAggregatePart::AssignTo(TAggregatePart &dest) const {
  dest.FAirStreamExt = FAirStreamExt;
  dest.Internal_Id = Internal_Id;
  dest.Agg_Part_Id = Agg_Part_Id;
  dest.Agg_Part_Name = Agg_Part_Name;
  dest.Symbol = Symbol;
  dest.Flip_Image_Hori = Flip_Image_Hori;
  dest.Flip_Image_Vert = Flip_Image_Vert;
  dest.AGG_TYPE_ID = AGG_TYPE_ID;
  dest.Width = Width;
  dest.Height = Height;
  dest.Depth = Depth;
  dest.Rect = Rect;
  dest.HasCasing = HasCasing;
  dest.IsChanPart = IsChanPart;
  dest.CasingRect = CasingRect;
  dest.PART_IS_INKL = PART_IS_INKL;
  dest.AirStream = AirStream;
  dest.Is2H = Is2H;
  dest.Weight = Weight;
  dest.FUsrAggId = FUsrAggId;
  dest.DrawOnTop = DrawOnTop;
}

namespace {
// A list of the same columns with one empty row: made from what is loaded, not read again.
std::unique_ptr<TDataList> SameColumns(const TDataList &source) {
  auto list = std::make_unique<TDataList>();
  list->SetSourceTable(source.SourceTable());
  for (int i = 0; i < source.FieldDefCount(); ++i) {
    const TDataFieldDef &from = source.FieldDef(i);
    TDataFieldDef &def = list->AddField(from.Name(), from.FieldType(), !from.Writeable());
    // A copy of the definition: the source section may be gone before this list.
    if (from.DataDef()) def.SetOwnedDataDef(std::make_unique<TDataDef>(*from.DataDef()));
  }
  if (source.FieldDefCount() > 0) list->AddRow(); // a section kind without this table has none
  return list;
}
} // namespace

void TAggregatePart::AssignDataTo(TAggregatePart &dest) const {
  if (FTechData) {
    if (!dest.FTechData) dest.FTechData = SameColumns(*FTechData);
    if (FTechData->CurrentRow() && dest.FTechData->CurrentRow()) FTechData->AssignValuesTo(*dest.FTechData);
  }
  if (FCalcData) {
    if (!dest.FCalcData) dest.FCalcData = SameColumns(*FCalcData);
    if (FCalcData->CurrentRow() && dest.FCalcData->CurrentRow()) FCalcData->AssignValuesTo(*dest.FCalcData);
  }
}

namespace {
std::unique_ptr<TDataList> CopyList(const std::unique_ptr<TDataList> &source) {
  if (!source) return nullptr;
  auto list = std::make_unique<TDataList>();
  list->CopyFrom(*source);
  return list;
}
void TakeValues(const std::unique_ptr<TDataList> &to, const std::unique_ptr<TDataList> &from) {
  if (!to != !from) throw EError("A section's copy has other lists than the section.");
  if (to) to->CopyValuesFrom(*from);
}
} // namespace

void TAggregatePart::CopyDataTo(TAggregatePart &dest) const {
  dest.FTechData = CopyList(FTechData);
  dest.FCalcData = CopyList(FCalcData);
  dest.FOldCalcData = CopyList(FOldCalcData);
}

void TAggregatePart::TakeDataFrom(const TAggregatePart &copy) {
  TakeValues(FTechData, copy.FTechData);
  TakeValues(FCalcData, copy.FCalcData);
  FOldCalcData = CopyList(copy.FOldCalcData); // the previous run's figures, kept for comparison
}

QString TAggregatePart::TechTable() const {
  switch (Agg_Part_Id) {
  case idFan: return "FAN_TYPE_DATA";
  case idHeater: return "VARM_DATA";
  default: return QString();
  }
}

QString TAggregatePart::CalcTable() const {
  switch (Agg_Part_Id) {
  case idFan: return "CALC_FAN";
  case idHeater: return "CALC_VARM";
  case idFilter: return "CALC_FILTER";
  case idExchanger: return "CALC_VVX";
  case idDuctDamper: return "CALC_KSPJALL";
  default: return QString();
  }
}

QString TAggregatePart::KeyCode() {
  return Agg_Part_Id == idDuctDamper ? AirStreamExtCode(GetAirStreamExt()) : AirStreamCode(AirStream);
}

bool TAggregatePart::LoadData(std::unique_ptr<TDataList> &list, const QString &table, bool definitionsOnly,
                              bool lookForDefaults) {
  if (!list) list = std::make_unique<TDataList>();
  if (table.isEmpty()) return false;
  TLoadOptions o;
  o.WhereFields = {"AGG_ID", "AIRSTREAM"};
  o.WhereValues = {FUsrAggId, KeyCode()};
  o.IgnoreFields = {table + "_ID"};
  o.LookForDefaults = lookForDefaults;
  o.DefinitionsOnly = definitionsOnly;
  return DataManager().LoadData(*list, dmData().GetProjQuery(), table, o);
}

bool TAggregatePart::LoadTechData(bool definitionsOnly) {
  return LoadData(FTechData, TechTable(), definitionsOnly, true);
}

bool TAggregatePart::LoadCalcData(bool definitionsOnly) {
  return LoadData(FCalcData, CalcTable(), definitionsOnly, false);
}

void TAggregatePart::SaveData(const TDataList *list, const QString &table) {
  if (!list || table.isEmpty() || list->FieldDefCount() == 0 || !list->CurrentRow()) return;
  // The key follows the part: a damper moved to another position saves under its new code.
  if (TDataField *air = list->DataFields().FindFieldByName("AIRSTREAM")) air->SetValue(KeyCode());
  if (TDataField *agg = list->DataFields().FindFieldByName("AGG_ID")) agg->SetValue(FUsrAggId);
  DataManager().SaveData(*list, dmData().GetProjQuery(), table, {"AGG_ID", "AIRSTREAM"}, {table + "_ID"});
}

void TAggregatePart::SaveTechData() { SaveData(FTechData.get(), TechTable()); }
void TAggregatePart::SaveCalcData() { SaveData(FCalcData.get(), CalcTable()); }

void TAggregatePart::LoadAll(bool definitionsOnly) {
  LoadTechData(definitionsOnly);
  LoadCalcData(definitionsOnly);
}

void TAggregatePart::SaveAll() {
  SaveTechData();
  SaveCalcData();
}

TDataList &TAggregatePart::EnsureOldCalcData() {
  if (!FOldCalcData) FOldCalcData = std::make_unique<TDataList>();
  return *FOldCalcData;
}

int TPartList::IndexOf(const TAggregatePart *part) const {
  const auto it = std::find(FItems.begin(), FItems.end(), part);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TPartList::ReverseList() { std::reverse(FItems.begin(), FItems.end()); }
