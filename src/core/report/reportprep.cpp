#include "report/reportprep.h"

#include "calc/calc.h"
#include "calc/ecodesign.h"
#include "calc/energy.h"
#include "calc/lcc.h"
#include "data/datamodule.h"
#include "data/defaultvalues.h"
#include "drawing/aggregatedrawing.h"
#include "export/svgdrawing.h"
#include "model/aggregate.h"
#include "pricing/matspec.h"
#include "pricing/pricelist.h"
#include "project/projects.h"
#include "report/techreport.h"
#include "report/unitsummary.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/feedback.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QDir>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <memory>

namespace {

bool FanHasDutyPoint(const TAggregatePart *fan) {
  if (!fan) return true;
  const TDataList *calc = fan->CalcData();
  return calc && calc->CurrentRow() && calc->AsFloatDef("PTOT", 0) > 0 && calc->AsFloatDef("Q", 0) > 0;
}

} // namespace

bool FansHaveDutyPoints(TAggregate &aggregate) {
  if (!aggregate.FindPart(ptFan)) return true;
  return FanHasDutyPoint(aggregate.FindPart(ptFan, AsIn)) && FanHasDutyPoint(aggregate.FindPart(ptFan, AsOut));
}

bool NeedsCalculation(TAggregate &aggregate) { return aggregate.NeedsRecalc() || !FansHaveDutyPoints(aggregate); }

void CalculateForReports(TAggregate &aggregate, IFeedback &feedback) {
  feedback.SetStatus(Tr("Utför beräkningar..."));
  TCalc(aggregate, feedback).CalculateSupplyAndExtractAir();
  TEcodesignUtils(aggregate).CalcEcodesign();
  aggregate.SetNeedsRecalc(false);
}

void CheckReportFeatures(const TReportTypes &types) {
  for (TReportType type : types)
    if (!ReportFeatureEnabled(type))
      throw EError(Format(Tr("Rapporten %s är inte tillgänglig: funktionen är avstängd."), {ReportTitle(type)}));
}

namespace {

// Energy key, LCC key: the same quantity in both lists.
const std::pair<const char *, const char *> SharedEvaluationInputs[] = {
    {"EPRIS", "PEE"}, {"TPRIS", "PEV"}, {"MTEMP", "TM"}, {"DTID", "TD"}};

bool EnergyEdited(TAggregate &aggregate) {
  TDataList &e = aggregate.EnergyData();
  return e.Count() > 0 && e.HasItem("DTYP") && !e["DTYP"].AsString().trimmed().isEmpty();
}

bool LccEdited(TAggregate &aggregate) {
  TDataList &l = aggregate.LccData();
  return l.Count() > 0 && l.HasItem("DRIFT") && !l["DRIFT"].AsString().trimmed().isEmpty();
}

// The shared inputs of list `from` (rtEnergy or rtLcc) copied to the other list.
void CopySharedInputs(TAggregate &aggregate, TReportType from) {
  TDataList &e = aggregate.EnergyData();
  TDataList &l = aggregate.LccData();
  for (const auto &[energyKey, lccKey] : SharedEvaluationInputs) {
    if (!e.HasItem(energyKey) || !l.HasItem(lccKey)) continue;
    if (from == rtEnergy)
      l[lccKey].SetValue(e[energyKey].Value());
    else
      e[energyKey].SetValue(l[lccKey].Value());
  }
}

// Each chosen list through its panel's model: a list never edited gets the starting values its
// tab would show; the LCC's values derived from the unit follow its results.
void FillStartingLists(TAggregate &aggregate, const TReportTypes &types) {
  if (types.count(rtLcc)) {
    if (aggregate.LccData().Count() == 0) throw EError(Tr("Saknar data för beräkning av LCC."));
    // Every time: the efficiencies, pressures and flows follow the results whatever inputs were
    // set before the unit was calculated.
    TLccUtils lcc(aggregate);
    TLccPanel panel;
    lcc.LccDataToGui(panel);
    lcc.GuiToLccData(panel);
  }
  TDataList &e = aggregate.EnergyData();
  if (types.count(rtEnergy) && e.Count() > 0 && e.HasItem("DTYP") && !EnergyEdited(aggregate)) {
    TEnergyUtils energy(&aggregate);
    TEnergyPanel panel;
    energy.EnergyDataToGui(panel);
    energy.GuiToEnergyData(panel);
  }
}

} // namespace

void ShareEvaluationInputs(TAggregate &aggregate, TReportType changed) {
  if (aggregate.EnergyData().Count() == 0 || aggregate.LccData().Count() == 0) return;
  FillStartingLists(aggregate, {changed == rtEnergy ? rtLcc : rtEnergy});
  CopySharedInputs(aggregate, changed);
}

void FillStartingValues(TDefaultValues &defaults) {
  const auto fill = [](TDataList &list, const char *key, const QVariant &value) {
    if (list.Count() > 0 && list.HasItem(key) && (list[key].IsEmpty() || list[key].AsString().trimmed().isEmpty()))
      list[key].SetValue(value);
  };
  if (defaults.HasEnergy) {
    TEnergyPanel panel;
    TEnergyUtils(nullptr).EnergyDataToGui(panel); // the starting values
    fill(defaults.EnergyData, "DTYP", panel.DtypIndex == 0 ? "H" : "D");
    fill(defaults.EnergyData, "DTID", panel.DTID);
    fill(defaults.EnergyData, "MTEMP", panel.MTEMP);
    fill(defaults.EnergyData, "EPRIS", panel.EPRIS);
    fill(defaults.EnergyData, "TPRIS", panel.TPRIS);
  }
  if (defaults.HasLcc) {
    // What the energy list says of the same things first, then the LCC's own starting values.
    if (defaults.HasEnergy)
      for (const auto &[energyKey, lccKey] : SharedEvaluationInputs)
        if (defaults.EnergyData.HasItem(energyKey)) fill(defaults.LccData, lccKey, defaults.EnergyData[energyKey].Value());
    for (auto it = LccPanelDefaults.begin(); it != LccPanelDefaults.end(); ++it)
      fill(defaults.LccData, it.key().toLatin1().constData(), it.value());
    fill(defaults.LccData, "DRIFT", "K");
    // The degree-hour table's extract temperature nearer the design extract air, as a new list takes it.
    const double extract = defaults.DimData.Count() > 0 ? defaults.DimData.AsFloatDef("VTGF", 20) : 20;
    fill(defaults.LccData, "TGUF", std::lround(extract) >= 21 ? 22 : 20);
  }
  for (TDataList *coil : {&defaults.LKData, &defaults.LVData}) fill(*coil, "FSKYDD", 0);
  fill(defaults.LKData, "K_TYP", 0);
}

void FillUneditedEvaluationInputs(TAggregate &aggregate, const TReportTypes &types) {
  // A list never edited starts from the other one's shared inputs, when that one was edited.
  const bool energyFirst = types.count(rtEnergy) && !EnergyEdited(aggregate);
  const bool lccFirst = types.count(rtLcc) && !LccEdited(aggregate);
  FillStartingLists(aggregate, types);
  // A new LCC list takes the energy list's values even when that is printed another time, so
  // that the two reports of one unit never disagree on price, climate and hours.
  if (lccFirst && aggregate.EnergyData().Count() > 0) {
    FillStartingLists(aggregate, {rtEnergy});
    CopySharedInputs(aggregate, rtEnergy);
  } else if (energyFirst && LccEdited(aggregate)) {
    CopySharedInputs(aggregate, rtLcc);
  }
}

namespace {

// The table drawing_conn (SORT, NAME, SIZE, POS_X, POS_Y): the duct connections of the
// drawing's second view in figures, for the output that has no picture.
void WriteConnectionTable(const TAggregateDrawing &drawing) {
  IDBQuery temp = dmData().GetTempQuery();
  TTempTransaction transaction(temp->Connection());
  QSqlQuery &q = temp->Query();
  if (temp->TableExists("drawing_conn")) Exec(q, "drop table drawing_conn");
  Exec(q, "create table drawing_conn (SORT INTEGER, NAME VARCHAR(40), SIZE VARCHAR(20), POS_X VARCHAR(10), "
          "POS_Y VARCHAR(10))");
  temp->Connection().ForgetSchema("drawing_conn");
  int sort = 0;
  for (const TAggregateDrawing::TConnectionPlace &c : drawing.Connections()) {
    const QString size = c.Round ? "Ø" + FormatNumber(c.Width, 0)
                                 : FormatNumber(c.Width, 0) + " × " + FormatNumber(c.Height, 0);
    Exec(q, "insert into drawing_conn (SORT, NAME, SIZE, POS_X, POS_Y) values (?, ?, ?, ?, ?)",
         {++sort, AirStreamExtCode(c.Air) + " " + AirStreamExtName(c.Air), size, FormatNumber(c.FromLeft, 0),
          FormatNumber(c.FromTop, 0)});
  }
  transaction.Commit();
}

void PrepareEach(TAggregate &aggregate, TReportData &data, const QString &folder, IFeedback &feedback) {
  const TReportTypes &types = data.RepTypes;
  // Shows the step and ends the work here when the person asked to stop.
  const auto step = [&](TReportType type) {
    if (!types.count(type)) return false;
    feedback.SetStatus(Format(Tr("Förbereder %s..."), {ReportTitle(type)}));
    ThrowIfCanceled(feedback);
    return true;
  };
  if (step(rtTechnichal)) {
    CreateTechData(aggregate);
    const TAirStateData states = CreateAirStateData(aggregate, folder);
    data.HxChartFile = states.ChartFile;
    data.AirStateNote = states.Note;
    data.FrostNote = states.FrostNote;
  }
  if (step(rtFanCurve)) {
    const TFanCurveData fans = CreateFanCurveData(aggregate, folder);
    data.FanCurveFileSA = fans.FileSA;
    data.FanCurveFileEA = fans.FileEA;
    data.FanSA = fans.FanSA;
    data.FanEA = fans.FanEA;
  }
  if (step(rtMattSkiss)) {
    // Drawn at the report scale, or the next usual scale down when the sketch would not fit
    // the landscape page beside the first page's texts; the page prints it at its own size,
    // so the scale in its title holds on paper.
    TAggregateDrawing drawing(aggregate);
    for (const int denominator : {20, 25, 30, 40, 50, 75, 100}) {
      if (!drawing.GetDrawing(1.0 / denominator)) throw EError(Tr("Aggregatet har ingen storlek och kan inte ritas."));
      const QSize hmm = drawing.PictureSize();
      if (hmm.width() <= DrawingPageWidthMm * 100 && hmm.height() <= DrawingPageHeightMm * 100) break;
    }
    QString dir = folder.isEmpty() ? GetTempFolder() : folder;
    if (!dir.endsWith('/')) dir += '/';
    data.DrawFile = dir + "AggDrawing.svg";
    SaveDrawingSvg(drawing.Picture(), drawing.DrawingScale(), data.DrawFile);
    data.TotWeight = QString::number(aggregate.GetWeight());
    for (const auto &p : aggregate.Parts()) {
      if (p->Internal_Id == -1 || p->PART_IS_INKL) continue;
      if (p->Weight > 0) {
        data.SectionNames << Tr(p->Agg_Part_Name);
        data.SectionWeights.push_back(p->Weight);
      }
      if (p->HasCasing && !p->IsChanPart) ++data.TransportParts;
    }
    // The room the sheet's note asks for: the unit's width, and at least 1 200 mm where the
    // control equipment is built in.
    data.ServiceClearance = std::max(aggregate.GetDepth(), aggregate.HasStyr() ? 1200 : 0);
    data.InspectionLeft = aggregate.InspSide() == sLeft;
    data.UnitWidth = aggregate.GetWidth(false, false);
    data.UnitDepth = aggregate.GetDepth();
    data.UnitHeight = aggregate.GetHeight();
    WriteConnectionTable(drawing);
    data.ConnectionsFromAbove = drawing.ConnectionsFromAbove();
  }
  if (step(rtEkodesign)) {
    IDBQuery temp = dmData().GetTempQuery();
    TTempTransaction transaction(temp->Connection());
    TEcodesignUtils(aggregate).PrepareEcodesignReport();
    transaction.Commit();
  }
  if (step(rtMaterial) || step(rtKalkyl)) {
    TMatSpecData matSpec;
    matSpec.CreateMatSpecData(aggregate, types.count(rtKalkyl) && Config().PriceMode());
    data.SumGross = matSpec.FSumPrice;
    data.SumComplete = matSpec.FSumPriceComplete;
    data.ShippingCost = matSpec.FTotShipCost;
    data.SumTotal = matSpec.FTotSumPrice;
    if (types.count(rtKalkyl)) {
      data.PriceListDate = PriceListValidUntil().trimmed();
      data.PriceListExpired = !IsPriceListValid();
    }
  }
  if (step(rtLcc)) {
    // An LCC without a quote price of its own takes the cost calculation's total (with prices
    // switched on) for this document only, and says so on the page.
    TDataList &lccData = aggregate.LccData();
    const bool quoteFromKalkyl = Config().PriceMode() && lccData.CurrentRow() && lccData.HasItem("SA") &&
                                 lccData["SA"].AsFloat() == 0;
    if (quoteFromKalkyl) {
      double total = data.SumTotal;
      if (!types.count(rtKalkyl)) {
        TMatSpecData quote;
        quote.CreateMatSpecData(aggregate, true);
        total = quote.FTotSumPrice;
        if (types.count(rtMaterial)) TMatSpecData().CreateMatSpecData(aggregate, false); // the list printed
      }
      lccData["SA"].SetAsFloat(total);
      data.LccQuoteNote = Format(Tr("Anbudspriset är kalkylens summa totalt, %s kr."), {FormatNumber(total, 0)});
    }
    TLccUtils lcc(aggregate);
    try {
      lcc.CalcLcc();
      lcc.PrepareLccReport(folder);
    } catch (...) {
      if (quoteFromKalkyl) lccData["SA"].SetAsFloat(0);
      throw;
    }
    if (quoteFromKalkyl) lccData["SA"].SetAsFloat(0);
    data.LccFile = lcc.ChartFileName;
  }
  if (step(rtEnergy)) {
    TEnergyUtils energy(&aggregate);
    const std::unique_ptr<TDataList> results = energy.CalcEnergy();
    energy.PrepareEnergyReport(*results, folder);
    data.EnergyFile = energy.ChartFileName;
  }
}

QString CalcValue(TAggregate &a, const char *name) {
  const TDataField *f = a.CalcData().CurrentRow() ? a.CalcData().DataFields().FindFieldByName(name) : nullptr;
  return f && !f->IsEmpty() && !f->Value().isNull() ? f->FormatOutput() : QString("-");
}

// The unit's line on the cover, from its stored results; the net price is the cost
// calculation's total, made here when the run prints no cost calculation.
TCoverUnit CoverLine(TAggregate &a, const TReportData &data) {
  TCoverUnit line;
  line.Name = data.AggName;
  line.Size = a.Size();
  const QString unit = " " + FlowUnitText();
  line.FlowSa = FormatFlow(a.FlowSa()) + unit;
  line.FlowEa = a.IsSupplyOnly() ? QString("-") : FormatFlow(a.FlowEa()) + unit;
  line.Sfpv = CalcValue(a, "SFPV");
  line.Verdict = TEcodesignUtils(a).Complies() ? Tr("Uppfyller 2018") : Tr("Uppfyller INTE 2018");
  line.Priced = Config().PriceMode();
  if (line.Priced) {
    if (data.RepTypes.count(rtKalkyl)) {
      line.NetPrice = data.SumTotal;
      line.PriceComplete = data.SumComplete;
    } else {
      TMatSpecData quote;
      quote.CreateMatSpecData(a, true);
      line.NetPrice = quote.FTotSumPrice;
      line.PriceComplete = quote.FSumPriceComplete;
      // The material list printed is the one without prices.
      if (data.RepTypes.count(rtMaterial)) TMatSpecData().CreateMatSpecData(a, false);
    }
  }
  return line;
}

} // namespace

void WriteCoverTable(const std::vector<TCoverUnit> &units) {
  IDBQuery temp = dmData().GetTempQuery();
  QSqlQuery &q = temp->Query();
  if (temp->TableExists("project_rep_data")) Exec(q, "drop table project_rep_data");
  Exec(q, "create table project_rep_data (RepId integer primary key autoincrement, AggName varchar(60), "
          "AggSize varchar(10), FlowSa varchar(20), FlowEa varchar(20), Sfpv varchar(20), Verdict varchar(60), "
          "NetPrice varchar(30))");
  temp->Connection().ForgetSchema("project_rep_data");
  TTempTransaction transaction(temp->Connection());
  for (const TCoverUnit &u : units)
    Exec(temp->Query(),
         "insert into project_rep_data (AggName, AggSize, FlowSa, FlowEa, Sfpv, Verdict, NetPrice) "
         "values (?, ?, ?, ?, ?, ?, ?)",
         {u.Name, u.Size, u.FlowSa, u.FlowEa, u.Sfpv, u.Verdict,
          u.Priced ? FormatNumber(u.NetPrice, 0) + " " + Tr("kr") + (u.PriceComplete ? QString() : " *") : QString()});
  transaction.Commit();
}

TReportData PrepareReports(TAggregate &aggregate, const TReportTypes &types, TOutputMethod method,
                           const QString &folder, IFeedback &feedback) {
  TReportData data;
  data.RepTypes = types;
  data.OutMeth = method;
  data.ProjName = aggregate.ProjectName;
  data.AggName = aggregate.AggregateName;
  data.AggSerie = aggregate.IsCompactSeries() ? "QVA" : QString();
  data.AggSize = aggregate.Size();
  data.ProjectUser = aggregate.GetProjectUser();
  data.Folder = folder.isEmpty() ? GetTempFolder() : folder;
  if (!data.Folder.endsWith('/')) data.Folder += '/';
  const Projects::TProjectInfo project = Projects::ReadProjectInfo();
  data.Customer = project.Customer;
  data.Reference = project.Reference;
  data.QuoteNumber = project.QuoteNumber;
  data.Revision = project.Revision;
  try {
    PrepareEach(aggregate, data, folder, feedback);
    data.Cover = CoverLine(aggregate, data);
    // A dossier opens each unit's part with its summary.
    if (types.size() >= 2) WriteUnitSummary(aggregate, data.Cover);
  } catch (...) {
    DeleteReportPictures(data);
    throw;
  }
  return data;
}

void DeleteReportPictures(const TReportData &data) {
  for (const QString &file :
       {data.DrawFile, data.FanCurveFileSA, data.FanCurveFileEA, data.LccFile, data.EnergyFile, data.HxChartFile,
        data.Folder.isEmpty() ? QString() : data.Folder + UnitPictureName})
    if (!file.isEmpty()) QFile::remove(file);
}
