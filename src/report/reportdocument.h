#pragma once
// The reports as one document: each report's layout file (Resources/Reports/<name>.json)
// filled from the temporary tables and the run's parameters into a flow of headings, table
// rows, pictures and paragraphs. The PDF/printer painter, the RTF writer and the text writer
// lay out the same flow, each in its own units.
#include "report/reportdata.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

class TConnection;

struct TCellStyle {
  bool Bold = false;
  bool Italic = false;
  bool LineAbove = false;
  bool LineBelow = false;  // closes a group of rows
  bool Span = false;       // the first cell runs across every column
  double SizeFactor = 1.0; // of the body font
  QColor Background;       // invalid: none
};

struct TDocColumn {
  double Width = 1; // share of the printable width
  bool AlignRight = false;
};

struct TDocTable {
  std::vector<TDocColumn> Columns;
  QStringList Header; // empty: no header row
};

struct TDocItem {
  enum TKind { Heading1, Heading2, Row, Spacer, Picture, Paragraph, PageBreak };
  TKind Kind = Row;
  QString Text;   // headings, paragraphs, picture captions
  int Table = -1; // Row: index into TDocReport::Tables
  QStringList Cells;
  TCellStyle Style;
  QString File;            // Picture: SVG (drawn as vectors) or a raster image
  double WidthShare = 1.0; // Picture: of the printable width
  double MaxHeightMm = 0;  // Picture: 0 for no limit but the page
  QSizeF NaturalMm;        // Picture: printed at this size when it fits (a drawing to scale)
  double SpaceMm = 0;      // Spacer
  unsigned Formats = ~0u;  // the TDocFormat flags of the outputs that print it
};

// The outputs an item may be limited to: the text file has no pictures, so it can print their
// content in figures instead.
enum TDocFormat : unsigned { dfPaged = 1, dfRtf = 2, dfText = 4 };

struct TDocReport {
  QString Name;  // repTechnical ...
  QString Title; // as the contents and the bookmarks name it (the report's printed name)
  QString Unit;  // the unit whose report it is, printed in the header; empty for a cover
  bool Landscape = false;
  TReportParams Params;
  QString HeaderLeft, HeaderRight, FooterLeft, FooterCenter,
      FooterRight;      // filled, page fields left as {#page} {#pages}
  QString HeaderSub;    // a smaller line under the left text (the company's address)
  QString HeaderLogo;   // an SVG or PNG at the header's left; empty for none
  std::vector<TDocTable> Tables;
  std::vector<TDocItem> Items;
};

struct TReportDocument {
  std::vector<TDocReport> Reports;
  // A dossier: the first report is its cover; paged outputs put the contents after it and
  // number the pages through the whole document.
  bool Dossier = false;
};

// Reads one report's layout and fills it. The layout folder is Resources/Reports unless
// given. Raises EError for a missing or unreadable layout, a layout without its first page,
// a table the temporary database does not have, or a parameter the run does not set.
TDocReport BuildReport(const QString &reportName, const TReportParams &params, TConnection &temp,
                       const QString &layoutFolder = QString());

// The document as one output prints it: the items limited to other outputs left out.
TReportDocument ForFormat(const TReportDocument &doc, TDocFormat format);

// "{Name}" fields of a template filled from the parameters; {#page} and {#pages} stay.
QString FillTemplate(const QString &text, const TReportParams &params);
