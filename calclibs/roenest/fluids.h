// Heat-transfer fluids of the coils: water and water mixtures of ethylene or propylene
// glycol, and a fluid the caller describes; plus the moist-air properties the coil needs.
#pragma once

#include <string>

namespace recalc {

enum class FluidKind { Water = 1, EthyleneGlycol = 2, PropyleneGlycol = 3, UserDefined = 4 };

struct FluidProperties {
  double density;      // kg/m3
  double specificHeat; // J/(kg K)
  double viscosity;    // Pa s
  double conductivity; // W/(m K)
};

struct Fluid {
  FluidKind kind = FluidKind::Water;
  double glycolShare = 0; // mass fraction 0..0.6 of the glycol
  FluidProperties userDefined{};
  std::string userName;

  FluidProperties at(double temperature) const;
  double freezingPoint() const; // C
  std::string name() const;
};

// Moist air.
double airViscosity(double temperature);       // Pa s
double airConductivity(double temperature);    // W/(m K)
double airSpecificHeat(double humidityRatio);  // J/(kg K) of dry air plus its vapour
double saturationPressure(double temperature); // Pa
double humidityRatio(double temperature, double relativeHumidity, double pressure); // rh 0..1
double relativeHumidity(double temperature, double humidityRatio, double pressure); // 0..1
double saturatedEnthalpy(double temperature, double pressure);                      // J/kg dry air
double enthalpy(double temperature, double humidityRatio);                          // J/kg dry air
double saturationTemperature(double enthalpy, double pressure);                     // inverse of saturatedEnthalpy
double pressureAtAltitude(double metres);                                           // Pa

} // namespace recalc
