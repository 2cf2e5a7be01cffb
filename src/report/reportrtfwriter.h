#pragma once
// The report document as RTF 1.x: one section per report (its own orientation, header and
// footer, page numbers counted per report), headings, tables with header rows that repeat
// on every page, pictures embedded as PNG. Checked with LibreOffice (soffice --headless
// --convert-to pdf) and by reading the text back.
#include "reportdocument.h"

#include <QByteArray>
#include <QString>

QByteArray ReportDocumentRtf(const TReportDocument &doc);
// Raises EError; writes beside the target and renames.
void WriteReportRtf(const TReportDocument &doc, const QString &path);
