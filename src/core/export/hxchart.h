#pragma once
// The h-x (Mollier) chart of a unit's air states, the European way: temperature up, moisture
// content across, lines of equal enthalpy falling to the right, relative humidity 10-100 %,
// and the unit's processes of both seasons as arrows between numbered state points (the
// numbers of the state table). Written as SVG in millimetres.
#include "calc/airstates.h"

#include <QPointF>
#include <QRectF>
#include <QString>

struct THxChartFrame {
  double XMin = 0, XMax = 20;   // g/kg
  double TMin = -25, TMax = 40; // °C
  QSizeF Size;                  // the picture, mm
  QRectF Plot;                  // the diagram inside it, mm (y down)
  QPointF Map(double moistureContent, double temperature) const;
};

// The ranges shown: -25..40 °C and 0..20 g/kg, widened in whole steps to hold every point.
THxChartFrame HxChartFrame(const TAirStates &states);
// The process segments drawn, as pairs of state points (those whose two ends differ).
struct THxSegment {
  TStatePoint From, To;
};
std::vector<THxSegment> HxSegments(const TSeasonStates &season);
// Writes the chart; EError when the file cannot be written.
void WriteHxChart(const TAirStates &states, const QString &fileName);
