#include "calc/barchart.h"
#include "sys/formats.h"

namespace {
TChartWriter &Writer() {
  static TChartWriter writer;
  return writer;
}
} // namespace

uint32_t ChartSeriesColour(int index) {
  static const uint32_t colours[4] = {0xFF0000, 0x008000, 0xFFFF00, 0x0000FF};
  return colours[((index % 4) + 4) % 4];
}

QString FormatChartPercent(double percent) { return FormatFloat("0.0", percent) + "%"; }

void SetChartWriter(TChartWriter writer) { Writer() = std::move(writer); }
bool HasChartWriter() { return bool(Writer()); }

bool WriteChart(const TStackedBarChart &chart, const QString &fileName) {
  if (!Writer()) return false;
  Writer()(chart, fileName);
  return true;
}
