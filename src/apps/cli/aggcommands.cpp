#include "aggcommands.h"
#include "energycommands.h"
#include "calc/calc.h"
#include "calc/calcresults.h"
#include "calc/ecodesign.h"
#include "data/datamodule.h"
#include "data/inputcheck.h"
#include "editor/aggregateeditor.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QSqlRecord>
#include <nlohmann/json.hpp>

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

// An id of a system table, checked against the rows that the series may use.
int SystemId(const QString &key, const QString &value, const QString &sql, const QVariantList &params = {}) {
  const int id = Integer(key, value);
  QSqlQuery q(dmData().SysConnection().Database());
  QVariantList all = params;
  all.prepend(id);
  Exec(q, sql, all);
  if (!q.next()) throw EError(Format(Tr("%s finns inte: %s"), {key, value}));
  return id;
}

TSide Side(const QString &key, const QString &value, TSide a, const char *aName, TSide b, const char *bName) {
  if (value == aName) return a;
  if (value == bName) return b;
  throw EError(KeyError(key, value));
}

void SetField(TDataList *list, const QString &key, const QString &field, const QString &value) {
  TDataField *f = list && list->CurrentRow() ? list->DataFields().FindFieldByName(field) : nullptr;
  if (!f || !f->FieldDef()->Writeable()) throw EError(Format(Tr("Okänd nyckel: %s"), {key}));
  SetFieldInput(*f, key, value);
}

void CheckFlow(const TFlowCheck &check) {
  if (check.Result != TFlowCheck::Ok) throw EError(check.Message);
}

// `sizePending`: a flow left the unit without a fitting size; the other flow may still follow,
// so that is judged once every key is in.
void Apply(TAggregateEditor &editor, const QString &key, const QString &value, bool &sizePending) {
  TAggregate &a = editor.Aggregate();
  const int series = a.SeriesId();
  if (key == "flow_sa" || key == "flow_ea") {
    const double flow = ParseNumberInput(key, value, InputRanges::Flow);
    if (key == "flow_ea" && a.IsSupplyOnly()) throw EError(Format(Tr("Okänd nyckel: %s"), {key}));
    a.SetNeedsRecalc(true);
    const TFlowCheck check = editor.LeaveFlowField(key == "flow_sa" ? AsIn : AsOut, flow);
    sizePending = check.Result == TFlowCheck::NoSize;
    if (!sizePending) CheckFlow(check);
  } else if (key == "press_sa") {
    a.SetExPressSa(int(ParseNumberInput(key, value, InputRanges::ExternalPressure)));
    a.SetNeedsRecalc(true);
  } else if (key == "press_ea") {
    a.SetExPressEa(int(ParseNumberInput(key, value, InputRanges::ExternalPressure)));
    a.SetNeedsRecalc(true);
  } else if (key == "size") {
    if (value == "auto") {
      sizePending = false;
      CheckFlow(editor.SelectSizeForFlows());
    } else if (!editor.ClickSize(value)) {
      throw EError(Format(Tr("Storleken %s passar inte för aktuellt flöde."), {value}));
    } else {
      sizePending = false;
    }
  } else if (key == "type") {
    const int type =
        SystemId(key, value, "select 1 from AGG_TYPE where AGG_TYPE_ID = ? and agg_serie_id = ?", {series});
    if (type != a.AggType() && !a.CanChangeType())
      throw EError(Tr("Aggregattypen kan inte ändras för detta aggregat."));
    editor.ChangeAggregateType(type);
  } else if (key == "delivery") {
    editor.ChangeDelivery(
        SystemId(key, value, "select 1 from delivery where DEV_ID = ? and agg_serie_id = ?", {series}));
  } else if (key == "insp_side") {
    editor.ChangeInspectionSide(Side(key, value, sLeft, "left", sRight, "right"));
  } else if (key == "sa_placement") {
    const TSide side = Side(key, value, sTop, "top", sBottom, "bottom");
    if (!editor.SupplyPlacementEnabled() && side != a.SAPlacement())
      throw EError(Tr("Tilluftens placering kan bara väljas för sidoanslutna aggregat."));
    editor.ChangeSupplyPlacement(side);
  } else if (key == "heater") {
    const int heater = SystemId(key, value, "select 1 from HEATER_TYPE where HEATER_TYPE_ID = ?");
    if (!editor.HeaterTypeOffered(heater)) throw EError(Format(Tr("%s finns inte: %s"), {key, value}));
    editor.ChangeHeater(heater);
  } else if (key == "cooler") {
    editor.ChangeCooler(SystemId(key, value, "select 1 from COOLER_TYPE where COOLER_TYPE_ID = ?"));
  } else if (key == "vvx") {
    editor.ChangeVVX(
        SystemId(key, value, "select 1 from VVX_TYPE where VVX_TYPE_ID = ? and agg_serie_id = ?", {series}));
  } else if (key == "styr") {
    editor.ChangeStyr(SystemId(key, value, "select 1 from styr_type where styr_type_id = ?"));
  } else if (key == "fklass_sa") {
    editor.ChangeSupplyFilter(SystemId(key, value, "select 1 from FKLASS where FKLASS_ID = ?"));
  } else if (key == "fklass_ea") {
    editor.ChangeExtractFilter(SystemId(key, value, "select 1 from FKLASS where FKLASS_ID = ?"));
  } else if (key.startsWith("acc.")) {
    bool ok = false;
    const int accId = key.mid(4).toInt(&ok);
    const int count = Integer(key, value);
    TRefAccTable &ref = a.RefAccessories();
    if (!ok || !ref.LocateRow(series, accId) || !a.AccData().HasItem(QString("ACC_ID_%1").arg(accId)))
      throw EError(Format(Tr("Okänd nyckel: %s"), {key}));
    // Only what the accessory frames offer can be chosen; the rules keep the rest at 0.
    const std::vector<int> framed = FramedAccessoryIds(series);
    if (std::find(framed.begin(), framed.end(), accId) == framed.end())
      throw EError(Format(Tr("Tillbehöret %s kan inte väljas för detta aggregat."), {QString::number(accId)}));
    const int maxCount = ref.DataFields()["MAX_COUNT"].AsInteger();
    CheckNumberInput(key, count, {0, double(std::max(1, maxCount)), true});
    if (count != 0 && (!a.IsAccVisible(accId) || !a.IsAccEnabled(accId)))
      throw EError(Format(Tr("Tillbehöret %s kan inte väljas för detta aggregat."), {QString::number(accId)}));
    if (IsDamperAccessory(accId)) {
      editor.ChangeDamper(accId, count);
    } else {
      a.SetAcc(accId, count);
      a.SetNeedsRecalc(true);
    }
  } else if (key.startsWith("dim.")) {
    SetField(&a.TechData(), key, key.mid(4), value);
    a.SetNeedsRecalc(true);
  } else if (key.startsWith("heater.")) {
    TAggregatePart *heater = a.FindPart(ptHeater);
    SetField(heater ? heater->TechData() : nullptr, key, key.mid(7), value);
    a.SetNeedsRecalc(true);
  } else if (key.startsWith("fan_sa.") || key.startsWith("fan_ea.")) {
    TAggregatePart *fan = a.FindPart(ptFan, key.startsWith("fan_sa.") ? AsIn : AsOut);
    SetField(fan ? fan->TechData() : nullptr, key, key.mid(7), value);
    a.SetNeedsRecalc(true);
  } else if (key == "discount") {
    a.SetPriceDiscountPercent(ParseNumberInput(key, value, InputRanges::DiscountPercent));
  } else if (key == "shipping") {
    a.SetShippingCost(ParseNumberInput(key, value, InputRanges::ShippingCost));
  } else if (key == "loadmetre") {
    a.SetCostPerLoadMeter(ParseNumberInput(key, value, InputRanges::CostPerLoadMeter));
  } else if (key.startsWith("free.")) {
    bool ok = false;
    const int n = key.mid(5).toInt(&ok);
    const QStringList parts = value.split(';');
    if (!ok || n < 1 || n > 1000 || parts.size() != 3) throw EError(KeyError(key, value));
    std::vector<TFreeRow> &rows = a.FreeRows();
    if (int(rows.size()) < n) rows.resize(n);
    // As the free-row frame reads its fields: trimmed; not a whole number gives 0.
    rows[n - 1] = {parts[0].trimmed(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt()};
  } else if (key.startsWith("energy.") || key.startsWith("lcc.")) {
    EnergyCommands::SetInput(a, key, value);
  } else {
    throw EError(Format(Tr("Okänd nyckel: %s"), {key}));
  }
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

void Calc(int aggId, int seriesId, const QString &project, const QString &name, bool asJson, bool debug, int fanSa,
          int fanEa, QTextStream &out, QTextStream &err) {
  TAggregateEditor editor(aggId, seriesId, project, name);
  TAggregate &a = editor.Aggregate();
  TConsoleFeedback feedback(err, debug, fanSa, fanEa);
  feedback.SetStatus(Tr("Utför beräkningar..."));
  TCalc(a, feedback).CalculateSupplyAndExtractAir();
  TEcodesignUtils ecodesign(a);
  ecodesign.CalcEcodesign();
  a.SetNeedsRecalc(false);
  editor.Save();

  json sections = json::array();
  for (const auto &p : a.Parts()) {
    if (!p->CalcData() || p->CalcTable().isEmpty()) continue;
    sections.push_back({{"id", p->Agg_Part_Id},
                        {"name", Tr(p->Agg_Part_Name).toStdString()},
                        {"airstream", AirStreamCode(p->AirStream).toStdString()},
                        {"position_code", AirStreamExtCode(p->GetAirStreamExt()).toStdString()},
                        {"results", Results(p->CalcData())}});
  }
  const json all = {{"name", name.toStdString()},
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

void InitializeNew(int aggId, int seriesId, const QString &project, const QString &name) {
  TAggregateEditor editor(aggId, seriesId, project, name);
  editor.Save();
}

void Set(int aggId, int seriesId, const QString &project, const QString &name, const QStringList &assignments) {
  TAggregateEditor editor(aggId, seriesId, project, name);
  bool sizePending = false;
  for (const QString &assignment : assignments) {
    const qsizetype eq = assignment.indexOf('=');
    if (eq <= 0) throw EError(Format(Tr("Okänd nyckel: %s"), {assignment}));
    Apply(editor, assignment.left(eq), assignment.mid(eq + 1), sizePending);
  }
  if (sizePending) CheckFlow(editor.SelectSizeForFlows());
  editor.Aggregate().GenerateAggregate();
  editor.Save();
}

void Show(int aggId, int seriesId, const QString &project, const QString &name, bool asJson, QTextStream &out) {
  TAggregateEditor editor(aggId, seriesId, project, name);
  TAggregate &a = editor.Aggregate();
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
    json all = {{"name", name.toStdString()}, {"choices", choices},   {"accessories", accessories},
                {"sections", sections},       {"supply", path(AsIn)}, {"extract", path(AsOut)},
                {"dimensions", dims},         {"free_rows", freeRows}};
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
