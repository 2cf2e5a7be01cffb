// Rating of a finned-tube water coil: plain or wavy plate fins on staggered round tubes,
// rows in cross-counterflow. Air side after Wang, Chi and Chang (2000) with a Schmidt fin
// efficiency, fluid side after Gnielinski and Petukhov; a cooling coil whose fins run below
// the dew point is rated on enthalpy potential.
#pragma once

#include "fluids.h"

namespace recalc {

struct TubePattern {
  double tubePitch, rowPitch, tubeDiameter; // m
};

struct TubeMaterial {
  double wall, conductivity, density; // m, W/(m K), kg/m3
};

struct FinMaterial {
  double thickness, conductivity, density; // m, W/(m K), kg/m3
};

struct FinSurface {
  double heatTransferFactor = 1, frictionFactor = 1; // against plain fins
};

struct Coil {
  TubePattern pattern;
  TubeMaterial tube;
  FinMaterial fin;
  FinSurface surface;
  double finPitch;       // m
  double length, height; // m, finned face
  int rows;
  int circuits;
  int unusedTubes;
  double headerConnection, headerPipe; // m, inner diameters
  double returnBendLoss;               // loss coefficient of one tube bend

  int tubesPerRow() const;
  int activeTubes() const;
  double faceArea() const { return length * height; }
};

struct Duty {
  bool cooling;
  double airMassFlow; // kg/s dry air
  double airInletTemperature, airInletHumidityRatio;
  double pressure; // Pa
  Fluid fluid;
  double fluidInletTemperature;
  double foulingFactor;    // m2 K / W on the fluid side
  double surfaceAllowance; // share of the heat-transfer conductance held back as margin
  bool wetCoil;            // cooling may condense on the fins
};

struct Rating {
  double capacity;         // W, positive
  double sensibleCapacity; // W
  double airOutletTemperature, airOutletHumidityRatio;
  double fluidOutletTemperature;
  double fluidMassFlow; // kg/s
  double fluidVelocity; // m/s
  double fluidReynolds;
  double tubePressureDrop, headerPressureDrop; // Pa
  double airPressureDrop;                      // Pa
  double faceVelocity;                         // m/s at 1.2 kg/m3
  double primarySurface, secondarySurface;     // m2 air side
  double internalVolume;                       // m3
  double weight;                               // kg, dry
  FluidProperties fluidProperties;             // at the mean fluid temperature
  bool wet;
};

// With a given fluid flow.
Rating rateWithFluidFlow(const Coil &coil, const Duty &duty, double fluidMassFlow);

// Fluid flow found for a given fluid outlet temperature; false when no flow between a
// creeping and a 5 m/s tube flow reaches it.
bool rateWithFluidOutlet(const Coil &coil, const Duty &duty, double fluidOutletTemperature, Rating &rating);

// The fluid flow at which the tubes run at the given velocity.
double fluidFlowAtVelocity(const Coil &coil, const Duty &duty, double velocity);

} // namespace recalc
