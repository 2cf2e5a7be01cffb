#pragma once
// The report document painted page by page onto any paged device: QPdfWriter for PDF
// (vector text with embedded fonts, SVG pictures as vectors) and QPrinter for the printer.
// A4, page header and footer on every page, "Sida n av m" counted per report, long tables
// continued on the next page under their repeated header. Checked with pdftotext, pdffonts,
// pdfimages and pdftoppm (poppler).
#include "reportdocument.h"

#include <QString>

class QPagedPaintDevice;

// Pages of each report, in document order, as the painter laid them out.
std::vector<int> PaintReportDocument(const TReportDocument &doc, QPagedPaintDevice &device);

// Writes the document as a PDF: to a temporary file beside `path`, renamed when complete,
// so a failed run never leaves a half-written file under the chosen name. Raises EError.
void WriteReportPdf(const TReportDocument &doc, const QString &path, const QString &title = QString());
