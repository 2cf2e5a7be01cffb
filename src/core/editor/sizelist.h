#pragma once
// The sizes of a series with their flow ranges, and the rules that pick a size from the
// flows. Ranges and flows are compared in the unit and precision the user sees.
#include <QString>
#include <vector>

enum TSizeMark { smNotFitting, smFitting, smSelected };

struct TSizeData {
  QString Name;
  double QMin = 0; // display unit, rounded as shown
  double QMax = 0;
  TSizeMark Mark = smNotFitting;
};

class TSizeList {
public:
  void Load(int seriesId);
  const std::vector<TSizeData> &Items() const { return FItems; }
  double MinimumFlow() const { return FMinimumFlow; } // m³/s
  double MaximumFlow() const { return FMaximumFlow; } // m³/s
  int IndexOf(const QString &name) const;
  int SelectedIndex() const;
  void MarkAll(TSizeMark mark);
  void SetMark(int index, TSizeMark mark);
  // Makes one entry the only selected one; the other selected entries become fitting.
  void Select(int index);

  // Supply-only units: the entry whose QMAX lies nearest 1.1 × Q, or -1.
  int MarkSupplyOnly(double flow);
  // Units with both streams: marks the entries; returns the first entry with ten per cent
  // reserve, else the first fitting entry, else -1. `currentFits` tells whether the current
  // size still fits both flows.
  int MarkTwoStreams(double flowSa, double flowEa, const QString &currentSize, bool &currentFits);

  // A flow in m³/s rounded as the user sees it, in the display unit.
  static double DisplayValue(double flow);

private:
  std::vector<TSizeData> FItems;
  double FMinimumFlow = 0;
  double FMaximumFlow = 0;
};
