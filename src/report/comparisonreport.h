#pragma once
// The comparison of variants as one page in the documents' style (header, footer, fonts), for
// the printer, the preview and PDF.
#include "reportdocument.h"

class TVariantComparison;

TReportDocument BuildComparisonDocument(const TVariantComparison &comparison, const QString &project,
                                        const QString &unit, const QString &layoutFolder = QString());
