#include "calc/psychrometrics.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double Pressure = 101325; // Pa
constexpr double Ratio = 621.945;   // g/kg: molar mass of water over that of dry air, × 1000
} // namespace

double SaturationPressure(double t) {
  // Magnus form (Sonntag 1990), within 0.1 % from -45 to 60 °C.
  if (t >= 0) return 611.2 * std::exp(17.62 * t / (243.12 + t));
  return 611.2 * std::exp(22.46 * t / (272.62 + t));
}

double MoistureContent(double temperature, double relativeHumidity) {
  const double pv = std::clamp(relativeHumidity, 0.0, 100.0) / 100 * SaturationPressure(temperature);
  return Ratio * pv / (Pressure - pv);
}

double RelativeHumidity(double temperature, double moistureContent) {
  const double x = std::max(moistureContent, 0.0);
  const double pv = Pressure * x / (Ratio + x);
  return std::min(100.0, 100 * pv / SaturationPressure(temperature));
}
