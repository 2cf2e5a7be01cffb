#pragma once
// The report document as plain text for a line printer at 16 characters per inch and 6 lines
// per inch on A4: fixed-width lines, tables in aligned columns, headers repeated after a page
// break, pages separated by form feeds. UTF-8. Pictures cannot be printed as text; a line
// says where they are.
#include "reportdocument.h"

#include <QString>

struct TTextPage {
  int Width; // characters
  int Lines; // lines per page, header and footer included
};
TTextPage TextPageOf(bool landscape);

QString ReportDocumentText(const TReportDocument &doc);
// Raises EError; writes beside the target and renames.
void WriteReportText(const TReportDocument &doc, const QString &path);
