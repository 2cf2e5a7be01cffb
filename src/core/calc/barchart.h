#pragma once
// The energy and LCC charts as data: one horizontal bar stacked to 100 %, one series per
// share. The core describes the chart; a front end registers the writer that draws it (the
// core links no GUI), and without one no chart file is written.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct TBarChartSeries {
  QString Name;    // shown in the legend, translated
  double Percent;  // share of the whole bar
  uint32_t Colour; // 0xRRGGBB
};

struct TStackedBarChart {
  int Width = 800, Height = 150; // pixels
  bool LegendOnTop = false;      // else at the bottom
  std::vector<TBarChartSeries> Series;
};

// The series colours in turn: red, green (0, 128, 0), yellow, blue, then again.
uint32_t ChartSeriesColour(int index);
// Value text of a share as the charts show it: "##0.0%" with the current decimal separator.
QString FormatChartPercent(double percent);

using TChartWriter = std::function<void(const TStackedBarChart &chart, const QString &fileName)>;
void SetChartWriter(TChartWriter writer);
bool HasChartWriter();
// Writes the chart with the registered writer; false when none is registered.
bool WriteChart(const TStackedBarChart &chart, const QString &fileName);
