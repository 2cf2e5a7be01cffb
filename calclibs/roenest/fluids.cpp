#include "fluids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace recalc {
namespace {

// Water at 0, 10, ... 100 C.
constexpr std::array<double, 11> waterDensity{999.8, 999.7, 998.2, 995.7, 992.2, 988.0,
                                              983.2, 977.8, 971.8, 965.3, 958.4};
constexpr std::array<double, 11> waterSpecificHeat{4217, 4193, 4182, 4179, 4179, 4181, 4185, 4190, 4197, 4205, 4216};
constexpr std::array<double, 11> waterViscosity{1.792e-3, 1.307e-3, 1.002e-3, 0.798e-3, 0.653e-3, 0.547e-3,
                                                0.467e-3, 0.404e-3, 0.355e-3, 0.315e-3, 0.282e-3};
constexpr std::array<double, 11> waterConductivity{0.561, 0.580, 0.598, 0.615, 0.631, 0.644,
                                                   0.654, 0.663, 0.670, 0.675, 0.679};

// Linear in 10 K steps; below 0 C (the glycol mixtures' range) the first step is extended,
// for the viscosity in its logarithm.
double waterTable(const std::array<double, 11> &table, double t, bool logarithmic = false) {
  const double x = std::clamp(t, -40.0, 100.0) / 10;
  const int i = std::clamp(static_cast<int>(std::floor(x)), 0, 9);
  const double f = x - i;
  if (logarithmic) return std::exp(std::log(table[i]) + f * (std::log(table[i + 1]) - std::log(table[i])));
  return table[i] + f * (table[i + 1] - table[i]);
}

// Mixture rules fitted to handbook values of 20-50 % mixtures: ethylene glycol 30 % has
// 1040 kg/m3, 3.65 kJ/(kg K) at 20 C, about 2.5 times the viscosity of water and freezes at
// -15 C; propylene glycol 30 % about 3.2 times the viscosity and freezes at -13 C.
struct MixtureRule {
  double densityPerShare, specificHeatLoss, viscosityExponent, conductivityLoss, freezing1, freezing2;
};
constexpr MixtureRule ethylene{140, 0.43, 3.0, 0.75, 14, 120};
constexpr MixtureRule propylene{90, 0.26, 3.9, 0.85, 6.3, 123};

} // namespace

FluidProperties Fluid::at(double t) const {
  if (kind == FluidKind::UserDefined) return userDefined;
  FluidProperties water{waterTable(waterDensity, t), waterTable(waterSpecificHeat, t),
                        waterTable(waterViscosity, t, true), waterTable(waterConductivity, t)};
  if (kind == FluidKind::Water || glycolShare <= 0) return water;
  const MixtureRule &m = kind == FluidKind::EthyleneGlycol ? ethylene : propylene;
  const double w = glycolShare;
  return {water.density + m.densityPerShare * w, water.specificHeat * (1 - m.specificHeatLoss * w) + 15 * w * (t - 20),
          water.viscosity * std::exp(m.viscosityExponent * w), water.conductivity * (1 - m.conductivityLoss * w)};
}

double Fluid::freezingPoint() const {
  if (kind == FluidKind::UserDefined) return -273.15;
  if (kind == FluidKind::Water) return 0;
  const MixtureRule &m = kind == FluidKind::EthyleneGlycol ? ethylene : propylene;
  return -m.freezing1 * glycolShare - m.freezing2 * glycolShare * glycolShare;
}

std::string Fluid::name() const {
  char text[64];
  switch (kind) {
  case FluidKind::Water: return "Water";
  case FluidKind::EthyleneGlycol:
    std::snprintf(text, sizeof text, "Ethylene glycol %.0f %%", 100 * glycolShare);
    return text;
  case FluidKind::PropyleneGlycol:
    std::snprintf(text, sizeof text, "Propylene glycol %.0f %%", 100 * glycolShare);
    return text;
  case FluidKind::UserDefined: break;
  }
  return userName.empty() ? "User-defined fluid" : userName;
}

double airViscosity(double t) {
  const double kelvin = t + 273.15;
  return 1.716e-5 * std::pow(kelvin / 273.15, 1.5) * (273.15 + 110.4) / (kelvin + 110.4);
}

double airConductivity(double t) { return 0.0241 + 7.7e-5 * t; }

double airSpecificHeat(double x) { return 1006 + 1860 * x; }

double saturationPressure(double t) {
  if (t >= 0) return 610.94 * std::exp(17.625 * t / (t + 243.04));
  return 611.15 * std::exp(22.452 * t / (t + 272.55)); // over ice
}

double humidityRatio(double t, double rh, double p) {
  const double pw = std::clamp(rh, 0.0, 1.0) * saturationPressure(t);
  return 0.622 * pw / (p - pw);
}

double relativeHumidity(double t, double x, double p) {
  return std::clamp(x * p / (0.622 + x) / saturationPressure(t), 0.0, 1.0);
}

double enthalpy(double t, double x) { return 1006 * t + x * (2501e3 + 1860 * t); }

double saturatedEnthalpy(double t, double p) { return enthalpy(t, humidityRatio(t, 1, p)); }

double saturationTemperature(double h, double p) {
  double low = -60, high = 100;
  for (int i = 0; i < 60; ++i) {
    const double mid = (low + high) / 2;
    (saturatedEnthalpy(mid, p) < h ? low : high) = mid;
  }
  return (low + high) / 2;
}

double pressureAtAltitude(double metres) { return 101325 * std::pow(1 - 2.25577e-5 * metres, 5.25588); }

} // namespace recalc
