#include "data/defaultvalues.h"
#include "data/datamodule.h"
#include "sys/formats.h"

const char *const TDefaultValues::CoolerWithoutDefaults[] = {"QV", "EFF", "FHALT", "FSKYDD", nullptr};
const char *const TDefaultValues::HeaterWithoutDefaults[] = {"QV", "EFF", nullptr};

namespace {

void LoadDefaultsList(TDataList &list, const QString &table, const QString &keyColumn) {
  TLoadOptions o;
  o.IgnoreFields = {"AGG_ID", keyColumn};
  o.DefinitionsOnly = true;
  o.AllowNull = true;
  o.LookForDefaults = true;
  DataManager().LoadData(list, dmData().GetProjQuery(), table, o);
}

void Clear(TDataList &list, const char *const *names) {
  for (; *names; ++names)
    if (list.HasItem(*names)) list[*names].Clear();
}

} // namespace

TDefaultValues::TDefaultValues() {
  HasLcc = Config().LccEnabled();
  HasEnergy = Config().EnergyEnabled();
  // One view of the file while the columns are read.
  TProjectTransaction view(false);
  LoadDefaultsList(DimData, "DIM_DATA", "DIM_DATA_ID");
  LoadDefaultsList(LKData, "KYL_DATA", "KYL_DATA_ID");
  LoadDefaultsList(LVData, "VARM_DATA", "VARM_DATA_ID");
  if (HasLcc) LoadDefaultsList(LccData, "LCC_DATA", "LCC_DATA_ID");
  if (HasEnergy) LoadDefaultsList(EnergyData, "ENERGI_DATA", "ENERGI_DATA_ID");
  view.Commit();
  ClearValuesWithoutDefaults();
  Esa = Config().Read("CONFIG", "ESA", 0).toInt();
  Eea = Config().Read("CONFIG", "EEA", 0).toInt();
  FlowUnit = Config().Read("CONFIG", "FLOWUNIT", 0).toInt() != 0 ? fuPerHour : fuPerSecond;
}

bool TDefaultValues::LccVariableFlow() const {
  return HasLcc && LccData.HasItem("DRIFT") && LccData["DRIFT"].AsString().trimmed() == "V";
}

int TDefaultValues::LccTguf() const { return HasLcc && LccData.HasItem("TGUF") ? LccData["TGUF"].AsInteger() : 0; }

bool TDefaultValues::EnergyWholeDay() const {
  return HasEnergy && EnergyData.HasItem("DTYP") && EnergyData["DTYP"].AsString().trimmed() == "H";
}

void TDefaultValues::SetLccChoices(bool variableFlow, const QString &tgufText) {
  if (!HasLcc || LccData.Count() == 0) return;
  if (LccData.HasItem("DRIFT")) LccData["DRIFT"].SetAsString(variableFlow ? "V" : "K");
  if (LccData.HasItem("TGUF")) LccData["TGUF"].SetAsInteger(StrToIntDef(tgufText.trimmed(), 20));
}

void TDefaultValues::SetEnergyChoice(bool wholeDay) {
  if (HasEnergy && EnergyData.HasItem("DTYP")) EnergyData["DTYP"].SetAsString(wholeDay ? "H" : "D");
}

void TDefaultValues::ClearValuesWithoutDefaults() {
  Clear(LKData, CoolerWithoutDefaults);
  Clear(LVData, HeaterWithoutDefaults);
}

void TDefaultValues::Save() {
  ClearValuesWithoutDefaults();
  TProjectTransaction transaction;
  TDataManager &m = DataManager();
  m.SaveDefaultData(DimData);
  m.SaveDefaultData(LKData);
  m.SaveDefaultData(LVData);
  if (HasLcc && LccData.Count() > 0) m.SaveDefaultData(LccData);
  if (HasEnergy && EnergyData.Count() > 0) m.SaveDefaultData(EnergyData);
  Config().Write("CONFIG", "ESA", Esa);
  Config().Write("CONFIG", "EEA", Eea);
  Config().SetFlowUnit(FlowUnit);
  transaction.Commit();
}
