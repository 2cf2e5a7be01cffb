#include "rotor_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace caser {
namespace {

// Heat capacity rates follow the program's convention for air.
constexpr double airDensity = 1.2;       // kg/m3
constexpr double airSpecificHeat = 1005; // J/(kg K)

double airConductivity(double t) { return 0.0241 + 7.7e-5 * t; }

double airViscosity(double t) // Sutherland
{
  const double kelvin = t + 273.15;
  return 1.716e-5 * std::pow(kelvin / 273.15, 1.5) * (273.15 + 110.4) / (kelvin + 110.4);
}

// Length of one period of the corrugation's centre line y = a (1 - cos(2 pi x / p)).
double sineArcLength(double pitch, double height) {
  const int steps = 200; // Simpson, even count
  const double slope = std::numbers::pi * height / pitch;
  double sum = 0;
  for (int i = 0; i <= steps; ++i) {
    const double theta = 2 * std::numbers::pi * i / steps;
    const double w = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
    sum += w * std::sqrt(1 + std::pow(slope * std::sin(theta), 2));
  }
  return pitch * sum / (3.0 * steps);
}

// Counterflow effectiveness for NTU and capacity ratio cr = C_min / C_max.
double counterflowEffectiveness(double ntu, double cr) {
  if (std::abs(1 - cr) < 1e-9) return ntu / (1 + ntu);
  const double e = std::exp(-ntu * (1 - cr));
  return (1 - e) / (1 - cr * e);
}

} // namespace

double saturationPressure(double t) {
  if (t >= 0) return 610.94 * std::exp(17.625 * t / (t + 243.04));
  return 611.15 * std::exp(22.452 * t / (t + 272.55)); // over ice
}

double humidityRatio(double t, double rh, double p) {
  const double pw = std::clamp(rh, 0.0, 100.0) / 100 * saturationPressure(t);
  return 0.622 * pw / (p - pw);
}

double relativeHumidity(double t, double x, double p) {
  const double pw = x * p / (0.622 + x);
  return std::clamp(100 * pw / saturationPressure(t), 0.0, 100.0);
}

// One period of the matrix: a flat foil and a sine-corrugated foil whose envelope is the
// wave height; the two channels of the period share the wetted surface of both foils.
Channel channelOf(const Wheel &w) {
  const double pitch = w.pitchPerHeight * w.waveHeight;
  const double arc = sineArcLength(pitch, w.waveHeight - w.foilThickness);
  const double open = pitch * w.waveHeight - arc * w.foilThickness;
  const double cell = pitch * (w.waveHeight + w.foilThickness);
  const double wetted = 2 * (pitch + arc);
  return {open / cell, 4 * open / wetted, wetted / cell};
}

double sideFaceArea(const Wheel &w) {
  return std::numbers::pi / 4 * w.diameter * w.diameter * (1 - w.blockedShare) / 2;
}

WheelResult rateWheel(const Wheel &w, const AirIn &extract, const AirIn &outdoor, double pressure) {
  const Channel ch = channelOf(w);
  const double face = sideFaceArea(w);
  const double meanT = (extract.temperature + outdoor.temperature) / 2;

  // Same matrix surface on both sides; Nu constant in laminar flow.
  const double surfacePerSide = ch.surfaceDensity * face * w.depth;
  const double hA = w.nusselt * airConductivity(meanT) / ch.hydraulicDiameter * surfacePerSide;

  const double cExtract = airDensity * airSpecificHeat * extract.flow;
  const double cSupply = airDensity * airSpecificHeat * outdoor.flow;
  const double cMin = std::min(cExtract, cSupply);
  const double cMax = std::max(cExtract, cSupply);
  const double ntu = 1 / (cMin * (1 / hA + 1 / hA));

  const double matrixMass = (1 - ch.openShare) * 2 * face * w.depth * w.foilDensity;
  const double crStar = matrixMass * w.foilSpecificHeat * (w.rpm / 60) / cMin;
  const double rotation = 1 - 1 / (9 * std::pow(crStar, 1.93));
  const double eps = counterflowEffectiveness(ntu, cMin / cMax) * rotation;

  WheelResult r{};
  r.matrixCapacityRatio = crStar;
  const double dT = extract.temperature - outdoor.temperature;
  r.supply.efficiency = eps * cMin / cSupply;
  r.exhaust.efficiency = eps * cMin / cExtract;
  r.supply.temperature = outdoor.temperature + r.supply.efficiency * dT;
  r.exhaust.temperature = extract.temperature - r.exhaust.efficiency * dT;

  // Laminar channel flow: dp = 2 fRe mu u L / Dh^2, linear in the face velocity.
  auto sidePressureDrop = [&](double velocity, double tIn, double tOut) {
    const double u = velocity / ch.openShare;
    return 2 * w.frictionTimesRe * airViscosity((tIn + tOut) / 2) * u * w.depth /
           (ch.hydraulicDiameter * ch.hydraulicDiameter);
  };
  r.supply.faceVelocity = outdoor.flow / face;
  r.exhaust.faceVelocity = extract.flow / face;
  r.supply.pressureDrop = sidePressureDrop(r.supply.faceVelocity, outdoor.temperature, r.supply.temperature);
  r.exhaust.pressureDrop = sidePressureDrop(r.exhaust.faceVelocity, extract.temperature, r.exhaust.temperature);

  // Moisture: the channels carry their air volume across once per turn; water condensed
  // from the extract air on the cold matrix evaporates into the supply air.
  const double xExtract = humidityRatio(extract.temperature, extract.humidity, pressure);
  const double xOutdoor = humidityRatio(outdoor.temperature, outdoor.humidity, pressure);
  r.carryOver = std::min(1.0, 2 * ch.openShare * w.depth * (w.rpm / 60) / r.supply.faceVelocity);
  const double massRatio = extract.flow / outdoor.flow; // same density on both sides
  double xSupply = xOutdoor + r.carryOver * (xExtract - xOutdoor);
  double xExhaust = xExtract - (xSupply - xOutdoor) / massRatio;
  const double xExhaustSat = humidityRatio(r.exhaust.temperature, 100, pressure);
  if (xExhaust > xExhaustSat) {
    xSupply += (xExhaust - xExhaustSat) * massRatio;
    xExhaust = xExhaustSat;
  }
  xSupply = std::min(xSupply, humidityRatio(r.supply.temperature, 100, pressure)); // the rest drains
  r.supply.humidity = relativeHumidity(r.supply.temperature, xSupply, pressure);
  r.exhaust.humidity = relativeHumidity(r.exhaust.temperature, xExhaust, pressure);
  return r;
}

} // namespace caser
