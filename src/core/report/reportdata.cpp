/*
 * Turns a choice of reports into a checked set in print order, and a unit's figures into the named
 * texts the page layouts print. One static table ties each report type to its name, title and key;
 * the lookups, the parsing and the print order read it. A typed list goes through ChooseReports,
 * which parses it and applies the feature switches, and BuildReportList then puts the set in
 * order. For the texts, CommonReportParams fills a map that SetReportParams completes for one
 * report, while CoverReportParams starts from a common map of its own. Input that cannot be used
 * raises EError with a translated message.
 */
#include "report/reportdata.h"

#include "sys/config.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace {

struct TReportInfo {
  TReportType Type;
  const char *Name;
  const char *Title; // Swedish source text
  // Compared exactly, letter case included: "lcc" is found, "LCC" is not.
  const char *Key;
};

// In print order.
const TReportInfo Reports[] = {
    {rtMaterial, "repMaterialSpec", N_("Materialspecifikation"), "material"},
    {rtTechnichal, "repTechnical", N_("Tekniska Data"), "technical"},
    {rtFanCurve, "repFanCurve", N_("Fläktkurvor"), "fancurves"},
    {rtMattSkiss, "repMattSkiss", N_("Måttskiss"), "drawing"},
    {rtKalkyl, "repKalkyl", N_("Kalkyl"), "kalkyl"},
    {rtLcc, "repLcc", N_("Underlag för LCC"), "lcc"},
    {rtEnergy, "repEnergy", N_("Energiberäkning"), "energy"},
    {rtEkodesign, "repEkodesign", N_("Ekodesign"), "ecodesign"},
};

const TReportInfo &Info(TReportType type) {
  for (const TReportInfo &r : Reports)
    if (r.Type == type) return r;
  // A type without a row gets the material row, so a new TReportType value needs its own row or it
  // takes that report's name, title and key.
  return Reports[0];
}

} // namespace

QString ReportName(TReportType type) { return Info(type).Name; }
// The table holds the Swedish source text; translation happens at each call, not when the table is
// built.
QString ReportTitle(TReportType type) { return Tr(Info(type).Title); }
QString ReportKey(TReportType type) { return Info(type).Key; }

// Blanks around an item are dropped and a key given twice counts once, as the result is a set.
// "all" works only as the whole text: in "all,lcc" it is looked up as a key and refused.
TReportTypes ParseReportList(const QString &list) {
  TReportTypes types;
  const QString trimmed = list.trimmed();
  if (trimmed == "all") {
    for (const TReportInfo &r : Reports) types.insert(r.Type);
    return types;
  }
  for (const QString &item : trimmed.split(',', Qt::SkipEmptyParts)) {
    const QString key = item.trimmed();
    bool found = false;
    for (const TReportInfo &r : Reports)
      if (key == r.Key) {
        types.insert(r.Type);
        found = true;
      }
    if (!found) throw EError(Format(Tr("Okänd rapport: %s"), {key}));
  }
  // Reached when the text is empty or holds nothing but commas, since empty parts are skipped and
  // no key was looked up.
  if (types.empty()) throw EError(Tr("Ingen rapport vald."));
  return types;
}

// Only these three reports hang on a switch, so "all" can never end up as an empty set in
// ChooseReports.
bool ReportFeatureEnabled(TReportType type) {
  switch (type) {
  case rtKalkyl: return Config().PriceMode();
  case rtLcc: return Config().LccEnabled();
  case rtEnergy: return Config().EnergyEnabled();
  default: return true;
  }
}

TReportTypes ChooseReports(const QString &list, QString *leftOutNote) {
  TReportTypes types = ParseReportList(list);
  // Cleared after the parsing: a list refused there leaves the caller's text as it was, and every
  // normal return leaves either the note or an empty text.
  if (leftOutNote) leftOutNote->clear();
  // The text is tested again because the parsed set cannot tell "all" from a list that names every
  // key, and the two are treated differently: the first drops reports that are switched off, the
  // second is refused.
  if (list.trimmed() == "all") {
    QStringList off;
    for (const TReportInfo &r : Reports)
      if (!ReportFeatureEnabled(r.Type)) {
        types.erase(r.Type);
        off << Tr(r.Title);
      }
    if (leftOutNote && !off.isEmpty())
      *leftOutNote = Format(Tr("Inte med (funktionen är avstängd): %s."), {off.join(", ")});
    return types;
  }
  // The set runs in enum order, not in the order typed: with both features off, "energy,kalkyl" is
  // refused with the title of rtKalkyl.
  for (TReportType type : types)
    if (!ReportFeatureEnabled(type))
      throw EError(Format(Tr("Rapporten %s är inte tillgänglig: funktionen är avstängd."), {ReportTitle(type)}));
  return types;
}

void CheckOutputExtension(const QString &path, TOutputMethod method) {
  const QString wanted = OutputExtension(method);
  // The suffix is what follows the last dot, in any letter case: "a.b.PDF" passes for PDF. A name
  // without a dot has an empty suffix and is refused.
  if (QFileInfo(path).suffix().compare(wanted, Qt::CaseInsensitive) != 0)
    throw EError(Format(Tr("Filen %s får inte namnet %s: utskriften är %s."), {path, QFileInfo(path).fileName(),
                                                                               wanted.toUpper()}));
}

// Walks the table rather than the set, because the set sorts by enum value. For rtKalkyl and
// rtFanCurve the set gives the cost calculation first, the table the fan curves.
std::vector<TReportEntry> BuildReportList(const TReportTypes &types) {
  std::vector<TReportEntry> list;
  for (const TReportInfo &r : Reports)
    if (types.count(r.Type)) list.push_back({r.Name, r.Type});
  return list;
}

QString OutputExtension(TOutputMethod method) {
  switch (method) {
  case omRtf: return "rtf";
  case omTxt: return "txt";
  // Preview, print and mail count as PDF along with omPdf itself.
  default: return "pdf";
  }
}

// The extension is added after the name is made valid, so "P1" and "A1" give "P1_A1.pdf". The mail
// path is joined without a separator, so the temporary folder's text must end in one. The other
// methods get a bare name without a folder.
QString GetOutputFileName(const QString &projName, const QString &aggName, TOutputMethod method) {
  const QString base = MakeValidFileName(projName + "_" + aggName) + "." + OutputExtension(method);
  return method == omMail ? GetTempFolder() + base : base;
}

TReportParams CommonReportParams(const TReportData &data, const QString &appVersion) {
  TReportParams p;
  // The company of the settings heads every page; a logo that is not there is left out.
  const TCompanyIdentity company = ReadCompanyIdentity();
  p["Company"] = company.Name;
  p["CompanyContact"] = company.ContactLine();
  p["CompanyLogo"] = QFileInfo(company.Logo).isFile() ? company.Logo : QString();
  p["ProjectName"] = data.ProjName;
  p["AggregateSerie"] = data.AggSerie;
  p["AggregateName"] = data.AggName;
  p["AggregateSize"] = data.AggSize;
  p["Project"] = Tr("Projekt");
  p["Serie"] = Tr("Aggregatserie");
  p["Aggregate"] = Tr("Aggregatnamn");
  p["Size"] = Tr("Aggregatstorlek");
  p["Page"] = Tr("Sida");
  p["Of"] = Tr("av");
  // Read once, so that the date and the time printed belong to the same moment.
  const QDateTime now = QDateTime::currentDateTime();
  // The engineer after the date; a project without a user prints the date alone.
  const QString user = data.ProjectUser.trimmed();
  p["PrintDate"] = FormatShortDate(now) + " " + now.time().toString("HH:mm") + (user.isEmpty() ? QString() : " / " + user);
  p["Version"] = Tr("Version") + " " + appVersion;
  // The technical data sheet.
  p["Unit"] = Tr("Enhet");
  p["SupplyAir"] = Tr("Tilluft");
  p["ExtractAir"] = Tr("Frånluft");
  p["AHU"] = Tr("Aggregat");
  p["SoundDataT"] = Tr("Ljuddata tilluft");
  p["SoundDataF"] = Tr("Ljuddata frånluft");
  // The air states after the technical data.
  p["AirStatesHeading"] = Tr("Lufttillstånd");
  p["HxChartFile"] = data.HxChartFile;
  p["HxChartCaption"] = Tr("h,x-diagram");
  p["AirStateNote"] = data.AirStateNote;
  p["FrostNote"] = data.FrostNote;
  p["PointTitle"] = Tr("Punkt");
  // Fan curves.
  p["FanSA"] = data.FanSA;
  p["FanEA"] = data.FanEA;
  p["FanCurveFileSA"] = data.FanCurveFileSA;
  p["FanCurveFileEA"] = data.FanCurveFileEA;
  p["FanCurveNote"] = Tr("Driftpunkten: luftflödet och fläktens statiska tryck psf, som är aggregatets hela "
                         "tryckfall (internt och externt).");
  // Dimension drawing.
  p["TotalWeight"] = Tr("Totalvikt");
  p["DrawingFile"] = data.DrawFile;
  // The weight arrives as text; one that is empty or not a number converts to 0.
  p["WeightTot"] = FormatNumber(data.TotWeight.toDouble(), 0) + " " + Tr("kg");
  // The main measures in figures too: the text format has no picture.
  p["WidthTitle"] = Tr("Längd"); // along the air path: the sections side by side
  p["DepthTitle"] = Tr("Djup");
  p["HeightTitle"] = Tr("Höjd");
  // A measure of 0 or less counts as unknown and prints as empty text instead of "0 mm".
  const auto mm = [](int v) { return v > 0 ? FormatNumber(v, 0) + " mm" : QString(); };
  p["UnitWidth"] = mm(data.UnitWidth);
  p["UnitDepth"] = mm(data.UnitDepth);
  p["UnitHeight"] = mm(data.UnitHeight);
  // The sections' weights (the first ten; one section weighs the total), the transport split
  // and the service clearance.
  for (int i = 1; i <= 10; ++i) {
    // All ten pairs are set on every run, the unused ones to empty text. Three sections fill 1 to
    // 3 and leave 4 to 10 empty; a single section fills none.
    const bool has = data.SectionNames.size() > 1 && i <= data.SectionNames.size();
    p[QString("Weight%1").arg(i)] = has ? Format(Tr("Vikt, %s"), {data.SectionNames[i - 1]}) : QString();
    // Indexed without a check, so SectionWeights must hold one weight for each name.
    p[QString("WeightValue%1").arg(i)] =
        has ? FormatNumber(data.SectionWeights[size_t(i - 1)], 0) + " " + Tr("kg") : QString();
  }
  // Three parts give the sentence with the number, one part its own sentence, and 0 no sentence at
  // all.
  const QString transport =
      data.TransportParts > 1
          ? Format(Tr("Levereras i %s delar, en per sektion enligt vikterna ovan."), {QString::number(data.TransportParts)})
          : (data.TransportParts == 1 ? Tr("Levereras i en del.") : QString());
  const QString clearance =
      data.ServiceClearance > 0
          ? Format(Tr("Serviceutrymme: %s mm fritt framför inspektionssidan (%s sida i tilluftens riktning)."),
                   {FormatNumber(data.ServiceClearance, 0), data.InspectionLeft ? Tr("vänster") : Tr("höger")})
          : QString();
  // The connections in figures (the text format's drawing).
  p["ConnHeading"] = data.ConnectionsFromAbove ? Tr("Anslutningar, vy ovanifrån") : Tr("Anslutningar, gavelvy");
  p["ConnTitle"] = Tr("Anslutning");
  p["ConnSizeTitle"] = Tr("Storlek, mm");
  p["ConnLeftTitle"] = Tr("Från vänster, mm");
  p["ConnTopTitle"] = Tr("Från överkant, mm");
  p["ConnNote"] = Tr("Mått från vyns vänstra och övre kant till anslutningens kant; för runda anslutningar till "
                     "centrum.");
  // The optional sentences bring their own leading blank, so a missing one leaves no gap. The
  // transport sentence speaks of the weights "ovan", so a layout has to print this note below
  // them.
  p["DrawNote"] = Tr("OBS, beakta erforderligt utrymme för inspektion och röranslutning.") + " " +
                  Tr("Erf. inspektionsutrymme = aggregatbredd. Min. 1200 mm vid inbyggd styrning.") +
                  (clearance.isEmpty() ? QString() : " " + clearance) + (transport.isEmpty() ? QString() : " " + transport);
  // Material specification and cost calculation.
  p["Article"] = Tr("Benämning");
  p["ProdCode"] = Tr("Produktkod");
  p["Quant"] = Tr("Antal");
  p["Price"] = Tr("Pris");
  p["UnitPrice"] = Tr("À-pris");
  // Captions only. The figures beside them have keys of their own, such as SumGrossPrice, and come
  // from SetReportParams.
  p["SumGross"] = Tr("Summa brutto");
  p["Discount"] = Tr("Rabatt");
  p["Shipping"] = Tr("Fraktkostnad");
  p["ChartFileLcc"] = data.LccFile;
  p["LccQuoteNote"] = data.LccQuoteNote;
  p["ChartFileEnergy"] = data.EnergyFile;
  p["EcodesignHeading"] = Tr("Ekodesign enligt Kommissionens Förordning nr 1253/2014");
  p["EcodesignInfoHeading"] = Tr("Information enligt förordning (EU) nr 1253/2014, bilaga V");
  return p;
}

// Changes the map in place: the title is replaced at each call, but the price texts are set only
// for rtKalkyl and stay in a map that is used again. The sums are printed as they arrive; the
// discount is shown, not applied here.
void SetReportParams(TReportParams &p, TReportType type, const TReportData &data, double discountPercent) {
  p["ReportName"] = ReportTitle(type);
  if (type == rtKalkyl) {
    p["SumGrossPrice"] = FormatNumber(data.SumGross, 0);
    p["DiscountPercent"] = FormatNumber(discountPercent, 0);
    p["ShippingCost"] = FormatNumber(data.ShippingCost, 0);
    // The asterisk after an incomplete total points to IncompleteNote, which starts with the same
    // sign; both depend on SumComplete and must change together.
    p["SumTot"] = Tr("Summa totalt") + (data.SumComplete ? QString() : " " + Tr("(ej komplett)") + " *");
    p["SumTotPrice"] = FormatNumber(data.SumTotal, 0);
    p["PriceListNote"] = PriceListValidityText(data);
    p["IncompleteNote"] = data.SumComplete ? QString() : "* " + Tr("Rader utan pris (?) ingår inte i summan.");
  }
}

TReportParams CoverReportParams(const TReportData &data, const std::vector<TCoverUnit> &units, bool wholeProject,
                                const QString &appVersion) {
  TReportParams p = CommonReportParams(data, appVersion);
  p["ReportName"] = wholeProject ? Tr("Projektdokumentation") : Tr("Aggregatdokumentation");
  p["Customer"] = Tr("Kund");
  p["CustomerName"] = data.Customer;
  p["Reference"] = Tr("Referens");
  p["ReferenceName"] = data.Reference;
  p["QuoteNumber"] = Tr("Offertnummer");
  // Number "1001" with revision "B" gives "1001, revision B", and without a revision "1001".
  // RevisionText is filled only when the number is empty, so the revision is never printed twice.
  p["QuoteNumberText"] = data.QuoteNumber.isEmpty() || data.Revision.isEmpty()
                             ? data.QuoteNumber
                             : Format(Tr("%s, revision %s"), {data.QuoteNumber, data.Revision});
  // A revision without a number stands on its own line.
  p["Revision"] = Tr("Revision");
  p["RevisionText"] = data.QuoteNumber.isEmpty() ? data.Revision : QString();
  p["Date"] = Tr("Datum");
  p["DateText"] = FormatShortDate(QDateTime::currentDateTime());
  p["Engineer"] = Tr("Handläggare");
  p["EngineerName"] = data.ProjectUser.trimmed();
  p["Verdict"] = Tr("Ekodesign 2018");
  p["UnitsHeading"] = wholeProject ? Format(Tr("Aggregat: %s"), {QString::number(units.size())}) : QString();
  // One priced unit is enough to show the total, and one incomplete unit marks it. Units of 10000
  // (complete) and 5000 (incomplete) give 15000 with "(ej komplett)". With no units, or none
  // priced, the two titles and the sum are all empty.
  bool priced = false, complete = true;
  double total = 0;
  for (const TCoverUnit &u : units) {
    priced = priced || u.Priced;
    complete = complete && u.PriceComplete;
    total += u.NetPrice;
  }
  p["NetPriceTitle"] = priced ? Tr("Nettopris") : QString();
  p["TotalTitle"] = priced ? Tr("Summa nettopris") + (complete ? QString() : " " + Tr("(ej komplett)")) : QString();
  p["TotalPrice"] = priced ? FormatNumber(total, 0) + " " + Tr("kr") : QString();
  return p;
}

// The flag alone picks the wording; the date is not compared here but printed as it stands in the
// list, or as "datum saknas" when empty.
QString PriceListValidityText(const TReportData &data) {
  const QString date = data.PriceListDate.isEmpty() ? Tr("datum saknas") : data.PriceListDate;
  return Format(data.PriceListExpired ? Tr("OBS! Prislistan gällde t.o.m. %s.") : Tr("Prislistan gäller t.o.m. %s."),
                {date});
}
