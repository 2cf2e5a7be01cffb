#include "calc/psychrometrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double Ratio = 621.945;         // g/kg: molar mass of water over that of dry air, × 1000
constexpr double AirConstant = 287.055;   // J/(kg K), dry air
constexpr double VapourConstant = 461.52; // J/(kg K), water vapour
constexpr double Kelvin = 273.15;

// The Magnus coefficients: over water, over ice.
struct TMagnus {
  double A, B;
};
constexpr double MagnusBase = 611.2; // Pa at 0 °C
constexpr TMagnus OverWater{17.62, 243.12}, OverIce{22.46, 272.62};

double VapourPressure(double moistureContent, double pressure) {
  const double x = std::max(moistureContent, 0.0);
  return pressure * x / (Ratio + x);
}
} // namespace

double PressureAtAltitude(double altitude) { return SeaLevelPressure * std::pow(1 - 2.25577e-5 * altitude, 5.25588); }

double SaturationPressure(double t) {
  const TMagnus &m = t >= 0 ? OverWater : OverIce;
  return MagnusBase * std::exp(m.A * t / (m.B + t));
}

double MoistureContent(double temperature, double relativeHumidity, double pressure) {
  const double pv = std::clamp(relativeHumidity, 0.0, 100.0) / 100 * SaturationPressure(temperature);
  return Ratio * pv / (pressure - pv);
}

double RelativeHumidity(double temperature, double moistureContent, double pressure) {
  return std::min(100.0, 100 * VapourPressure(moistureContent, pressure) / SaturationPressure(temperature));
}

double Enthalpy(double t, double x) { return 1.006 * t + x / 1000 * (2501 + 1.86 * t); }

double TemperatureAtEnthalpy(double h, double x) { return (h - 2.501 * x) / (1.006 + 0.00186 * x); }

double Density(double t, double x, double pressure) {
  const double pv = VapourPressure(x, pressure);
  const double kelvin = t + Kelvin;
  return (pressure - pv) / (AirConstant * kelvin) + pv / (VapourConstant * kelvin);
}

double DewPoint(double moistureContent, double pressure) {
  const double pv = VapourPressure(moistureContent, pressure);
  if (pv <= 0) return -std::numeric_limits<double>::infinity();
  const TMagnus &m = pv >= MagnusBase ? OverWater : OverIce;
  const double l = std::log(pv / MagnusBase);
  return m.B * l / (m.A - l);
}
