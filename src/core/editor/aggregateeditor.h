#pragma once
// What the main aggregate window does with one aggregate, without the window: opening it,
// reacting to each change of a choice in the window's order, picking the size from the
// flows, and saving. The desktop program and solvo-cli both edit aggregates through it.
#include "editor/sizelist.h"
#include "editor/techinputs.h"
#include "model/aggregate.h"

#include <memory>

// One entry of a choice list: its id and its text in the interface language.
struct TChoice {
  int Id = 0;
  QString Name;
};
using TChoices = std::vector<TChoice>;
bool Offers(const TChoices &choices, int id);
// An id among the choices the unit offers now, its text read completely; EError naming the key
// and the offered values otherwise (agg set, the variants' choices).
int OfferedChoiceId(const QString &key, const QString &value, const TChoices &offered);

// How one configuration list is presented: its entries, and whether the user may choose.
struct TChoiceState {
  TChoices Offered;
  bool Enabled = true;
  bool Visible = true;
};

// What the configuration tab offers and lets change now, computed from the unit. The window
// shows it as it is; the change operations refuse what it does not let change.
struct TConfigState {
  TChoiceState AggregateType, Delivery, Heater, Cooler, Exchanger, Control, SupplyFilter, ExtractFilter;
  bool ExtractInputs = true; // extract flow and pressure: emptied when off
  bool SupplyPlacement = false;
};

// Outcome of leaving a flow field.
struct TFlowCheck {
  enum TResult { Ok, BelowMinimum, AboveMaximum, NoSize } Result = Ok;
  QString Message;  // translated, with the bound or the reason; empty when Ok
  double Bound = 0; // m³/s: the flow the field was set to
};

class TAggregateEditor {
public:
  TAggregateEditor(int aggId, int seriesId, const QString &projectName, const QString &aggregateName);
  ~TAggregateEditor();
  // An editor of an in-memory copy of this one's unit (TAggregate::Copy) with the same size
  // list: its changes leave this unit alone.
  std::unique_ptr<TAggregateEditor> Copy() const;

  TAggregate &Aggregate() { return *FAggregate; }
  TSizeList &Sizes() { return FSizes; }
  bool HadStoredRow() const { return FHadStoredRow; }

  // Flows and pressures. Leaving a flow field checks the series' bounds and picks the size.
  TFlowCheck LeaveFlowField(TAirStream field, double flow);
  // The size selection for the current flows, as after leaving a field (no bound check).
  TFlowCheck SelectSizeForFlows();
  // A click on a size entry: only a fitting or selected entry is taken.
  bool ClickSize(const QString &name);
  void RebuildForSize(TSide side);
  // The size list again in the flow unit now configured (its ranges are kept in the unit
  // shown), with the marks for the unit's flows and its size still selected.
  void ReloadSizes();

  // The operations below carry the unit's rules. A refusal is an EError with the translated
  // message (naming `label`, the window's caption or solvo-cli's key, where one is taken);
  // nothing has changed then. Each marks the unit for recalculation where the result depends on it.

  // A flow, checked against the input range; an extract flow is refused for a supply-only unit.
  // Then as leaving the field: the series' bounds and the size.
  TFlowCheck SetFlow(TAirStream stream, double flow, const QString &label);
  void SetExternalPressure(TAirStream stream, double pressure, const QString &label);
  // Only a unit whose type may change takes another type.
  void ChangeAggregateType(int type);
  void ChangeInspectionSide(TSide side) { RebuildForSize(side); }
  void ChangeDelivery(int devId);
  // Only side-connected compact units let the supply placement be chosen.
  void ChangeSupplyPlacement(TSide side);
  // An accessory's count: the series must know it, its frame must offer it, the count stay within
  // its maximum, and a visible, enabled one only be chosen. Dampers go through ChangeDamper.
  void SetAccessory(int accId, int count, const QString &label);
  // A named value of the unit's or a part's technical data (`list` null: none there). An input
  // that the section's other values switch off is refused; one that this one switches off is
  // emptied.
  void SetTechInput(TDataList *list, const QString &field, const QString &text, const QString &label);
  // The inputs of the technical data `list` that are off now, with the reasons.
  TOffInputs OffInputs(const TDataList &list) const;
  // Every section's technical data kept to the input rules (after the window stored its fields).
  void ApplyInputRules();
  void ChangeHeater(int heaterType);
  void ChangeCooler(int coolerType);
  void ChangeVVX(int vvxType);
  void ChangeStyr(int styrType);
  void ChangeSupplyFilter(int fklassId);
  void ChangeExtractFilter(int fklassId);
  // The damper dialog: the four damper accessories, then regeneration.
  void ChangeDamper(int accId, int value);

  // The choices offered now, computed from the unit; asking changes nothing. The window
  // fills its lists from them; the change operations refuse anything else.
  TChoices OfferedAggregateTypes() const;
  TChoices OfferedDeliveries() const;
  TChoices OfferedHeaterTypes() const;
  TChoices OfferedCoolerTypes() const;
  TChoices OfferedExchangerTypes() const;
  TChoices OfferedControlTypes() const;
  TChoices OfferedFilterClasses() const;
  bool SupplyPlacementEnabled() const;
  TConfigState ConfigState() const;

  void UpdateControlStates();
  // Reads the unit again from the project file (inside the caller's transaction, when one is
  // open), as opening does; the aggregate object stays the same one.
  void Reload();
  // Saves in one project transaction and stamps the program version; rolled back on failure.
  // `resultsDigest` is stored with the results: the inputs they belong to, empty when stale;
  // `calculated` is when they were calculated.
  void Save(const QString &resultsDigest = QString(), const QDateTime &calculated = QDateTime());

private:
  bool Load();
  const TAggregatePart *PartOf(const TDataList *list) const;
  void UpdateSaPlacement();
  void UpdateTypeChoice();
  void UpdateDeliveryChoices();
  void UpdateHeaterChoices();
  void MarkSizes();

  TAggregateEditor() = default;
  std::unique_ptr<TAggregate> FAggregate;
  TSizeList FSizes;
  bool FHadStoredRow = false;
};
