#include "calc/calcresults.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

namespace {

// The values a calculation wrote: writeable, holding a value.
std::vector<TResultRow> Rows(const TDataList *list, bool resultsOnly = true) {
  std::vector<TResultRow> rows;
  if (!list || !list->CurrentRow()) return rows;
  for (int i = 0; i < list->Count(); ++i) {
    const TDataField &f = list->Items(i);
    if ((resultsOnly && !f.FieldDef()->Writeable()) || !f.FieldDef()->DataDef() || f.IsEmpty() || f.Value().isNull())
      continue; // keys and values without a definition are not shown
    rows.push_back(ResultRow(f));
  }
  return rows;
}

} // namespace

TResultRow ResultRow(const TDataField &field) {
  const TDataDef *def = field.FieldDef()->DataDef();
  TResultRow row;
  row.Label = def && !def->Text.isEmpty() ? Tr(def->Text) : field.Name();
  row.Unit = def ? def->Units : QString();
  const QVariant v = field.Value();
  const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                      v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Float;
  if (number && def && def->Decimals >= 0)
    row.Value = FormatFixed(field.AsFloat(), def->Decimals);
  else
    row.Value = field.AsString();
  return row;
}

TCalculationResults CalculationResults(TAggregate &aggregate, const QString &verdict) {
  TCalculationResults results;
  for (TAirStream stream : {AsIn, AsOut}) {
    const IPartList parts = aggregate.GetParts(stream);
    for (TAggregatePart *part : *parts) {
      // A section of both paths (the wheel) is shown once, in the path that calculates it.
      if (part->AirStream != stream && part->AirStream != AsBoth) continue;
      TResultSection section{AirStreamName(stream) + ": " + Tr(part->Agg_Part_Name), Rows(part->CalcData())};
      if (part->IsPartType(ptElectHeater) && part->CalcData() && part->CalcData()->CurrentRow() &&
          !(*part->CalcData())["EFFEKT"].IsEmpty() && (*part->CalcData())["EFFEKT"].AsFloat() == 0)
        section.Rows.push_back({Tr("Luftvärmaren behövs inte: luften är redan varm nog."), QString(), QString()});
      if (!section.Rows.empty()) results.Sections.push_back(std::move(section));
    }
  }
  TResultSection unit{Tr("Aggregat"), Rows(&aggregate.CalcData())};
  if (!unit.Rows.empty()) results.Sections.push_back(std::move(unit));
  // The Ecodesign values of the unit's own kind, each requirement with its answer, as the
  // Ecodesign report reads.
  const TDataList &eco = aggregate.EcodesignData();
  TResultSection ecodesign{Tr("Ekodesign 2018"), {}};
  if (eco.CurrentRow()) {
    const bool bidirectional = eco["VENHET"].AsString().startsWith("D");
    const QStringList own = bidirectional ? QStringList{"VVX_NT",      "NT_MIN_2018", "NT_OK_2018",       "E_BON_2018",
                                                        "F_KORR_2018", "SFP_INT",     "SFP_INT_MAX_2018", "SFP_OK_2018"}
                                          : QStringList{"SFP_INT", "SFP_INT_MAX_2018", "SFP_OK_2018",
                                                        "F_EFF",   "F_EFF_MIN_2018",   "F_EFF_OK_2018"};
    ecodesign.Rows.push_back(
        {Tr("Typ av ventilationsenhet"), bidirectional ? Tr("Dubbelriktad") : Tr("Enkelriktad"), QString()});
    for (const QString &name : own) {
      if (!eco.FieldExists(name) || eco[name].IsEmpty() || eco[name].Value().isNull()) continue;
      TResultRow row = ResultRow(eco[name]);
      if (name.endsWith("_OK_2018")) {
        row.Value = eco[name].AsInteger() == 1 ? Tr("Ja") : Tr("Nej");
        row.Unit.clear();
      }
      ecodesign.Rows.push_back(row);
    }
  }
  if (!ecodesign.Rows.empty()) results.Sections.push_back(std::move(ecodesign));
  results.Verdict = verdict;
  return results;
}
