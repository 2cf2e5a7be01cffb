/*
 * Turns a unit and its stored results into one flat list of labelled, formatted figures.
 * SummarizeResults runs two builders over the same vector, one stamping its figures as inputs and
 * one as results, so the list keeps the order of the calls. AddResults reads the stored lists,
 * with NaN as the inner sign for "no such value", which becomes a figure with an empty Value. When
 * the caller says the results are stale, the result figures are blanked at the end but keep their
 * place, label and unit.
 */
#include "report/resultssummary.h"
#include "calc/airstates.h"
#include "calc/ecodesign.h"
#include "data/datamodule.h"
#include "pricing/matspec.h"
#include "report/techreport.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <cmath>

namespace {

// Appends figures to a vector it only refers to, so the vector must outlive the builder. The
// results flag given at construction is stamped on every figure as IsResult, which later decides
// what is blanked.
class TBuilder {
public:
  explicit TBuilder(std::vector<TSummaryFigure> &figures, bool results) : FFigures(figures), FResults(results) {}
  void Number(const char *key, const QString &label, double value, int decimals, const QString &unit, int better = 0) {
    TSummaryFigure f = Base(key, label, unit, better);
    f.Value = FormatFixed(value, decimals);
    f.Number = value;
    // NaN and infinity keep their Number but are marked as having none; test HasNumber before
    // using Number.
    f.HasNumber = std::isfinite(value);
    FFigures.push_back(f);
  }
  void Text(const char *key, const QString &label, const QString &value, const QString &unit = QString()) {
    TSummaryFigure f = Base(key, label, unit, 0);
    f.Value = value;
    FFigures.push_back(f);
  }
  // A result the unit does not have (no heater, no wheel): shown as a dash, not as 0.
  void Missing(const char *key, const QString &label, const QString &unit) { FFigures.push_back(Base(key, label, unit, 0)); }

private:
  TSummaryFigure Base(const char *key, const QString &label, const QString &unit, int better) const {
    TSummaryFigure f;
    f.Key = key;
    f.Label = label;
    f.Unit = unit;
    f.Better = better;
    f.IsResult = FResults;
    return f;
  }
  std::vector<TSummaryFigure> &FFigures;
  bool FResults;
};

// A calculated value of a section's results, or NaN.
double PartValue(const TAggregatePart *part, const char *name) {
  // Each test guards the next one: section, list, current row, field. A null part is allowed, so
  // callers can pass what FindPart returned.
  if (!part || !part->CalcData() || !part->CalcData()->CurrentRow() || !part->CalcData()->HasItem(name)) return NAN;
  const TDataField &f = (*part->CalcData())[name];
  // An empty field gives NaN and not 0, so that it ends as a dash instead of a false zero.
  return f.IsEmpty() || f.Value().isNull() ? NAN : f.AsFloat();
}

double ListValue(const TDataList &list, const char *name) {
  if (!list.CurrentRow() || !list.HasItem(name)) return NAN;
  const TDataField &f = list[name];
  return f.IsEmpty() || f.Value().isNull() ? NAN : f.AsFloat();
}

// Only NaN counts as missing. An infinite value still goes to Number, which then sets HasNumber to
// false.
void NumberOrMissing(TBuilder &b, const char *key, const QString &label, double value, int decimals, const QString &unit,
                     int better = 0) {
  if (std::isnan(value))
    b.Missing(key, label, unit);
  else
    b.Number(key, label, value, decimals, unit, better);
}

void AddResults(TBuilder &b, TAggregate &a) {
  TDataList &calc = a.CalcData();
  TDataList &eco = a.EcodesignData();
  NumberOrMissing(b, "sfpv", Tr("SFPv"), ListValue(calc, "SFPV"), 2, "kW/(m³/s)", -1);
  NumberOrMissing(b, "sfpint", Tr("SFPint"), ListValue(eco, "SFP_INT"), 0, "W/(m³/s)", -1);
  NumberOrMissing(b, "sfpint_max", Tr("Krav max. SFPint 2018"), ListValue(eco, "SFP_INT_MAX_2018"), 0, "W/(m³/s)");
  // Without an Ecodesign row there is no verdict to give, so the figure is a dash and not "Nej".
  if (eco.CurrentRow())
    b.Text("ecodesign", Tr("Uppfyller Ekodesign 2018"), TEcodesignUtils(a).Complies() ? Tr("Ja") : Tr("Nej"));
  else
    b.Missing("ecodesign", Tr("Uppfyller Ekodesign 2018"), QString());
  // The rotary exchanger is preferred, then the general exchanger type. With neither, the pointer
  // stays null and both efficiencies become missing.
  const TAggregatePart *wheel = a.FindPart(ptRotateExchanger);
  if (!wheel) wheel = a.FindPart(ptExchanger);
  NumberOrMissing(b, "efficiency", Tr("Temperaturverkningsgrad"), PartValue(wheel, "NT"), 1, "%", +1);
  NumberOrMissing(b, "efficiency_en308", Tr("Temperaturverkningsgrad EN 308"), PartValue(wheel, "NTEN308"), 1, "%", +1);
  // Both start as NaN, so when CalculateAirStates raises EError the two temperatures are shown as
  // missing and the rest of the summary goes on.
  double winter = NAN, summer = NAN;
  try {
    const TAirStates states = CalculateAirStates(a, ConfiguredAltitude());
    winter = states.Winter.Points[SupplyOutlet(states.Winter)].T;
    summer = states.Summer.Points[SupplyOutlet(states.Summer)].T;
  } catch (const EError &) {
    // A unit whose states cannot be told shows no temperatures.
  }
  NumberOrMissing(b, "t_supply_winter", Tr("Tilluftstemperatur vinter"), winter, 1, "°C");
  NumberOrMissing(b, "t_supply_summer", Tr("Tilluftstemperatur sommar"), summer, 1, "°C");
  // A water coil's capacity is its own field; the electric heater's is EFFEKT.
  const TAggregatePart *heater = a.FindPart(ptHeater, AsIn);
  // With no heater this picks EFFEKT, which does no harm: PartValue returns NaN for the null part.
  const char *capacity = heater && heater->IsPartType(ptWaterHeater) ? "EFFE" : "EFFEKT";
  NumberOrMissing(b, "heater_power", Tr("Värmareffekt"), PartValue(heater, capacity), 1, "kW", -1);
  const TAggregatePart *fanSa = a.FindPart(ptFan, AsIn);
  const TAggregatePart *fanEa = a.IsSupplyOnly() ? nullptr : a.FindPart(ptFan, AsOut);
  NumberOrMissing(b, "fan_speed_sa", Tr("Varvtal tilluftsfläkt"), PartValue(fanSa, "FVARV"), 0, "r/min");
  NumberOrMissing(b, "fan_power_sa", Tr("Eleffekt tilluftsfläkt"), PartValue(fanSa, "ELEFF"), 2, "kW", -1);
  // A supply-only unit gets no extract rows at all, not dashes, so Find gives nullptr for their
  // keys.
  if (!a.IsSupplyOnly()) {
    NumberOrMissing(b, "fan_speed_ea", Tr("Varvtal frånluftsfläkt"), PartValue(fanEa, "FVARV"), 0, "r/min");
    NumberOrMissing(b, "fan_power_ea", Tr("Eleffekt frånluftsfläkt"), PartValue(fanEa, "ELEFF"), 2, "kW", -1);
  }
  NumberOrMissing(b, "sound_sa", Tr("Ljud till tilluftskanal"), ListValue(calc, "TDBATOTU"), 0, "dB(A)", -1);
  if (!a.IsSupplyOnly())
    NumberOrMissing(b, "sound_ea", Tr("Ljud till frånluftskanal"), ListValue(calc, "FDBATOTI"), 0, "dB(A)", -1);
}

} // namespace

QString TSummaryFigure::AccessibleText() const {
  if (Value.isEmpty()) return Label + " –";
  return Label + " " + Value + (Unit.isEmpty() ? QString() : " " + Unit);
}

// The pointer leads into Figures and is valid only while the summary lives and its vector is
// unchanged; nullptr when no figure has the key.
const TSummaryFigure *TResultsSummary::Find(const QString &key) const {
  for (const TSummaryFigure &f : Figures)
    if (f.Key == key) return &f;
  return nullptr;
}

QString SummaryStateText(TResultsSummary::TState state) {
  switch (state) {
  case TResultsSummary::Current: return QString();
  case TResultsSummary::Calculating: return Tr("Beräknas…");
  case TResultsSummary::NotCalculated: break;
  }
  return Tr("Inte beräknat");
}

TResultsSummary SummarizeResults(TAggregate &a, bool resultsCurrent, const QString &reason) {
  TResultsSummary summary;
  summary.State = resultsCurrent ? TResultsSummary::Current : TResultsSummary::NotCalculated;
  summary.Reason = resultsCurrent ? QString() : reason;
  TBuilder inputs(summary.Figures, false);
  const QString flowUnit = Tr(FlowUnitText());
  inputs.Number("flow_sa", Tr("Flöde tilluft"), FlowToDisplay(a.FlowSa()), 3, flowUnit);
  // Replaces the three fixed decimals with the flow's own format. It must directly follow the
  // Number call, since it changes the last figure added.
  summary.Figures.back().Value = FormatFlow(a.FlowSa());
  inputs.Number("press_sa", Tr("Externt tryck tilluft"), a.ExPressSa(), 0, "Pa");
  if (!a.IsSupplyOnly()) {
    inputs.Number("flow_ea", Tr("Flöde frånluft"), FlowToDisplay(a.FlowEa()), 3, flowUnit);
    summary.Figures.back().Value = FormatFlow(a.FlowEa());
    inputs.Number("press_ea", Tr("Externt tryck frånluft"), a.ExPressEa(), 0, "Pa");
  }
  inputs.Text("size", Tr("Storlek"), a.Size());
  TBuilder results(summary.Figures, true);
  // Remembered as an index because later additions may move the vector's storage.
  const size_t firstResult = summary.Figures.size();
  AddResults(results, a);
  // Added through the inputs builder, so the weight survives stale results. A unit without parts
  // gets no weight figure.
  if (!a.Parts().empty()) inputs.Number("weight", Tr("Vikt"), a.GetWeight(), 0, "kg", -1);
  if (Config().PriceMode() && DataModuleExists()) {
    // The net price as the cost calculation sums it (its rows go to the temporary database).
    double price = NAN;
    // An EError while pricing leaves the price as NaN, shown as missing, and does not spoil the
    // other figures.
    try {
      IDBQuery temp = dmData().GetTempQuery();
      TTempTransaction transaction(temp->Connection());
      TMatSpecData matSpec;
      matSpec.CreateMatSpecData(a, true);
      transaction.Commit();
      price = matSpec.FTotSumPrice;
    } catch (const EError &) {
    }
    if (std::isnan(price))
      inputs.Missing("price", Tr("Nettopris"), "kr");
    else
      inputs.Number("price", Tr("Nettopris"), price, 0, "kr", -1);
    summary.Figures.back().Value = std::isnan(price) ? QString() : FormatNumber(price, 0);
  }
  // Weight and price also lie after firstResult but are not results, hence the IsResult test. The
  // Ecodesign text is cleared along with the numbers.
  if (!resultsCurrent)
    for (size_t i = firstResult; i < summary.Figures.size(); ++i)
      if (summary.Figures[i].IsResult) {
        summary.Figures[i].Value.clear();
        summary.Figures[i].HasNumber = false;
        summary.Figures[i].Number = 0;
      }
  return summary;
}
