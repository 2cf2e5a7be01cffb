/*
 * Holds a series' sizes and marks those whose ranges take the given flows. Load comes first, and
 * again after a change of display unit, since the ranges are kept as displayed. The two Mark
 * methods that take flows mark each entry and return the index of a proposed size, which the
 * caller must still pass to Select.
 */
#include "editor/sizelist.h"
#include "data/datamodule.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"

#include <cmath>

// Formatting and parsing back gives flows and ranges the same rounding, so a flow shown equal to a
// bound also fits it.
double TSizeList::DisplayValue(double flow) { return StrToFloatDef(FormatFlow(flow), 0); }

void TSizeList::Load(int seriesId) {
  FItems.clear();
  QSqlQuery q(dmData().SysConnection().Database());
  Exec(q, "select AGG_SIZE, QMIN, QMAX from agg_size where AGG_SERIE_ID = ? order by AGG_SIZE_ID", {seriesId});
  while (q.next())
    FItems.push_back({q.value(0).toString(), DisplayValue(q.value(1).toDouble()), DisplayValue(q.value(2).toDouble())});
  Exec(q, "select min(qmin) as MinVal, max(qMax) as MaxVal from agg_size where AGG_SERIE_ID = ?", {seriesId});
  if (q.next()) {
    // These bounds stay as stored, unrounded; a series without sizes yields one row of nulls, read
    // as 0.
    FMinimumFlow = q.value(0).toDouble();
    FMaximumFlow = q.value(1).toDouble();
  }
}

int TSizeList::IndexOf(const QString &name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Name == name) return int(i);
  return -1;
}

int TSizeList::SelectedIndex() const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Mark == smSelected) return int(i);
  return -1;
}

void TSizeList::MarkAll(TSizeMark mark) {
  for (TSizeData &s : FItems) s.Mark = mark;
}

void TSizeList::SetMark(int index, TSizeMark mark) {
  if (index >= 0 && index < int(FItems.size())) FItems[size_t(index)].Mark = mark;
}

void TSizeList::Select(int index) {
  for (TSizeData &s : FItems)
    if (s.Mark == smSelected) s.Mark = smFitting;
  FItems.at(index).Mark = smSelected;
}

int TSizeList::MarkSupplyOnly(double flow) {
  const double q = DisplayValue(flow);
  int candidate = -1;
  double distance = 500000;
  for (size_t i = 0; i < FItems.size(); ++i) {
    TSizeData &s = FItems[i];
    s.Mark = s.QMin <= q && q <= s.QMax ? smFitting : smNotFitting;
    // For q = 1000 the target is 1100: a QMax of 1050 (distance 50) beats 1200 (distance 100).
    if (q <= s.QMax && std::abs(s.QMax - 1.1 * q) < distance) {
      distance = std::abs(s.QMax - 1.1 * q);
      candidate = int(i);
    }
  }
  return candidate;
}

int TSizeList::MarkTwoStreams(double flowSa, double flowEa, const QString &currentSize, bool &currentFits) {
  const double qs = DisplayValue(flowSa), qe = DisplayValue(flowEa);
  int firstFitting = -1, firstWithReserve = -1;
  currentFits = false;
  for (size_t i = 0; i < FItems.size(); ++i) {
    TSizeData &s = FItems[i];
    const bool fits = s.QMin <= qs && qs <= s.QMax && s.QMin <= qe && qe <= s.QMax;
    if (!fits) {
      s.Mark = smNotFitting;
      continue;
    }
    if (s.Name == currentSize && !currentSize.isEmpty()) {
      s.Mark = smSelected;
      currentFits = true;
    } else {
      s.Mark = smFitting;
    }
    if (firstFitting < 0) firstFitting = int(i);
    // Both flows need the reserve: at 950 and 800, a QMax of 1000 fits but allows only 900, so a
    // later 1500 (1350) is preferred.
    if (firstWithReserve < 0 && qs <= 0.9 * s.QMax && qe <= 0.9 * s.QMax) firstWithReserve = int(i);
  }
  return firstWithReserve >= 0 ? firstWithReserve : firstFitting;
}
