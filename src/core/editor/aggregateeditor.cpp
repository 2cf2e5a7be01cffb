/*
 * Changes one aggregate step by step, keeping its size, its choices and its sections in agreement.
 * A choice from a list is first tested against ConfigState and refused with an EError before
 * anything is altered; then the aggregate takes it, and where its sections depend on it they are
 * generated again and the input rules applied. FSizes holds the marks and the selected size, and
 * RebuildForSize carries that selection into the aggregate, so a size is selected there first.
 * Loading and saving each run inside one project transaction.
 */
#include "editor/aggregateeditor.h"
#include "editor/techinputs.h"
#include "data/datamodule.h"
#include "data/inputcheck.h"
#include "model/calcstamp.h"
#include "model/domainfacts.h"
#include "sys/errors.h"
#include "sys/debuglog.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <algorithm>

namespace {

// The entries of a system list, optionally only those of one series, without the ids hidden.
TChoices Choices(const TLookupList &list, int seriesId = 0, std::initializer_list<int> hidden = {}) {
  // A seriesId of 0 means no filter by series. The order of the system list is kept, which matters
  // because FirstWhenMissing falls back on the first entry.
  TChoices choices;
  for (const TLookupItem &item : list.Items()) {
    if (seriesId != 0 && item.Record.value("agg_serie_id").toInt() != seriesId) continue;
    if (std::find(hidden.begin(), hidden.end(), item.Id) != hidden.end()) continue;
    choices.push_back({item.Id, Tr(item.Text)});
  }
  return choices;
}

void RequireOffered(const TChoices &choices, int id) {
  if (!Offers(choices, id)) throw EError(Format(Tr("Valet %s finns inte för detta aggregat."), {QString::number(id)}));
}

// A list the window does not let change keeps its value: choosing that value again is no change.
void RequireChoosable(const TChoiceState &state, int id, int current, const char *caption) {
  // A locked list still has to contain the current value: passing this test does not spare the id
  // the one below.
  if (!state.Enabled && id != current) throw EError(Format(Tr("%s kan inte ändras för detta aggregat."), {Tr(caption)}));
  RequireOffered(state.Offered, id);
}

// When the offered list no longer holds the choice, its first entry becomes the choice:
// returns that entry's id, or -1 when the choice stands.
int FirstWhenMissing(const TChoices &choices, int current, const char *logText) {
  // An empty list also gives -1, as there is nothing to change to. Callers test for >= 0, so ids
  // must not be negative.
  if (choices.empty() || Offers(choices, current)) return -1;
  const int first = choices.front().Id;
  Debug().Log(Format(logText, {QString::number(current), QString::number(first)}));
  return first;
}

} // namespace

TAggregateEditor::TAggregateEditor(int aggId, int seriesId, const QString &projectName, const QString &aggregateName) {
  // One view of the file for the whole load: no other program's save can land half-way.
  TProjectTransaction view(false);
  // The sizes must be there before Load, which marks them and selects the stored one.
  FSizes.Load(seriesId);
  FAggregate = std::make_unique<TAggregate>(aggId, seriesId);
  FAggregate->ProjectName = projectName;
  FAggregate->AggregateName = aggregateName;
  FHadStoredRow = Load();
  view.Commit();
}

TAggregateEditor::~TAggregateEditor() = default;

std::unique_ptr<TAggregateEditor> TAggregateEditor::Copy() const {
  std::unique_ptr<TAggregateEditor> copy(new TAggregateEditor());
  copy->FAggregate = FAggregate->Copy();
  copy->FSizes = FSizes;
  copy->FHadStoredRow = FHadStoredRow;
  return copy;
}

void TAggregateEditor::ReloadSizes() {
  // The marks stay as they were: only the unit of the ranges changes.
  std::vector<TSizeMark> marks;
  for (const TSizeData &d : FSizes.Items()) marks.push_back(d.Mark);
  FSizes.Load(FAggregate->SeriesId());
  FSizes.MarkAll(smNotFitting);
  // Marks are put back by position, so the reloaded list must have the sizes in the same order.
  // The loop stops at the shorter list, and sizes beyond it stay not fitting. The selected one
  // goes through Select, the others through SetMark.
  for (size_t i = 0; i < marks.size() && i < FSizes.Items().size(); ++i)
    if (marks[i] == smSelected)
      FSizes.Select(int(i));
    else
      FSizes.SetMark(int(i), marks[i]);
}

// The unit as the project file holds it: loaded, its sizes marked, its sections made and its
// rules applied, as opening does.
bool TAggregateEditor::Load() {
  const bool stored = FAggregate->LoadAll();
  if (stored) {
    // The marks are worked out from the flows, but the stored size is then selected by name
    // whatever its mark, so opening does not change the size of a unit.
    MarkSizes();
    const int index = FSizes.IndexOf(FAggregate->Size());
    if (index >= 0) FSizes.Select(index);
  } else {
    FSizes.MarkAll(smNotFitting);
  }
  // Has to be read before Init makes the sections; afterwards it would no longer tell whether the
  // file held any. Default accessories are set only for a unit that had none.
  const bool hadParts = !FAggregate->Parts().empty();
  FAggregate->Init();
  // Choices that are no longer offered are replaced before the accessory rules run, so the rules
  // see the final type, delivery and heater.
  UpdateControlStates();
  FAggregate->ApplyAccessoryRules();
  if (!hadParts) FAggregate->SetDefaultAccessories(false);
  ApplyInputRules();
  // The steps above may have raised the flag; opening a unit is not in itself a reason to
  // calculate again.
  FAggregate->SetNeedsRecalc(false);
  FAggregate->GenerateAggregate();
  return stored;
}

void TAggregateEditor::Reload() {
  TProjectTransaction view(false);
  // Emptied first, so that parts found by Load come from the file and not from the edited state.
  FAggregate->RemoveAllParts();
  Load();
  view.Commit();
}

// Refreshes the marks only. The size that the marking proposes is ignored here; SelectSizeForFlows
// is the one that acts on it.
void TAggregateEditor::MarkSizes() {
  TAggregate &a = *FAggregate;
  if (a.IsSupplyOnly()) {
    FSizes.MarkSupplyOnly(a.FlowSa());
  } else {
    bool currentFits = false;
    FSizes.MarkTwoStreams(a.FlowSa(), a.FlowEa(), a.Size(), currentFits);
  }
}

// Stores the flow, tests it against the limits of the series and only then looks for a size. A
// flow outside the limits is replaced by the nearest limit and reported, with marks and size left
// as they were.
TFlowCheck TAggregateEditor::LeaveFlowField(TAirStream field, double flow) {
  TAggregate &a = *FAggregate;
  if (field == AsIn)
    a.SetFlowSa(flow);
  else
    a.SetFlowEa(flow);
  // A supply-only unit is judged by its supply flow, whichever field was left.
  const double checked = a.IsSupplyOnly() ? a.FlowSa() : flow;
  TFlowCheck check;
  // The small margin lets a flow pass that equals the limit but for rounding: with a minimum of
  // 0.1, a value 1e-13 below it is accepted.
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

// The marks are refreshed in every case, but the size changes only when the flows are above zero
// and, with two streams, the current size no longer fits. A larger size picked by hand thus
// survives a change of flow as long as it fits.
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
  // The aggregate keeps its former size here, while the marks already show the new flows.
  if (choice < 0) {
    check.Result = TFlowCheck::NoSize;
    check.Message = Tr("Hittade ingen storlek som passade för aktuellt flöde");
    return check;
  }
  // Select comes first because RebuildForSize takes the size from the selected index.
  FSizes.Select(choice);
  RebuildForSize(a.InspSide());
  return check;
}

bool TAggregateEditor::ClickSize(const QString &name) {
  const int i = FSizes.IndexOf(name);
  // An unknown name and a size marked as not fitting both give false, with nothing changed.
  if (i < 0 || FSizes.Items()[i].Mark == smNotFitting) return false;
  FSizes.Select(i);
  RebuildForSize(FAggregate->InspSide());
  return true;
}

// The order matters: the size is set first because the heaters on offer depend on it, the choices
// are settled before the sections are generated from them, and the input rules come last as they
// work on the sections' data.
void TAggregateEditor::RebuildForSize(TSide side) {
  TAggregate &a = *FAggregate;
  const int selected = FSizes.SelectedIndex();
  // With no size selected the aggregate gets an empty size name.
  a.SetSize(selected >= 0 ? FSizes.Items()[selected].Name : QString());
  UpdateDeliveryChoices();
  UpdateHeaterChoices();
  a.ChangeInspectionSide(side);
  a.ChangeSize(a.Size());
  a.GenerateAggregate();
  ApplyInputRules();
}

TFlowCheck TAggregateEditor::SetFlow(TAirStream stream, double flow, const QString &label) {
  // Both refusals come before the first change, so a rejected input leaves the aggregate as it
  // was.
  CheckNumberInput(label, flow, InputRanges::Flow);
  if (stream != AsIn && FAggregate->IsSupplyOnly()) throw EError(Format(Tr("Okänd nyckel: %s"), {label}));
  FAggregate->SetNeedsRecalc(true);
  // Any stream other than AsIn counts as extract air.
  return LeaveFlowField(stream == AsIn ? AsIn : AsOut, flow);
}

void TAggregateEditor::SetExternalPressure(TAirStream stream, double pressure, const QString &label) {
  // The number is tested as given, before the conversion to int drops a fraction.
  CheckNumberInput(label, pressure, InputRanges::ExternalPressure);
  if (stream == AsIn)
    FAggregate->SetExPressSa(int(pressure));
  else
    FAggregate->SetExPressEa(int(pressure));
  FAggregate->SetNeedsRecalc(true);
}

void TAggregateEditor::ChangeAggregateType(int type) {
  TAggregate &a = *FAggregate;
  RequireChoosable(ConfigState().AggregateType, type, a.AggType(), N_("Aggregattyp"));
  // Choosing the present type again skips the reset below, which would discard the sections and
  // the delivery form, but still asks for a new calculation.
  if (type != a.AggType()) {
    a.SetAggType(type);
    if (type == AggTypeSupplyOnly) {
      a.SetFKlassEa(5);
      a.ChangeHeaterType(HeaterWater);
      a.ChangeCoolerType(CoolerNone);
    } else {
      a.SetFKlassEa(1);
      a.ChangeVVXType(1);
    }
    // The sections are removed before Init, which also runs on units with loaded parts, so that
    // those of the former type are not carried over.
    a.RemoveAllParts();
    a.ChangeDeliveryForm(2);
    a.Init();
  }
  a.SetNeedsRecalc(true);
  // The ids set above are fixed and need not be on offer for this series; a delivery or heater
  // that is not gets replaced by the first offered one.
  UpdateControlStates();
  ApplyInputRules();
}

void TAggregateEditor::ChangeDelivery(int devId) {
  RequireChoosable(ConfigState().Delivery, devId, FAggregate->DevId(), N_("Leveransutförande"));
  FAggregate->ChangeDeliveryForm(devId);
  // The new form may not be side-connected, in which case the placement chosen earlier has to
  // return to the bottom before the rebuild.
  UpdateSaPlacement();
  RebuildForSize(FAggregate->InspSide());
}

bool TAggregateEditor::SupplyPlacementEnabled() const {
  return FAggregate->IsCompactUnit() && FAggregate->IsSideConnected();
}

void TAggregateEditor::ChangeSupplyPlacement(TSide side) {
  if (!SupplyPlacementEnabled()) {
    // As with a locked list, asking for the side that is already set is accepted in silence.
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
  // LocateRow also makes the accessory's row the current one, and MAX_COUNT is read from that row
  // below.
  if (!ref.LocateRow(series, accId) || !a.AccData().HasItem(QString("ACC_ID_%1").arg(accId)))
    throw EError(Format(Tr("Okänd nyckel: %s"), {label}));
  const QString refused = Format(Tr("Tillbehöret %s kan inte väljas för detta aggregat."), {QString::number(accId)});
  // Only what the accessory frames offer can be chosen; the rules keep the rest at 0.
  const std::vector<int> framed = FramedAccessoryIds(series);
  if (std::find(framed.begin(), framed.end(), accId) == framed.end()) throw EError(refused);
  const int maxCount = ref.DataFields()["MAX_COUNT"].AsInteger();
  // A MAX_COUNT of 0 still allows 1, so the accessory can be switched on; a MAX_COUNT of 4 allows
  // 0 to 4.
  CheckNumberInput(label, count, {0, double(std::max(1, maxCount)), true});
  // A count of 0 passes even for a hidden or disabled accessory, so it can be cleared.
  if (count != 0 && (!a.IsAccVisible(accId) || !a.IsAccEnabled(accId))) throw EError(refused);
  // A damper changes the sections, so it takes the route that generates them again; for the others
  // the count is enough.
  if (IsDamperAccessory(accId)) {
    ChangeDamper(accId, count);
  } else {
    a.SetAcc(accId, count);
    a.SetNeedsRecalc(true);
  }
}

void TAggregateEditor::SetTechInput(TDataList *list, const QString &field, const QString &text, const QString &label) {
  // A null list, a list without a current row and an unknown field all end as a null field and get
  // the same refusal as a field that cannot be written.
  TDataField *f = list && list->CurrentRow() ? list->DataFields().FindFieldByName(field) : nullptr;
  if (!f || !f->FieldDef()->Writeable()) throw EError(Format(Tr("Okänd nyckel: %s"), {label}));
  const TAggregatePart *part = PartOf(list);
  const TOffInputs off = OffTechInputs(*list, part, FAggregate.get());
  const auto reason = off.find(f->Name());
  if (reason != off.end()) {
    // Emptying an input that is off changes nothing and is no refusal.
    double v = 0;
    // Blank text and any form of zero return here without storing anything; another value for an
    // input that is off is refused with its reason.
    if (text.trimmed().isEmpty() || (TryStrToFloat(text.trimmed(), v) && v == 0)) return;
    throw EError(Format(Tr("%s kan inte anges: %s."), {label, reason->second.Reason}));
  }
  // An empty text is none, as an emptied field of the window.
  if (text.trimmed().isEmpty())
    f->SetAsFloat(0);
  else
    SetFieldInput(*f, label, text);
  // Applied after the value is stored, so that the rules judge the row with the new input in it.
  ApplyTechInputRules(*list, part, FAggregate.get());
  FAggregate->SetNeedsRecalc(true);
}

TOffInputs TAggregateEditor::OffInputs(const TDataList &list) const {
  return OffTechInputs(list, PartOf(&list), FAggregate.get());
}

const TAggregatePart *TAggregateEditor::PartOf(const TDataList *list) const {
  // Lists are compared by address. A null list would match a part without data, so it must be
  // ruled out before the call; null is returned when no part owns the list.
  for (const auto &p : FAggregate->Parts())
    if (p->TechData() == list) return p.get();
  return nullptr;
}

void TAggregateEditor::ApplyInputRules() {
  for (const auto &p : FAggregate->Parts())
    if (p->TechData()) ApplyTechInputRules(*p->TechData(), p.get(), FAggregate.get());
}

void TAggregateEditor::ChangeHeater(int heaterType) {
  RequireChoosable(ConfigState().Heater, heaterType, FAggregate->HeaterType(), N_("Värmare"));
  TAggregate &a = *FAggregate;
  a.ChangeHeaterType(heaterType);
  // In the modular series a cooler requires a heater: removing the heater removes the cooler, and
  // ChangeCooler adds a water heater in the opposite case. Both call the aggregate directly, so
  // the two methods do not call each other and the second change is not tested against the lists.
  if (heaterType == HeaterNone && a.CoolerType() != CoolerNone && a.SeriesId() == ModularSeries)
    a.ChangeCoolerType(CoolerNone);
  a.GenerateAggregate();
  ApplyInputRules();
}

void TAggregateEditor::ChangeCooler(int coolerType) {
  RequireChoosable(ConfigState().Cooler, coolerType, FAggregate->CoolerType(), N_("Kylare"));
  TAggregate &a = *FAggregate;
  a.ChangeCoolerType(coolerType);
  if (coolerType != CoolerNone && a.HeaterType() == HeaterNone && a.SeriesId() == ModularSeries)
    a.ChangeHeaterType(HeaterWater);
  a.GenerateAggregate();
  ApplyInputRules();
}

void TAggregateEditor::ChangeVVX(int vvxType) {
  RequireChoosable(ConfigState().Exchanger, vvxType, FAggregate->VVXType(), N_("Värmeväxlare"));
  FAggregate->ChangeVVXType(vvxType);
}

void TAggregateEditor::ChangeStyr(int styrType) {
  RequireChoosable(ConfigState().Control, styrType, FAggregate->StyrType(), N_("Styrutrustning"));
  TAggregate &a = *FAggregate;
  // Remembered before the type changes. Only when control equipment appears or disappears are the
  // default accessories set again; a switch between two kinds keeps the user's choices.
  const bool hadStyr = a.HasStyr();
  a.SetStyrType(styrType);
  a.GenerateAggregate();
  a.ApplyAccessoryRules();
  a.SetNeedsRecalc(true);
  if (hadStyr != a.HasStyr()) a.SetDefaultAccessories(true);
}

void TAggregateEditor::ChangeSupplyFilter(int fklassId) {
  RequireChoosable(ConfigState().SupplyFilter, fklassId, FAggregate->FKlassSa(), N_("Filterklass tilluft"));
  FAggregate->SetFKlassSa(fklassId);
  if (FAggregate->IsSupplyOnly()) FAggregate->GenerateAggregate();
}

void TAggregateEditor::ChangeExtractFilter(int fklassId) {
  RequireChoosable(ConfigState().ExtractFilter, fklassId, FAggregate->FKlassEa(), N_("Filterklass frånluft"));
  FAggregate->SetFKlassEa(fklassId);
}

void TAggregateEditor::ChangeDamper(int accId, int value) {
  TAggregate &a = *FAggregate;
  // The compact series offers no tightness class 2: the last offered entry is taken.
  if (a.IsCompactSeries() && value == 1) value = 2;
  // Compared after the replacement above and before the new value is stored: asking for 1 in the
  // compact series when 2 is already set needs no new calculation.
  if (a.GetAccCnt(accId) != value) a.SetNeedsRecalc(true);
  a.SetAcc(accId, value);
  a.GenerateAggregate();
}

void TAggregateEditor::UpdateSaPlacement() {
  TAggregate &a = *FAggregate;
  if (a.IsCompactUnit() && !a.IsSideConnected() && a.SAPlacement() != sBottom)
    a.ChangeSaPlacement(sBottom); // the list shows no entry, which counts as bottom
}

bool Offers(const TChoices &choices, int id) {
  return std::any_of(choices.begin(), choices.end(), [id](const TChoice &c) { return c.Id == id; });
}

// Reads a choice given as text and returns its id. The refusal lists the ids on offer with their
// names, so the user can correct the input.
int OfferedChoiceId(const QString &key, const QString &value, const TChoices &offered) {
  bool ok = false;
  // The whole text must be a number: " 3 " is accepted, "3a" is not.
  const int id = value.trimmed().toInt(&ok);
  if (!ok) throw EError(Format(Tr("Ogiltigt värde för %s: %s"), {key, value}));
  if (!Offers(offered, id)) {
    QStringList choices;
    for (const TChoice &c : offered) choices << QString::number(c.Id) + " (" + Tr(c.Name) + ")";
    throw EError(Format(Tr("%s=%s erbjuds inte för aggregatet. Möjliga värden: %s."), {key, value, choices.join(", ")}));
  }
  return id;
}

// Types, deliveries and exchangers are listed for the unit's own series; heaters, coolers,
// controls and filter classes come from lists common to all series.
TChoices TAggregateEditor::OfferedAggregateTypes() const { return Choices(dmData().qAGG_TYPE, FAggregate->SeriesId()); }

TChoices TAggregateEditor::OfferedDeliveries() const { return Choices(dmData().qDelivery, FAggregate->SeriesId()); }

TChoices TAggregateEditor::OfferedHeaterTypes() const {
  // The small compact sizes have no room for a water heater.
  const TAggregate &a = *FAggregate;
  if (a.IsCompactUnit() && a.IsSmallSize()) return Choices(dmData().qHEATER_TYPE, 0, {HeaterWater});
  return Choices(dmData().qHEATER_TYPE);
}

TChoices TAggregateEditor::OfferedCoolerTypes() const { return Choices(dmData().qCOOLER_TYPE); }

TChoices TAggregateEditor::OfferedExchangerTypes() const { return Choices(dmData().qVVX_TYPE, FAggregate->SeriesId()); }

TChoices TAggregateEditor::OfferedControlTypes() const { return Choices(dmData().qStyrType); }

TChoices TAggregateEditor::OfferedFilterClasses() const { return Choices(dmData().qFKlass); }

// Worked out afresh from the aggregate at each call and not kept, so a state fetched before a
// change no longer holds after it.
TConfigState TAggregateEditor::ConfigState() const {
  const TAggregate &a = *FAggregate;
  TConfigState s;
  s.AggregateType.Offered = OfferedAggregateTypes();
  // A list with a single entry leaves nothing to choose and is locked.
  s.AggregateType.Enabled = a.CanChangeType() && s.AggregateType.Offered.size() >= 2;
  s.Delivery.Offered = OfferedDeliveries();
  s.Heater.Offered = OfferedHeaterTypes();
  s.Exchanger.Offered = OfferedExchangerTypes();
  // Only units with a heat exchanger have a choice of it.
  s.Exchanger.Enabled = a.AggType() >= AggTypeSupplyAndExtract && a.AggType() <= 4 && s.Exchanger.Offered.size() >= 2;
  // The compact series' filters are part of its casing; a supply-only unit filters no extract air.
  s.SupplyFilter.Offered = s.ExtractFilter.Offered = OfferedFilterClasses();
  // Set before ExtractFilter, which depends on it.
  s.ExtractInputs = !a.IsSupplyOnly();
  s.SupplyFilter.Enabled = !a.IsCompactSeries();
  s.ExtractFilter.Enabled = !a.IsCompactSeries() && s.ExtractInputs;
  // The product series has no cooler and a fixed control package to choose in this program.
  s.Cooler.Offered = OfferedCoolerTypes();
  s.Control.Offered = OfferedControlTypes();
  // With Enabled false RequireChoosable lets only the present value through, so ChangeCooler and
  // ChangeStyr accept no other.
  s.Cooler.Enabled = s.Cooler.Visible = s.Control.Enabled = s.Control.Visible = false;
  s.SupplyPlacement = SupplyPlacementEnabled();
  return s;
}

void TAggregateEditor::UpdateTypeChoice() {
  // A unit without a type of its series (a new unit of a series without defaults) takes the
  // first one, as the window's list shows it.
  TAggregate &a = *FAggregate;
  const int first = FirstWhenMissing(OfferedAggregateTypes(), a.AggType(), "Byter aggregattyp (från %s till %s)");
  if (first >= 0) a.SetAggType(first);
}

void TAggregateEditor::UpdateDeliveryChoices() {
  TAggregate &a = *FAggregate;
  const int first = FirstWhenMissing(OfferedDeliveries(), a.DevId(), "Byter leveransutförande (från %s till %s)");
  // When the delivery stands the placement is not looked at here, which is why UpdateControlStates
  // checks it separately.
  if (first < 0) return;
  a.ChangeDeliveryForm(first);
  UpdateSaPlacement();
}

void TAggregateEditor::UpdateHeaterChoices() {
  TAggregate &a = *FAggregate;
  const int first = FirstWhenMissing(OfferedHeaterTypes(), a.HeaterType(), "Byter värmartyp (från %s till %s)");
  if (first >= 0) a.ChangeHeaterType(first);
}

// The type comes first because the later choices belong to a unit of that type. Each step changes
// something only when the present choice is not allowed, so calling this again does no harm.
void TAggregateEditor::UpdateControlStates() {
  UpdateTypeChoice();
  UpdateSaPlacement();
  UpdateDeliveryChoices();
  UpdateHeaterChoices();
}

void TAggregateEditor::Save(const QString &resultsDigest, const QDateTime &calculated) {
  // The unit, the digest of its results and the program version are written in one transaction, so
  // the file does not end up with a new unit beside an old digest.
  TProjectTransaction transaction;
  FAggregate->SaveAll();
  // UsrAggId is read after SaveAll, so an id assigned during the save is the one the digest is
  // stored under.
  StoreCalcDigest(FAggregate->UsrAggId(), resultsDigest, calculated);
  dmData().UpdateAppVersion();
  transaction.Commit();
  // Called only after the commit has gone through: if an earlier step throws, the aggregate is not
  // told that it was saved.
  FAggregate->SaveCommitted();
}
