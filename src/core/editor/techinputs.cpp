/*
 * Works out which technical-data inputs the other values switch off, and writes the resulting
 * values back. OffTechInputs only reads: it tells a cooler from a heater by the fields present and
 * collects each off input with its reason and value. ApplyTechInputRules runs it on the stored
 * values alone and then changes the fields that differ. Without a current row both do nothing.
 */
#include "editor/techinputs.h"
#include "model/aggregate.h"
#include "model/aggregatepart.h"
#include "sys/translate.h"

namespace {

// Inlet temperature types of a heater: the last is entered by hand.
constexpr int InletOutdoor = 1;
constexpr int InletManual = 2;
constexpr int CoolerDx = 1;

bool Has(const TDataList &data, const char *field) { return data.HasItem(field); }

// What the rules read: a shown value before the stored one.
struct TValues {
  const TDataList &Data;
  const TInputValues &Shown;
  double operator()(const char *field) const {
    const auto it = Shown.find(field);
    return it != Shown.end() ? it->second : Data.AsFloatDef(field, 0);
  }
  // Zero counts as not given, as does a missing field.
  bool Given(const char *field) const { return Has(Data, field) && (*this)(field) != 0; }
};

QString Caption(const TDataList &data, const char *field) {
  const TDataField *f = data.DataFields().FindFieldByName(field);
  return f ? Tr(f->Text()) : QString(field);
}

// The lists among the inputs: their "none" is no choice.
bool IsList(const QString &field) { return field == "FSKYDD" || field == "TGITYP" || field == "K_TYP"; }

void Off(TOffInputs &off, const TDataList &data, std::initializer_list<const char *> fields, const QString &reason) {
  // The first reason recorded for a field stays, so the order of the rules decides which one the
  // user sees.
  for (const char *field : fields)
    if (Has(data, field) && !off.count(field)) off[field] = {reason, IsList(field) ? -1.0 : 0.0};
}

// Of two inputs that say the same thing, the first given holds and the other is off.
void Either(TOffInputs &off, const TValues &v, const char *first, const char *second) {
  const TDataList &data = v.Data;
  const QString reason = Format(Tr("ange antingen %s eller %s"), {Caption(data, first), Caption(data, second)});
  // With both given, say TVU 40 and QV 0.2, QV goes off; with neither, both stay open.
  if (v.Given(first))
    Off(off, data, {second}, reason);
  else if (v.Given(second))
    Off(off, data, {first}, reason);
}

} // namespace

TOffInputs OffTechInputs(const TDataList &data, const TAggregatePart *part, const TAggregate *agg,
                         const TInputValues &shown) {
  TOffInputs off;
  if (!data.CurrentRow()) return off;
  const TValues v{data, shown};
  const bool cooler = Has(data, "K_TYP");
  // A cooler is judged by its type value, a heater by its part; a null part counts as having
  // liquid.
  const bool noLiquid = cooler ? v("K_TYP") == CoolerDx : part && part->IsPartType(ptElectHeater);
  if (noLiquid) {
    const QString reason = cooler ? Tr("DX-kyla har ingen vätskesida") : Tr("en elvärmare har ingen vätskesida");
    Off(off, data, {"TVI", "TVU", "QV"}, reason);
    if (!cooler) Off(off, data, {"FHALT", "FSKYDD", "EFF"}, reason);
  } else {
    Either(off, v, "TGU", "EFF");
    Either(off, v, "TVU", "QV");
  }
  if (cooler && !noLiquid) Off(off, data, {"TA"}, Tr("gäller bara DX-kyla"));
  if (Has(data, "TGITYP")) {
    // Set directly because Off would give this list -1, and here it must hold the outdoor type.
    if (agg && agg->IsSupplyOnly())
      off["TGITYP"] = {Tr("luften når värmaren med uteluftens temperatur"), double(InletOutdoor)};
    // The stored type may still be manual when the rule above has just fixed it to outdoor, so the
    // off entry is checked before the value.
    if (off.count("TGITYP") || v("TGITYP") != InletManual)
      Off(off, data, {"TGIM"}, Tr("gäller bara manuellt angiven inloppstemperatur"));
  }
  if (Has(data, "FSKYDD") && !off.count("FSKYDD") && v("FSKYDD") <= 0)
    Off(off, data, {"FHALT"}, Tr("gäller bara med frostskydd"));
  return off;
}

bool ApplyTechInputRules(TDataList &data, const TAggregatePart *part, const TAggregate *agg) {
  if (!data.CurrentRow()) return false;
  bool changed = false;
  for (const auto &[name, state] : OffTechInputs(data, part, agg)) {
    TDataField *f = data.DataFields().FindFieldByName(name);
    // A null is written even when the target is 0, so an off input ends up with a definite value.
    if (!f || (!f->Value().isNull() && f->AsFloat() == state.Value)) continue;
    if (IsList(name))
      f->SetAsInteger(int(state.Value));
    else
      f->SetAsFloat(state.Value);
    changed = true;
  }
  return changed;
}
