#pragma once
// The report document painted page by page onto any paged device: QPdfWriter for PDF
// (vector text with embedded fonts, SVG pictures as vectors) and QPrinter for the printer.
// A4, page header and footer on every page, "Sida n av m" counted per report (through the
// whole document for a dossier, whose contents follow the cover), long tables continued on
// the next page under their repeated header. A PDF of several reports has bookmarks. Checked with pdftotext, pdffonts,
// pdfimages and pdftoppm (poppler).
#include "reportdocument.h"
#include "reportspool.h"

#include "sys/feedback.h"

#include <QString>

class QPagedPaintDevice;

// A report as painted: its title and unit, its first page in the document (from 1) and its pages.
struct TPaintedReport {
  QString Title, Unit;
  int FirstPage = 1, Pages = 0;
};

// Pages of each report, in document order, as the painter laid them out (a dossier's contents
// count as a report after the cover); `painted` gets each report's place when given.
// A stop asked for through `feedback` ends the painting between reports with ECanceled.
std::vector<int> PaintReportDocument(const TReportDocument &doc, QPagedPaintDevice &device,
                                     std::vector<TPaintedReport> *painted = nullptr,
                                     const IFeedback *feedback = nullptr);
// The same for reports taken one at a time (a spooled project document).
std::vector<int> PaintReportDocument(const IReportSource &source, QPagedPaintDevice &device,
                                     std::vector<TPaintedReport> *painted = nullptr,
                                     const IFeedback *feedback = nullptr);

// Writes the document as a PDF: to a temporary file beside `path`, renamed when complete,
// so a failed run never leaves a half-written file under the chosen name. Raises EError.
void WriteReportPdf(const TReportDocument &doc, const QString &path, const QString &title = QString(),
                    const IFeedback *feedback = nullptr);
void WriteReportPdf(const IReportSource &source, const QString &path, const QString &title = QString(),
                    const IFeedback *feedback = nullptr);
