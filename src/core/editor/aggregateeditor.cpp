#include "editor/aggregateeditor.h"
#include "data/datamodule.h"
#include "data/inputcheck.h"
#include "model/domainfacts.h"
#include "sys/errors.h"
#include "sys/debuglog.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <algorithm>

TAggregateEditor::TAggregateEditor(int aggId, int seriesId, const QString &projectName, const QString &aggregateName) {
  // One view of the file for the whole load: no other program's save can land half-way.
  TProjectTransaction view(false);
  FSizes.Load(seriesId);
  dmData().qAGG_TYPE.Open(dmData().SysConnection(),
                          "select agg_type_id, agg_type_name from agg_type where agg_serie_id = " +
                              QString::number(seriesId));
  FAggregate = std::make_unique<TAggregate>(aggId, seriesId);
  FAggregate->ProjectName = projectName;
  FAggregate->AggregateName = aggregateName;
  FHadStoredRow = FAggregate->LoadAll();
  if (FHadStoredRow) {
    MarkSizes();
    const int stored = FSizes.IndexOf(FAggregate->Size());
    if (stored >= 0) FSizes.Select(stored);
  } else {
    FSizes.MarkAll(smNotFitting);
  }
  const bool hadParts = !FAggregate->Parts().empty();
  FAggregate->Init();
  UpdateControlStates();
  FAggregate->ApplyAccessoryRules();
  if (!hadParts) FAggregate->SetDefaultAccessories(false);
  FAggregate->SetNeedsRecalc(false);
  FAggregate->GenerateAggregate();
  view.Commit();
}

TAggregateEditor::~TAggregateEditor() = default;

void TAggregateEditor::MarkSizes() {
  TAggregate &a = *FAggregate;
  if (a.IsSupplyOnly()) {
    FSizes.MarkSupplyOnly(a.FlowSa());
  } else {
    bool currentFits = false;
    FSizes.MarkTwoStreams(a.FlowSa(), a.FlowEa(), a.Size(), currentFits);
  }
}

TFlowCheck TAggregateEditor::LeaveFlowField(TAirStream field, double flow) {
  TAggregate &a = *FAggregate;
  if (field == AsIn)
    a.SetFlowSa(flow);
  else
    a.SetFlowEa(flow);
  const double checked = a.IsSupplyOnly() ? a.FlowSa() : flow;
  TFlowCheck check;
  if (checked < FSizes.MinimumFlow() - 1e-10) {
    check = {TFlowCheck::BelowMinimum,
             Format(Tr("Lägsta tillåtna flöde för ett aggregat är %s"), {FormatFlow(FSizes.MinimumFlow())}) + " " +
                 Tr(FlowUnitText().toUtf8().constData()),
             FSizes.MinimumFlow()};
  } else if (checked > FSizes.MaximumFlow() + 1e-10) {
    check = {TFlowCheck::AboveMaximum,
             Format(Tr("Högsta tillåtna flöde för ett aggregat är %s"), {FormatFlow(FSizes.MaximumFlow())}) + " " +
                 Tr(FlowUnitText().toUtf8().constData()),
             FSizes.MaximumFlow()};
  }
  if (check.Result != TFlowCheck::Ok) {
    // The field takes the bound; nothing else happens.
    if (field == AsIn || a.IsSupplyOnly())
      a.SetFlowSa(check.Bound);
    else
      a.SetFlowEa(check.Bound);
    return check;
  }
  return SelectSizeForFlows();
}

TFlowCheck TAggregateEditor::SelectSizeForFlows() {
  TAggregate &a = *FAggregate;
  TFlowCheck check;
  int choice = -1;
  if (a.IsSupplyOnly()) {
    choice = FSizes.MarkSupplyOnly(a.FlowSa());
    if (a.FlowSa() <= 0) return check;
  } else {
    bool currentFits = false;
    choice = FSizes.MarkTwoStreams(a.FlowSa(), a.FlowEa(), a.Size(), currentFits);
    if (currentFits || a.FlowSa() <= 0 || a.FlowEa() <= 0) return check;
  }
  if (choice < 0) {
    check.Result = TFlowCheck::NoSize;
    check.Message = Tr("Hittade ingen storlek som passade för aktuellt flöde");
    return check;
  }
  FSizes.Select(choice);
  RebuildForSize(a.InspSide());
  return check;
}

bool TAggregateEditor::ClickSize(const QString &name) {
  const int i = FSizes.IndexOf(name);
  if (i < 0 || FSizes.Items()[i].Mark == smNotFitting) return false;
  FSizes.Select(i);
  RebuildForSize(FAggregate->InspSide());
  return true;
}

void TAggregateEditor::RebuildForSize(TSide side) {
  TAggregate &a = *FAggregate;
  const int selected = FSizes.SelectedIndex();
  a.SetSize(selected >= 0 ? FSizes.Items()[selected].Name : QString());
  UpdateDeliveryChoices();
  UpdateHeaterChoices();
  a.ChangeInspectionSide(side);
  a.ChangeSize(a.Size());
  a.GenerateAggregate();
}

TFlowCheck TAggregateEditor::SetFlow(TAirStream stream, double flow, const QString &label) {
  CheckNumberInput(label, flow, InputRanges::Flow);
  if (stream != AsIn && FAggregate->IsSupplyOnly()) throw EError(Format(Tr("Okänd nyckel: %s"), {label}));
  FAggregate->SetNeedsRecalc(true);
  return LeaveFlowField(stream == AsIn ? AsIn : AsOut, flow);
}

void TAggregateEditor::SetExternalPressure(TAirStream stream, double pressure, const QString &label) {
  CheckNumberInput(label, pressure, InputRanges::ExternalPressure);
  if (stream == AsIn)
    FAggregate->SetExPressSa(int(pressure));
  else
    FAggregate->SetExPressEa(int(pressure));
  FAggregate->SetNeedsRecalc(true);
}

void TAggregateEditor::ChangeAggregateType(int type) {
  TAggregate &a = *FAggregate;
  if (type != a.AggType() && !a.CanChangeType()) throw EError(Tr("Aggregattypen kan inte ändras för detta aggregat."));
  if (type != a.AggType()) {
    a.SetAggType(type);
    if (type == AggTypeSupplyOnly) {
      a.SetFKlassEa(5);
      a.ChangeHeaterType(2);
      a.ChangeCoolerType(1);
    } else {
      a.SetFKlassEa(1);
      a.ChangeVVXType(1);
    }
    a.RemoveAllParts();
    a.ChangeDeliveryForm(2);
    a.Init();
  }
  a.SetNeedsRecalc(true);
  UpdateControlStates();
}

void TAggregateEditor::ChangeDelivery(int devId) {
  FAggregate->ChangeDeliveryForm(devId);
  UpdateSaPlacement();
  RebuildForSize(FAggregate->InspSide());
}

bool TAggregateEditor::SupplyPlacementEnabled() const {
  return FAggregate->IsCompactUnit() && FAggregate->IsSideConnected();
}

void TAggregateEditor::ChangeSupplyPlacement(TSide side) {
  if (!SupplyPlacementEnabled()) {
    if (side != FAggregate->SAPlacement())
      throw EError(Tr("Tilluftens placering kan bara väljas för sidoanslutna aggregat."));
    return;
  }
  FAggregate->ChangeSaPlacement(side);
}

void TAggregateEditor::SetAccessory(int accId, int count, const QString &label) {
  TAggregate &a = *FAggregate;
  const int series = a.SeriesId();
  TRefAccTable &ref = a.RefAccessories();
  if (!ref.LocateRow(series, accId) || !a.AccData().HasItem(QString("ACC_ID_%1").arg(accId)))
    throw EError(Format(Tr("Okänd nyckel: %s"), {label}));
  const QString refused = Format(Tr("Tillbehöret %s kan inte väljas för detta aggregat."), {QString::number(accId)});
  // Only what the accessory frames offer can be chosen; the rules keep the rest at 0.
  const std::vector<int> framed = FramedAccessoryIds(series);
  if (std::find(framed.begin(), framed.end(), accId) == framed.end()) throw EError(refused);
  const int maxCount = ref.DataFields()["MAX_COUNT"].AsInteger();
  CheckNumberInput(label, count, {0, double(std::max(1, maxCount)), true});
  if (count != 0 && (!a.IsAccVisible(accId) || !a.IsAccEnabled(accId))) throw EError(refused);
  if (IsDamperAccessory(accId)) {
    ChangeDamper(accId, count);
  } else {
    a.SetAcc(accId, count);
    a.SetNeedsRecalc(true);
  }
}

void TAggregateEditor::SetTechInput(TDataList *list, const QString &field, const QString &text, const QString &label) {
  TDataField *f = list && list->CurrentRow() ? list->DataFields().FindFieldByName(field) : nullptr;
  if (!f || !f->FieldDef()->Writeable()) throw EError(Format(Tr("Okänd nyckel: %s"), {label}));
  SetFieldInput(*f, label, text);
  FAggregate->SetNeedsRecalc(true);
}

void TAggregateEditor::ChangeHeater(int heaterType) {
  TAggregate &a = *FAggregate;
  a.ChangeHeaterType(heaterType);
  if (heaterType == 1 && a.CoolerType() != 1 && a.SeriesId() == 3) a.ChangeCoolerType(1);
  a.GenerateAggregate();
}

void TAggregateEditor::ChangeCooler(int coolerType) {
  TAggregate &a = *FAggregate;
  a.ChangeCoolerType(coolerType);
  if (coolerType != 1 && a.HeaterType() == 1 && a.SeriesId() == 3) a.ChangeHeaterType(2);
  a.GenerateAggregate();
}

void TAggregateEditor::ChangeVVX(int vvxType) { FAggregate->ChangeVVXType(vvxType); }

void TAggregateEditor::ChangeStyr(int styrType) {
  TAggregate &a = *FAggregate;
  const bool hadStyr = a.HasStyr();
  a.SetStyrType(styrType);
  a.GenerateAggregate();
  a.ApplyAccessoryRules();
  a.SetNeedsRecalc(true);
  if (hadStyr != a.HasStyr()) a.SetDefaultAccessories(true);
}

void TAggregateEditor::ChangeSupplyFilter(int fklassId) {
  FAggregate->SetFKlassSa(fklassId);
  if (FAggregate->IsSupplyOnly()) FAggregate->GenerateAggregate();
}

void TAggregateEditor::ChangeExtractFilter(int fklassId) { FAggregate->SetFKlassEa(fklassId); }

void TAggregateEditor::ChangeDamper(int accId, int value) {
  TAggregate &a = *FAggregate;
  // The compact series offers no tightness class 2: the last offered entry is taken.
  if (a.IsCompactSeries() && value == 1) value = 2;
  if (a.GetAccCnt(accId) != value) a.SetNeedsRecalc(true);
  a.SetAcc(accId, value);
  a.GenerateAggregate();
}

bool TAggregateEditor::HeaterTypeOffered(int heaterType) {
  UpdateHeaterChoices();
  for (const TLookupItem &item : dmData().qHEATER_TYPE.Items())
    if (item.Id.toInt() == heaterType) return true;
  return false;
}

void TAggregateEditor::UpdateSaPlacement() {
  TAggregate &a = *FAggregate;
  if (a.IsCompactUnit() && !a.IsSideConnected() && a.SAPlacement() != sBottom)
    a.ChangeSaPlacement(sBottom); // the list shows no entry, which counts as bottom
}

namespace {
// When a (refiltered) list no longer holds the choice, its first entry becomes the choice:
// returns that entry's id, or -1 when the choice stands.
int FirstWhenMissing(const TLookupList &list, int current, const char *logText) {
  const auto &items = list.Items();
  if (items.empty()) return -1;
  for (const TLookupItem &item : items)
    if (item.Id.toInt() == current) return -1;
  const int first = items.front().Id.toInt();
  Debug().Log(Format(logText, {QString::number(current), QString::number(first)}));
  return first;
}
} // namespace

void TAggregateEditor::UpdateDeliveryChoices() {
  TAggregate &a = *FAggregate;
  if (a.IsCompactUnit()) dmData().FilterDeliveryType(a.SeriesId(), {});
  const int first = FirstWhenMissing(dmData().qDelivery, a.DevId(), "Byter leveransutförande (från %s till %s)");
  if (first < 0) return;
  a.ChangeDeliveryForm(first);
  UpdateSaPlacement();
}

void TAggregateEditor::UpdateHeaterChoices() {
  TAggregate &a = *FAggregate;
  if (a.IsCompactUnit()) {
    if (a.IsSmallSize())
      dmData().FilterHeaterType({2});
    else
      dmData().FilterHeaterType({});
  }
  const int first = FirstWhenMissing(dmData().qHEATER_TYPE, a.HeaterType(), "Byter värmartyp (från %s till %s)");
  if (first >= 0) a.ChangeHeaterType(first);
}

void TAggregateEditor::UpdateControlStates() {
  UpdateSaPlacement();
  UpdateDeliveryChoices();
  UpdateHeaterChoices();
}

void TAggregateEditor::Save() {
  TProjectTransaction transaction;
  FAggregate->SaveAll();
  dmData().UpdateAppVersion();
  transaction.Commit();
  FAggregate->SaveCommitted();
}
