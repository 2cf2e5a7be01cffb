#pragma once
// Conversions at the calculation libraries' boundaries. The program keeps kW, kPa, m³/s,
// l/s and percent; the libraries speak W, Pa, m³/h, m³/s and fractions. Each conversion is
// named once here so an adapter reads as what it converts, not as a bare factor.

namespace Units {

constexpr double WattsToKilowatts(double w) { return w / 1000; }
constexpr double PascalsToKilopascals(double pa) { return pa / 1000; }
constexpr double LitresToCubicMetres(double litres) { return litres / 1000; }      // l/s → m³/s
constexpr double CubicMetresToLitres(double m3) { return m3 * 1000; }              // m³/s → l/s
constexpr double PerSecondToPerHour(double perSecond) { return perSecond * 3600; } // m³/s → m³/h
constexpr double PercentToFraction(double percent) { return percent / 100; }
constexpr double FractionToPercent(double fraction) { return fraction * 100; }

} // namespace Units
