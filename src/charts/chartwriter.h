#pragma once
// Draws the core's stacked bar charts with Qt Charts into SVG files. Needs a QApplication.
#include "calc/barchart.h"

// Writes one chart as an SVG file of the chart's size; raises EError when the file cannot be
// written.
void WriteStackedBarChartSvg(const TStackedBarChart &chart, const QString &fileName);
// Registers the writer with the core (energy and LCC reports).
void RegisterChartWriter();
