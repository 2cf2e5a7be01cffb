// Physics of a non-hygroscopic (condensation) rotary regenerator: sine-channel matrix,
// effectiveness-NTU with the rotation correction, laminar channel pressure drop and a
// moisture balance by carry-over and condensation.
#pragma once

namespace caser {

struct Wheel {
  double diameter;         // m
  double waveHeight;       // m, corrugation height of the channels
  double depth;            // m, matrix depth in the air direction
  double foilThickness;    // m
  double pitchPerHeight;   // channel pitch / wave height
  double blockedShare;     // share of the face taken by hub, spokes and rim
  double foilDensity;      // kg/m3
  double foilSpecificHeat; // J/(kg K)
  double rpm;
  double nusselt;         // laminar, fully developed
  double frictionTimesRe; // Fanning f * Re
};

struct Channel {
  double openShare;         // sigma: open face / matrix face
  double hydraulicDiameter; // m
  double surfaceDensity;    // beta: wetted surface / matrix volume, 1/m
};

struct AirIn {
  double flow;        // m3/s
  double temperature; // C
  double humidity;    // relative, %
};

struct SideResult {
  double temperature;  // C, leaving the wheel
  double humidity;     // relative, %
  double pressureDrop; // Pa
  double efficiency;   // temperature efficiency of this side, 0..1
  double faceVelocity; // m/s
};

struct WheelResult {
  SideResult supply;          // outdoor air after the wheel (side 2)
  SideResult exhaust;         // extract air after the wheel (side 1)
  double carryOver;           // share of the supply flow that is carried-over extract air
  double matrixCapacityRatio; // Cr*: matrix heat capacity rate / C_min
};

Channel channelOf(const Wheel &wheel);
double sideFaceArea(const Wheel &wheel); // m2 of free face per air side
WheelResult rateWheel(const Wheel &wheel, const AirIn &extract, const AirIn &outdoor, double pressure);

// Psychrometrics (pressures in Pa, humidity ratio in kg/kg dry air).
double saturationPressure(double temperature);
double humidityRatio(double temperature, double relativeHumidity, double pressure);
double relativeHumidity(double temperature, double humidityRatio, double pressure);

} // namespace caser
