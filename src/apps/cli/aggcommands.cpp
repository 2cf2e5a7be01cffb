#include "aggcommands.h"
#include "energycommands.h"
#include "calc/calc.h"
#include "calc/calcresults.h"
#include "calc/ecodesign.h"
#include "data/inputcheck.h"
#include "session/designsession.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <nlohmann/json.hpp>

#include <map>
#include <utility>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

QString KeyError(const QString &key, const QString &value) {
  return Format(Tr("Ogiltigt värde för %s: %s"), {key, value});
}

int Integer(const QString &key, const QString &value) {
  bool ok = false;
  const int v = value.trimmed().toInt(&ok);
  if (!ok) throw EError(KeyError(key, value));
  return v;
}


TSide Side(const QString &key, const QString &value, TSide a, const char *aName, TSide b, const char *bName) {
  if (value == aName) return a;
  if (value == bName) return b;
  throw EError(KeyError(key, value));
}

void CheckFlow(const TFlowCheck &check) {
  if (check.Result != TFlowCheck::Ok) throw EError(check.Message);
}

// What one KEY=VALUE does: parses the value and calls one editor operation, which holds the rules.
// `sizePending`: a flow left the unit without a fitting size; the other flow may still follow,
// so that is judged once every key is in.
struct TSetContext {
  TAggregateEditor &Editor;
  TAggregate &Agg;
  const QString &Key;
  const QString &Value;
  bool &SizePending;
};
using TSetter = void (*)(const TSetContext &);

void SetFlowKey(const TSetContext &c, TAirStream stream) {
  const TFlowCheck check = c.Editor.SetFlow(stream, ParseNumberInput(c.Key, c.Value, InputRanges::Flow), c.Key);
  c.SizePending = check.Result == TFlowCheck::NoSize;
  if (!c.SizePending) CheckFlow(check);
}

void SetPressureKey(const TSetContext &c, TAirStream stream) {
  c.Editor.SetExternalPressure(stream, ParseNumberInput(c.Key, c.Value, InputRanges::ExternalPressure), c.Key);
}

int Offered(const TSetContext &c, TChoices (TAggregateEditor::*offered)() const) {
  return OfferedChoiceId(c.Key, c.Value, (c.Editor.*offered)());
}

const std::map<QString, TSetter> &ExactKeys() {
  static const std::map<QString, TSetter> keys = {
      {"flow_sa", [](const TSetContext &c) { SetFlowKey(c, AsIn); }},
      {"flow_ea", [](const TSetContext &c) { SetFlowKey(c, AsOut); }},
      {"press_sa", [](const TSetContext &c) { SetPressureKey(c, AsIn); }},
      {"press_ea", [](const TSetContext &c) { SetPressureKey(c, AsOut); }},
      {"size",
       [](const TSetContext &c) {
         if (c.Value == "auto") {
           c.SizePending = false;
           CheckFlow(c.Editor.SelectSizeForFlows());
         } else if (!c.Editor.ClickSize(c.Value)) {
           throw EError(Format(Tr("Storleken %s passar inte för aktuellt flöde."), {c.Value}));
         } else {
           c.SizePending = false;
         }
       }},
      {"type",
       [](const TSetContext &c) {
         c.Editor.ChangeAggregateType(Offered(c, &TAggregateEditor::OfferedAggregateTypes));
       }},
      {"delivery",
       [](const TSetContext &c) { c.Editor.ChangeDelivery(Offered(c, &TAggregateEditor::OfferedDeliveries)); }},
      {"insp_side",
       [](const TSetContext &c) {
         c.Editor.ChangeInspectionSide(Side(c.Key, c.Value, sLeft, "left", sRight, "right"));
       }},
      {"sa_placement",
       [](const TSetContext &c) {
         c.Editor.ChangeSupplyPlacement(Side(c.Key, c.Value, sTop, "top", sBottom, "bottom"));
       }},
      {"heater",
       [](const TSetContext &c) { c.Editor.ChangeHeater(Offered(c, &TAggregateEditor::OfferedHeaterTypes)); }},
      {"cooler",
       [](const TSetContext &c) { c.Editor.ChangeCooler(Offered(c, &TAggregateEditor::OfferedCoolerTypes)); }},
      {"vvx", [](const TSetContext &c) { c.Editor.ChangeVVX(Offered(c, &TAggregateEditor::OfferedExchangerTypes)); }},
      {"styr", [](const TSetContext &c) { c.Editor.ChangeStyr(Offered(c, &TAggregateEditor::OfferedControlTypes)); }},
      {"fklass_sa",
       [](const TSetContext &c) { c.Editor.ChangeSupplyFilter(Offered(c, &TAggregateEditor::OfferedFilterClasses)); }},
      {"fklass_ea",
       [](const TSetContext &c) { c.Editor.ChangeExtractFilter(Offered(c, &TAggregateEditor::OfferedFilterClasses)); }},
      {"discount",
       [](const TSetContext &c) {
         c.Agg.SetPriceDiscountPercent(ParseNumberInput(c.Key, c.Value, InputRanges::DiscountPercent));
       }},
      {"shipping",
       [](const TSetContext &c) {
         c.Agg.SetShippingCost(ParseNumberInput(c.Key, c.Value, InputRanges::ShippingCost));
       }},
      {"loadmetre",
       [](const TSetContext &c) {
         c.Agg.SetCostPerLoadMeter(ParseNumberInput(c.Key, c.Value, InputRanges::CostPerLoadMeter));
       }},
  };
  return keys;
}

// Keys of the form PREFIX.NAME, in the order they are tried.
const std::vector<std::pair<QString, TSetter>> &PrefixKeys() {
  static const std::vector<std::pair<QString, TSetter>> keys = {
      {"acc.",
       [](const TSetContext &c) {
         bool ok = false;
         const int accId = c.Key.mid(4).toInt(&ok);
         const int count = Integer(c.Key, c.Value);
         if (!ok) throw EError(Format(Tr("Okänd nyckel: %s"), {c.Key}));
         c.Editor.SetAccessory(accId, count, c.Key);
       }},
      {"dim.", [](const TSetContext &c) { c.Editor.SetTechInput(&c.Agg.TechData(), c.Key.mid(4), c.Value, c.Key); }},
      {"heater.",
       [](const TSetContext &c) {
         TAggregatePart *heater = c.Agg.FindPart(ptHeater);
         c.Editor.SetTechInput(heater ? heater->TechData() : nullptr, c.Key.mid(7), c.Value, c.Key);
       }},
      {"fan_sa.",
       [](const TSetContext &c) {
         TAggregatePart *fan = c.Agg.FindPart(ptFan, AsIn);
         c.Editor.SetTechInput(fan ? fan->TechData() : nullptr, c.Key.mid(7), c.Value, c.Key);
       }},
      {"fan_ea.",
       [](const TSetContext &c) {
         TAggregatePart *fan = c.Agg.FindPart(ptFan, AsOut);
         c.Editor.SetTechInput(fan ? fan->TechData() : nullptr, c.Key.mid(7), c.Value, c.Key);
       }},
      {"free.",
       [](const TSetContext &c) {
         bool ok = false;
         const int n = c.Key.mid(5).toInt(&ok);
         const QStringList parts = c.Value.split(';');
         if (!ok || n < 1 || n > 1000 || parts.size() != 3) throw EError(KeyError(c.Key, c.Value));
         std::vector<TFreeRow> &rows = c.Agg.FreeRows();
         if (int(rows.size()) < n) rows.resize(n);
         // As the free-row frame reads its fields.
         rows[n - 1] = FreeRowFromInput(parts[0], parts[1], parts[2]);
       }},
      {"energy.", [](const TSetContext &c) { EnergyCommands::SetInput(c.Agg, c.Key, c.Value); }},
      {"lcc.", [](const TSetContext &c) { EnergyCommands::SetInput(c.Agg, c.Key, c.Value); }},
  };
  return keys;
}

void Apply(TAggregateEditor &editor, const QString &key, const QString &value, bool &sizePending) {
  const TSetContext context{editor, editor.Aggregate(), key, value, sizePending};
  const auto exact = ExactKeys().find(key);
  if (exact != ExactKeys().end()) return exact->second(context);
  for (const auto &[prefix, setter] : PrefixKeys())
    if (key.startsWith(prefix)) return setter(context);
  throw EError(Format(Tr("Okänd nyckel: %s"), {key}));
}

QString SideName(TSide side) {
  switch (side) {
  case sLeft: return "left";
  case sRight: return "right";
  case sTop: return "top";
  case sBottom: return "bottom";
  default: return "none";
  }
}

json PartJson(TAggregatePart &p) {
  return {{"id", p.Agg_Part_Id},
          {"position", p.Internal_Id},
          {"airstream", AirStreamCode(p.AirStream).toStdString()},
          {"position_code", AirStreamExtCode(p.GetAirStreamExt()).toStdString()},
          {"name", Tr(p.Agg_Part_Name).toStdString()},
          {"included", p.PART_IS_INKL},
          {"length", p.Width},
          {"height", p.Height},
          {"depth", p.Depth},
          {"weight", p.Weight}};
}

// Status lines on stderr, for --debug.
// Fan choices come from --fan-sa/--fan-ea (rows from 1), else the pre-selected row.
class TConsoleFeedback : public IFeedback {
public:
  TConsoleFeedback(QTextStream &err, bool verbose, int fanSa, int fanEa)
      : FErr(err), FVerbose(verbose), FFanSa(fanSa), FFanEa(fanEa) {}
  void SetStatus(const QString &text) override {
    if (FVerbose) FErr << text << Qt::endl;
  }
  void Information(const QString &text) override { FErr << text << Qt::endl; }
  int ChooseFan(bool supply, const std::vector<TFanChoiceRow> &rows, int preselected, const TFanChoiceRow *) override {
    const int wanted = supply ? FFanSa : FFanEa;
    if (FVerbose)
      for (size_t i = 0; i < rows.size(); ++i)
        FErr << (supply ? "fan_sa " : "fan_ea ") << i + 1 << (int(i) == preselected ? " *" : "") << '\t'
             << rows[i].RequiredPower << '\t' << rows[i].MotorPower << '\t' << rows[i].Speed << '\t' << rows[i].MaxSpeed
             << '\t' << rows[i].Reserve << Qt::endl;
    if (wanted == 0) return preselected;
    if (wanted < 1 || wanted > int(rows.size()))
      throw EError(Format(Tr("Det finns ingen fläktrad %s; välj 1 till %s."),
                          {QString::number(wanted), QString::number(rows.size())}));
    return wanted - 1;
  }

private:
  QTextStream &FErr;
  bool FVerbose;
  int FFanSa, FFanEa;
};

// The values a calculation wrote (the writeable ones that hold a value).
json Results(const TDataList *list) {
  json values = json::object();
  if (!list || !list->CurrentRow()) return values;
  for (int i = 0; i < list->Count(); ++i) {
    const TDataField &f = list->Items(i);
    if (!f.FieldDef()->Writeable() || f.IsEmpty() || f.Value().isNull()) continue;
    const QVariant v = f.Value();
    if (v.typeId() == QMetaType::QString)
      values[f.Name().toStdString()] = v.toString().toStdString();
    else if (v.typeId() == QMetaType::Double)
      values[f.Name().toStdString()] = v.toDouble();
    else
      values[f.Name().toStdString()] = v.toLongLong();
  }
  return values;
}

// The results panel's figures, as the window shows them (value texts in the interface
// language), with the numbers for programs.
json SummaryJson(const TResultsSummary &summary) {
  static const char *const states[] = {"current", "calculating", "not_calculated"};
  json figures = json::array();
  for (const TSummaryFigure &f : summary.Figures) {
    json figure = {{"key", f.Key.toStdString()},
                   {"label", f.Label.toStdString()},
                   {"value", f.Value.toStdString()},
                   {"unit", f.Unit.toStdString()}};
    if (f.HasNumber) figure["number"] = f.Number;
    figures.push_back(figure);
  }
  json all = {{"state", states[summary.State]}, {"figures", figures}};
  if (!summary.Reason.isEmpty()) all["reason"] = summary.Reason.toStdString();
  return all;
}

// The name of a side, as the configuration tab shows it.
QString SideText(TSide side) {
  switch (side) {
  case sLeft: return Tr("Vänster");
  case sRight: return Tr("Höger");
  case sTop: return Tr("Upp");
  case sBottom: return Tr("Ner");
  default: return Tr("Ingen");
  }
}

// The results as the program shows them: a heading per section, then label, value and unit
// in columns; the verdict last.
void PrintResults(const TCalculationResults &results, QTextStream &out) {
  int labelWidth = 0, valueWidth = 0;
  for (const TResultSection &s : results.Sections)
    for (const TResultRow &r : s.Rows) {
      labelWidth = std::max(labelWidth, int(r.Label.size()));
      valueWidth = std::max(valueWidth, int(r.Value.size()));
    }
  for (const TResultSection &s : results.Sections) {
    out << s.Title << '\n';
    for (const TResultRow &r : s.Rows) {
      QString line = "  " + r.Label.leftJustified(labelWidth) + "  " + r.Value.rightJustified(valueWidth);
      if (!r.Unit.isEmpty()) line += ' ' + r.Unit;
      out << (r.Value.isEmpty() ? "  " + r.Label : line) << '\n';
    }
    out << '\n';
  }
  if (!results.Verdict.isEmpty()) out << results.Verdict << '\n';
}

} // namespace

namespace AggCommands {

void Calc(TDesignSession &session, bool asJson, bool debug, int fanSa, int fanEa, QTextStream &out, QTextStream &err) {
  TAggregate &a = session.Aggregate();
  TConsoleFeedback feedback(err, debug, fanSa, fanEa);
  session.Calculate(feedback);
  session.Save();
  TEcodesignUtils ecodesign(a);

  json sections = json::array();
  for (const auto &p : a.Parts()) {
    if (!p->CalcData() || p->CalcTable().isEmpty()) continue;
    sections.push_back({{"id", p->Agg_Part_Id},
                        {"name", Tr(p->Agg_Part_Name).toStdString()},
                        {"airstream", AirStreamCode(p->AirStream).toStdString()},
                        {"position_code", AirStreamExtCode(p->GetAirStreamExt()).toStdString()},
                        {"results", Results(p->CalcData())}});
  }
  const json all = {{"name", session.UnitName().toStdString()},
                    {"results_current", session.ResultsCurrent()},
                    {"summary", SummaryJson(session.Summary())},
                    {"aggregate", Results(&a.CalcData())},
                    {"sections", sections},
                    {"ecodesign", Results(&a.EcodesignData())},
                    {"ecodesign_2018", ecodesign.Complies()},
                    {"verdict", ecodesign.VerdictText().toStdString()}};
  if (asJson) {
    out << QString::fromStdString(all.dump(2)) << '\n';
    return;
  }
  PrintResults(CalculationResults(a, ecodesign.VerdictText()), out);
}

void Set(TDesignSession &session, const QStringList &assignments) {
  if (!session.ReadOnlyReason().isEmpty()) throw EError(session.ReadOnlyReason());
  TAggregateEditor &editor = session.Editor();
  bool sizePending = false;
  for (const QString &assignment : assignments) {
    const qsizetype eq = assignment.indexOf('=');
    if (eq <= 0) throw EError(Format(Tr("Okänd nyckel: %s"), {assignment}));
    Apply(editor, assignment.left(eq), assignment.mid(eq + 1), sizePending);
  }
  if (sizePending) CheckFlow(editor.SelectSizeForFlows());
  session.Aggregate().GenerateAggregate();
  session.Save();
}

void Show(TDesignSession &session, bool asJson, QTextStream &out) {
  TAggregate &a = session.Aggregate();
  json choices = {{"series", a.SeriesId()},
                  {"size", a.Size().toStdString()},
                  {"type", a.AggType()},
                  {"delivery", a.DevId()},
                  {"insp_side", SideName(a.InspSide()).toStdString()},
                  {"sa_placement", SideName(a.SAPlacement()).toStdString()},
                  {"flow_sa", a.FlowSa()},
                  {"flow_ea", a.FlowEa()},
                  {"press_sa", a.ExPressSa()},
                  {"press_ea", a.ExPressEa()},
                  {"heater", a.HeaterType()},
                  {"cooler", a.CoolerType()},
                  {"vvx", a.VVXType()},
                  {"styr", a.StyrType()},
                  {"fklass_sa", a.FKlassSa()},
                  {"fklass_ea", a.FKlassEa()},
                  {"discount", a.PriceDiscountPercent()},
                  {"shipping", a.ShippingCost()},
                  {"loadmetre", a.CostPerLoadMeter()},
                  {"designation", a.GetAggregateCode().toStdString()}};
  json accessories = json::object();
  for (int i = 0; i < a.AccData().Count(); ++i) {
    const TDataField &f = a.AccData().Items(i);
    if (f.Name().startsWith("ACC_ID_") && f.AsInteger() != 0)
      accessories[f.Name().mid(7).toStdString()] = f.AsInteger();
  }
  json sections = json::array();
  for (const auto &p : a.Parts()) sections.push_back(PartJson(*p));
  auto path = [&](TAirStream stream) {
    json list = json::array();
    const IPartList parts = a.GetParts(stream);
    for (TAggregatePart *p : *parts) list.push_back(PartJson(*p));
    return list;
  };
  json dims = {{"length", a.GetWidth(false, false)},
               {"height", a.GetHeight()},
               {"depth", a.GetDepth()},
               {"weight", a.GetWeight()}};
  json freeRows = json::array();
  for (const TFreeRow &r : a.FreeRows())
    freeRows.push_back({{"name", r.Name.toStdString()}, {"count", r.Count}, {"price", r.Price}});

  if (asJson) {
    json all = {{"name", session.UnitName().toStdString()},
                {"results_current", session.ResultsCurrent()},
                {"summary", SummaryJson(session.Summary())},
                {"choices", choices},
                {"accessories", accessories},
                {"sections", sections},
                {"supply", path(AsIn)},
                {"extract", path(AsOut)},
                {"dimensions", dims},
                {"free_rows", freeRows}};
    out << QString::fromStdString(all.dump(2)) << '\n';
    return;
  }
  // As the program shows the unit: its choices with labels and units, the sections of each
  // air path in air-flow order with their connection codes, the measures.
  TCalculationResults view;
  const QString pa = "Pa";
  view.Sections.push_back({Tr("Aggregat"),
                           {{Tr("Beteckning"), a.GetAggregateCode(), QString()},
                            {Tr("Storlek"), a.Size().isEmpty() ? Tr("ingen vald") : a.Size(), QString()},
                            {Tr("Flöde tilluft"), FormatFlow(a.FlowSa()), FlowUnitText()},
                            {Tr("Flöde frånluft"), FormatFlow(a.FlowEa()), FlowUnitText()},
                            {Tr("Externt tryck tilluft"), QString::number(a.ExPressSa()), pa},
                            {Tr("Externt tryck frånluft"), QString::number(a.ExPressEa()), pa},
                            {Tr("Inspektionssida"), SideText(a.InspSide()), QString()},
                            {Tr("Tilluftens placering"), SideText(a.SAPlacement()), QString()}}});
  TResultSection design{Tr("Dimensionering"), {}};
  for (int i = 0; i < a.TechData().Count(); ++i) {
    const TDataField &f = a.TechData().Items(i);
    if (f.FieldDef()->DataDef() && !f.IsEmpty() && !f.Value().isNull()) design.Rows.push_back(ResultRow(f));
  }
  if (!design.Rows.empty()) view.Sections.push_back(design);
  TResultSection chosen{Tr("Tillbehör"), {}};
  for (auto it = accessories.begin(); it != accessories.end(); ++it)
    chosen.Rows.push_back({Format(Tr("Tillbehör %s"), {QString::fromStdString(it.key())}),
                           QString::number(it.value().get<int>()), QString()});
  if (!chosen.Rows.empty()) view.Sections.push_back(chosen);
  for (TAirStream stream : {AsIn, AsOut}) {
    TResultSection path{AirStreamName(stream), {}};
    const IPartList parts = a.GetParts(stream);
    for (TAggregatePart *p : *parts)
      path.Rows.push_back({Tr(p->Agg_Part_Name), AirStreamExtCode(p->GetAirStreamExt()), QString()});
    view.Sections.push_back(path);
  }
  const QString mm = "mm";
  view.Sections.push_back({Tr("Mått"),
                           {{Tr("Längd"), QString::number(a.GetWidth(false, false)), mm},
                            {Tr("Höjd"), QString::number(a.GetHeight()), mm},
                            {Tr("Djup"), QString::number(a.GetDepth()), mm},
                            {Tr("Vikt"), FormatFixed(a.GetWeight(), 0), "kg"}}});
  PrintResults(view, out);
}

} // namespace AggCommands
