#pragma once
// What a report run needs besides the temporary tables: the chosen reports in print order,
// the destination, the texts of the first page and the picture files; and the named text
// parameters the layouts print.
#include <QMap>
#include <QString>
#include <QStringList>
#include <set>
#include <vector>

class TAggregate;

enum TReportType { rtMaterial, rtKalkyl, rtTechnichal, rtMattSkiss, rtLcc, rtEnergy, rtEkodesign, rtFanCurve };
enum TOutputMethod { omPreview = 0, omPrint = 1, omPdf = 2, omRtf = 3, omTxt = 4, omMail = 5 };
using TReportTypes = std::set<TReportType>;

// One unit's line on the cover of a dossier.
struct TCoverUnit {
  QString Name, Size, FlowSa, FlowEa, Sfpv, Verdict; // as printed
  bool Priced = false;      // the price feature is on: the net price below counts
  double NetPrice = 0;      // the cost calculation's total, kr
  bool PriceComplete = true; // every row of the calculation had a price
};

struct TReportData {
  TReportTypes RepTypes;
  TOutputMethod OutMeth = omPdf;
  QString ProjName;
  QString AggSerie; // "QVA" for the compact series, else empty
  QString AggName;
  QString AggSize;
  QString DrawFile;
  QString TotWeight; // kg, digits
  int UnitWidth = 0, UnitDepth = 0, UnitHeight = 0; // outer measures, mm
  bool ConnectionsFromAbove = false; // the table drawing_conn: plan view, else end view
  QStringList SectionNames;          // the sections that weigh something, in air-path order
  std::vector<int> SectionWeights;   // kg, one per name
  int TransportParts = 0;            // the pieces the unit ships in (sections with a casing of their own)
  int ServiceClearance = 0;          // mm free in front of the inspection side
  bool InspectionLeft = false;       // the inspection side, seen in the direction of the supply air
  QString LccFile;
  QString EnergyFile;
  QString FanCurveFileSA;
  QString FanCurveFileEA;
  QString HxChartFile;             // the air states' h-x chart
  QString AirStateNote, FrostNote; // its page's notes
  // Filled by the report data module before the run.
  QString FanSA, FanEA; // fan chart titles
  double SumGross = 0;  // cost calculation
  bool SumComplete = true;
  double ShippingCost = 0;
  double SumTotal = 0;
  QString PriceListDate;     // the price list's last valid day as it stands in the list
  bool PriceListExpired = false;
  QString LccQuoteNote; // where the LCC's quote price came from, when not its own
  QString ProjectUser;
  QString Customer, Reference, QuoteNumber, Revision; // the project's, for the cover
  TCoverUnit Cover;                                   // this unit's line on the cover
  QString Folder;                                     // where the run's pictures go, ending in '/'
};

struct TReportEntry {
  QString Name; // repTechnical ...
  TReportType Type;
};

// The report name ("repTechnical") and the title printed on it (translated).
QString ReportName(TReportType type);
QString ReportTitle(TReportType type);
// The short names solvo-cli takes: material, kalkyl, technical, drawing, lcc, energy,
// ecodesign, fancurves.
QString ReportKey(TReportType type);
// "all" or a comma list of keys; raises EError naming an unknown key.
TReportTypes ParseReportList(const QString &list);
// Whether the configuration's feature switches allow a report (prices, LCC, energy).
bool ReportFeatureEnabled(TReportType type);

// The reports a list asks for: "all" means every report whose feature is switched on, and
// `leftOutNote` then names the others once (empty when none is left out); a list naming a
// report whose feature is off is refused (EError naming it), as is an unknown key.
TReportTypes ChooseReports(const QString &list, QString *leftOutNote = nullptr);

// Refuses an output file whose extension is not the method's: a PDF is never named .rtf.
void CheckOutputExtension(const QString &path, TOutputMethod method);

// The chosen reports in print order.
std::vector<TReportEntry> BuildReportList(const TReportTypes &types);

// The proposed file name: ProjName_AggName with the method's extension, made a valid name;
// for mail a path in the temporary folder.
QString GetOutputFileName(const QString &projName, const QString &aggName, TOutputMethod method);
QString OutputExtension(TOutputMethod method); // "pdf", "rtf", "txt"

// Every parameter the layouts may name, for one report of the run (translated texts).
using TReportParams = QMap<QString, QString>;
TReportParams CommonReportParams(const TReportData &data, const QString &appVersion);
void SetReportParams(TReportParams &params, TReportType type, const TReportData &data, double discountPercent);
// The cover's parameters: the project's fields, the title, the total of the units' net prices.
TReportParams CoverReportParams(const TReportData &data, const std::vector<TCoverUnit> &units, bool wholeProject,
                                const QString &appVersion);
// "Prislistan gäller t.o.m. …" or, for a list whose date has passed, "Prislistan gällde t.o.m. …".
QString PriceListValidityText(const TReportData &data);
