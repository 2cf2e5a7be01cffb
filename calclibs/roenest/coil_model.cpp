/*
 * Rates a finned-tube coil that heats or cools air with a fluid, from geometry, duty and fluid
 * flow. airSide and fluidSide supply film coefficients and pressure drops, coilEffectiveness turns
 * them into a capacity, and rateDry repeats this as the mean temperatures settle.
 * rateWithFluidFlow adds rateWet for a condensing coil and keeps the better estimate.
 * rateWithFluidOutlet calls it repeatedly to find the flow that gives a wanted fluid outlet
 * temperature. The functions hold no shared state.
 */
#include "coil_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace recalc {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double standardAirDensity = 1.2; // the program's air flows are at 1.2 kg/m3

// The gas law for dry air, corrected for vapour, which is lighter than air. Dry air at 20 C and
// 101325 Pa gives 1.204 kg/m3, and x = 0.01 lowers that by 0.6 %.
double moistAirDensity(double t, double x, double p) { return p / (287.05 * (t + 273.15)) * (1 + x) / (1 + 1.608 * x); }

// Effectiveness of one row: air unmixed, fluid mixed across the row.
double rowEffectiveness(double ntu, double cr, bool airIsMin) {
  // Both formulas below tend to this limit as cr goes to zero, but would divide by zero there. An
  // ntu of 1 gives 0.632.
  if (cr < 1e-9) return 1 - std::exp(-ntu);
  if (airIsMin) return (1 - std::exp(-cr * (1 - std::exp(-ntu)))) / cr;
  return 1 - std::exp(-(1 - std::exp(-cr * ntu)) / cr);
}

// Rows joined in counterflow.
double coilEffectiveness(double ntu, double cr, int rows, bool airIsMin) {
  // The rows share the total ntu evenly and have the same capacity ratio, so one row's
  // effectiveness stands for all of them in the counterflow formulas.
  const double e = rowEffectiveness(ntu / rows, cr, airIsMin);
  if (rows == 1 || e >= 1) return e;
  // At cr = 1 the general formula becomes 0 / 0, so its limit is used: two rows of 0.5 give 1 /
  // 1.5 = 0.667. With cr = 0.5 the general path gives k = 1.5 * 1.5 = 2.25 and 1.25 / 1.75 =
  // 0.714.
  if (std::abs(1 - cr) < 1e-6) return rows * e / (1 + (rows - 1) * e);
  const double k = std::pow((1 - e * cr) / (1 - e), rows);
  return (k - 1) / (k - cr);
}

// Schmidt's equivalent circular fin for plate fins on staggered tubes (in line for one row).
double finEfficiency(const Coil &c, double h, double collar) {
  const double r = collar / 2;
  const double xm = c.pattern.tubePitch / 2;
  double ratio;
  if (c.rows == 1) {
    const double xl = c.pattern.rowPitch / 2;
    ratio = 1.28 * xm / r * std::sqrt(std::max(0.01, xl / xm - 0.2));
  } else {
    // Half the distance to the nearest tube of the next, staggered row. With pitches of 25 and 22
    // mm and a 10 mm collar, xl is 12.65 mm and the ratio of fin radius to collar radius 2.68. The
    // floor of 0.01 keeps the square root real for very small row pitches.
    const double xl = std::hypot(xm, c.pattern.rowPitch) / 2;
    ratio = 1.27 * xm / r * std::sqrt(std::max(0.01, xl / xm - 0.3));
  }
  const double phi = (ratio - 1) * (1 + 0.35 * std::log(ratio));
  const double mrphi = std::sqrt(2 * h / (c.fin.conductivity * c.fin.thickness)) * r * phi;
  // tanh(m) / m tends to 1 as m goes to zero, which the first branch returns to avoid 0 / 0.
  return mrphi < 1e-9 ? 1 : std::tanh(mrphi) / mrphi;
}

// Areas are totals for the whole coil in m2. The collar diameter is kept because rateWet calls
// finEfficiency again with it.
struct AirSide {
  double finArea, tubeArea, outerArea, minFlowArea;
  double heatTransfer;  // W/(m2 K)
  double finEfficiency; // dry
  double collar;
  double pressureDrop; // Pa
};

// Wang, Chi and Chang (2000), plain fins; j and f on the collar diameter's Reynolds number.
AirSide airSide(const Coil &c, const Duty &d, double meanAirTemperature, double x) {
  const double pt = c.pattern.tubePitch, pl = c.pattern.rowPitch, fp = c.finPitch, tf = c.fin.thickness;
  // The fin collar wraps the tube, so one fin thickness is added on either side.
  const double dc = c.pattern.tubeDiameter + 2 * tf;
  const int n = c.rows;
  // Counts the tubes without fluid as well, since they pierce the fins and face the air like the
  // others.
  const int holes = c.tubesPerRow() * n;

  AirSide a{};
  a.collar = dc;
  // Both faces of the fins, less the tube holes. The number of fins is length / pitch and is not
  // rounded.
  a.finArea = 2 * (c.height * n * pl - holes * pi * dc * dc / 4) * (c.length / fp);
  a.tubeArea = holes * pi * dc * c.length * (1 - tf / fp);
  a.outerArea = a.finArea + a.tubeArea;
  // Free share of the face between collars and fins. A tube pitch of 25 mm, 10 mm collars, a fin
  // pitch of 2 mm and fins of 0.1 mm leave 15 * 1.9 / 50 = 0.57.
  const double sigma = (pt - dc) * (fp - tf) / (pt * fp);
  a.minFlowArea = sigma * c.faceArea();
  const double dh = 4 * a.minFlowArea * n * pl / a.outerArea;

  const double mu = airViscosity(meanAirTemperature);
  const double cp = airSpecificHeat(x);
  const double pr = mu * cp / airConductivity(meanAirTemperature);
  // The air mass flow is that of the dry air, so the vapour is added with 1 + x. The flux refers
  // to the narrowest section, as the correlations require.
  const double g = d.airMassFlow * (1 + x) / a.minFlowArea;
  // The floor keeps the logarithm well above zero, because the exponents below divide by it.
  const double re = std::max(100.0, g * dc / mu);
  const double lnRe = std::log(re);

  double j;
  // A single row has its own correlation. The one for more rows depends on the row count in its
  // exponents.
  if (n == 1) {
    const double p1 = 1.9 - 0.23 * lnRe, p2 = -0.236 + 0.126 * lnRe;
    j = 0.108 * std::pow(re, -0.29) * std::pow(pt / pl, p1) * std::pow(fp / dc, -1.084) * std::pow(fp / dh, -0.786) *
        std::pow(fp / pt, p2);
  } else {
    const double p3 = -0.361 - 0.042 * n / lnRe + 0.158 * std::log(n * std::pow(fp / dc, 0.41));
    const double p4 = -1.224 - 0.076 * std::pow(pl / dh, 1.42) / lnRe;
    const double p5 = -0.083 + 0.058 * n / lnRe;
    const double p6 = -5.735 + 1.21 * std::log(re / n);
    j = 0.086 * std::pow(re, p3) * std::pow(n, p4) * std::pow(fp / dc, p5) * std::pow(fp / dh, p6) *
        std::pow(fp / pt, -0.93);
  }
  const double f1 = -0.764 + 0.739 * pt / pl + 0.177 * fp / dc - 0.00758 / n;
  const double f2 = -15.689 + 64.021 / lnRe;
  const double f3 = 1.696 - 15.695 / lnRe;
  const double f = 0.0267 * std::pow(re, f1) * std::pow(pt / pl, f2) * std::pow(fp / dc, f3);

  // Converts the j factor into a film coefficient. This must come before the fin efficiency, which
  // depends on it.
  a.heatTransfer = j * g * cp / std::pow(pr, 2.0 / 3) * c.surface.heatTransferFactor;
  a.finEfficiency = finEfficiency(c, a.heatTransfer, dc);
  const double rho = moistAirDensity(meanAirTemperature, x, d.pressure);
  a.pressureDrop = f * c.surface.frictionFactor * a.outerArea / a.minFlowArea * g * g / (2 * rho);
  return a;
}

struct FluidSide {
  double velocity, reynolds, heatTransfer, innerArea, wallResistance;
  double tubePressureDrop, headerPressureDrop;
};

FluidSide fluidSide(const Coil &c, const FluidProperties &fp, double massFlow) {
  const double di = c.pattern.tubeDiameter - 2 * c.tube.wall;
  // Tubes that the fluid passes in series, as an average over the circuits. It may be fractional:
  // 40 active tubes in 12 circuits give 3.33.
  const double passes = static_cast<double>(c.activeTubes()) / c.circuits;
  FluidSide s{};
  s.velocity = massFlow / (fp.density * c.circuits * pi * di * di / 4);
  s.reynolds = fp.density * s.velocity * di / fp.viscosity;
  const double pr = fp.viscosity * fp.specificHeat / fp.conductivity;

  // Both lambdas return the Nusselt number first and the Darcy friction factor second. The laminar
  // one includes the thermal entrance of one tube length, so short tubes transfer more heat than
  // the limit of 3.66.
  auto laminar = [&](double re) {
    const double gz = re * pr * di / c.length;
    return std::pair{3.66 + 0.0668 * gz / (1 + 0.04 * std::pow(gz, 2.0 / 3)), 64 / re};
  };
  auto turbulent = [&](double re) {
    const double f = std::pow(0.79 * std::log(re) - 1.64, -2);
    const double nu = f / 8 * (re - 1000) * pr / (1 + 12.7 * std::sqrt(f / 8) * (std::pow(pr, 2.0 / 3) - 1));
    return std::pair{nu, f};
  };
  // Keeps 64 / re finite when the flow is zero.
  const double re = std::max(s.reynolds, 1e-6);
  std::pair<double, double> nuF;
  if (re <= 2300) {
    nuF = laminar(re);
  } else if (re >= 4000) {
    nuF = turbulent(re);
  } else { // transition: blend the laminar end with the turbulent start
    // The weight runs from 0 at 2300 to 1 at 4000, so 3150 takes half of either end. This avoids a
    // jump in heat transfer, which the flow search in rateWithFluidOutlet would stumble over.
    const double w = (re - 2300) / 1700;
    const auto lo = laminar(2300), hi = turbulent(4000);
    nuF = {lo.first + w * (hi.first - lo.first), (1 - w) * 64 / re + w * hi.second};
  }
  s.heatTransfer = nuF.first * fp.conductivity / di;
  s.innerArea = pi * di * c.length * c.activeTubes();
  // In K/W for all active tubes in parallel, so it adds directly to the film resistances in the ua
  // sum.
  s.wallResistance =
      std::log(c.pattern.tubeDiameter / di) / (2 * pi * c.tube.conductivity * c.length * c.activeTubes());

  const double dynamic = fp.density * s.velocity * s.velocity / 2;
  // Friction acts along all passes, while bends lie between them: four passes have three bends.
  // The max stops a negative bend count when there are fewer active tubes than circuits.
  s.tubePressureDrop = (nuF.second * passes * c.length / di + c.returnBendLoss * std::max(0.0, passes - 1)) * dynamic;
  const double volumeFlow = massFlow / fp.density;
  auto velocityHead = [&](double diameter) {
    const double v = volumeFlow / (pi * diameter * diameter / 4);
    return fp.density * v * v / 2;
  };
  // Inlet and outlet connection, and the distribution along both headers.
  s.headerPressureDrop = 2 * 1.0 * velocityHead(c.headerConnection) + 2 * 1.5 * velocityHead(c.headerPipe);
  return s;
}

// Fills in surfaces, volume and weight. Metal is counted for all tubes in the fin block, but fluid
// volume just for the active ones plus the two header pipes.
void describeCoil(const Coil &c, Rating &r, const AirSide &a) {
  const double di = c.pattern.tubeDiameter - 2 * c.tube.wall;
  const int tubes = c.tubesPerRow() * c.rows;
  r.primarySurface = a.tubeArea;
  r.secondarySurface = a.finArea;
  r.internalVolume =
      c.activeTubes() * pi * di * di / 4 * c.length + 2 * pi * c.headerPipe * c.headerPipe / 4 * c.height;
  const double tubeMetal = tubes * pi * (std::pow(c.pattern.tubeDiameter, 2) - di * di) / 4 * (c.length + 0.05);
  // finArea counts both faces, so half of it times the thickness is the metal volume.
  const double finMetal = a.finArea / 2 * c.fin.thickness;
  const double casing = 2 * (c.length + c.height) * (c.rows * c.pattern.rowPitch + 0.04) * 1.25e-3;
  const double headers = 2 * pi * c.headerPipe * 1.2e-3 * c.height;
  r.weight = tubeMetal * c.tube.density + finMetal * c.fin.density + casing * 7850 + headers * 8900;
}

// Dry rating with given flows; returns the capacity and fills the temperatures.
Rating rateDry(const Coil &c, const Duty &d, double massFlow) {
  Rating r{};
  const double x = d.airInletHumidityRatio;
  double airOut = d.airInletTemperature, fluidOut = d.fluidInletTemperature;
  // The first pass takes the inlet temperatures as outlets, and the later ones use the outlets of
  // the pass before. The last pass overwrites the results of the earlier ones.
  for (int pass = 0; pass < 4; ++pass) { // properties at the mean temperatures
    const FluidProperties fp = d.fluid.at((d.fluidInletTemperature + fluidOut) / 2);
    const AirSide a = airSide(c, d, (d.airInletTemperature + airOut) / 2, x);
    const FluidSide s = fluidSide(c, fp, massFlow);
    // Tube surface counts fully and fin surface with its efficiency. If fins make up 90 % of the
    // area at an efficiency of 0.8, the whole surface works at 1 - 0.9 * 0.2 = 0.82.
    const double etaO = 1 - a.finArea / a.outerArea * (1 - a.finEfficiency);
    // Resistances in series from air to fluid. A surface allowance of 0.1 leaves 90 % of the
    // conductance for the rating.
    const double ua =
        (1 - d.surfaceAllowance) / (1 / (etaO * a.heatTransfer * a.outerArea) + 1 / (s.heatTransfer * s.innerArea) +
                                    s.wallResistance + d.foulingFactor / s.innerArea);
    const double cAir = d.airMassFlow * airSpecificHeat(x);
    const double cFluid = massFlow * fp.specificHeat;
    const double cMin = std::min(cAir, cFluid), cMax = std::max(cAir, cFluid);
    const double eps = coilEffectiveness(ua / cMin, cMin / cMax, c.rows, cAir <= cFluid);
    const double q = eps * cMin * std::abs(d.fluidInletTemperature - d.airInletTemperature);
    // The capacity is a positive amount, and the cooling flag alone sets its direction. It must
    // agree with the inlet temperatures, or both streams would move away from each other.
    const double sign = d.cooling ? -1 : 1;
    airOut = d.airInletTemperature + sign * q / cAir;
    fluidOut = d.fluidInletTemperature - sign * q / cFluid;

    r.capacity = r.sensibleCapacity = q;
    r.airOutletTemperature = airOut;
    r.airOutletHumidityRatio = x;
    r.fluidOutletTemperature = fluidOut;
    r.fluidMassFlow = massFlow;
    r.fluidVelocity = s.velocity;
    r.fluidReynolds = s.reynolds;
    r.tubePressureDrop = s.tubePressureDrop;
    r.headerPressureDrop = s.headerPressureDrop;
    r.airPressureDrop = a.pressureDrop;
    r.fluidProperties = fp;
    describeCoil(c, r, a);
  }
  return r;
}

// Wet cooling on enthalpy potential (Braun, Klein and Mitchell): the saturated-air enthalpy
// slope over the fluid temperatures turns the coil into a sensible one in enthalpy.
Rating rateWet(const Coil &c, const Duty &d, double massFlow, const Rating &dry) {
  // Starts from the dry rating, so surfaces, weight, face velocity and tube-side pressure drops
  // keep their dry values. The loop replaces what condensation changes.
  Rating r = dry;
  const double x = d.airInletHumidityRatio;
  const double hIn = enthalpy(d.airInletTemperature, x);
  const double hSatFluidIn = saturatedEnthalpy(d.fluidInletTemperature, d.pressure);
  double fluidOut = dry.fluidOutletTemperature, airOut = dry.airOutletTemperature;
  for (int pass = 0; pass < 12; ++pass) {
    // The minimum span of 0.2 K keeps the slope usable when the fluid hardly warms up.
    const double span = std::max(0.2, fluidOut - d.fluidInletTemperature);
    const double slope = (saturatedEnthalpy(d.fluidInletTemperature + span, d.pressure) - hSatFluidIn) / span;
    const FluidProperties fp = d.fluid.at((d.fluidInletTemperature + fluidOut) / 2);
    const double cpAir = airSpecificHeat(x);
    AirSide a = airSide(c, d, (d.airInletTemperature + airOut) / 2, x);
    // The wet fin conducts against an enthalpy-driven, larger effective coefficient.
    const double etaFinWet = finEfficiency(c, a.heatTransfer * slope / cpAir, a.collar);
    const double etaO = 1 - a.finArea / a.outerArea * (1 - etaFinWet);
    const FluidSide s = fluidSide(c, fp, massFlow);
    // Driven by enthalpy in place of temperature, the conductance has the unit of a mass flow. The
    // fluid-side resistances are multiplied by the slope to put them on the same footing, and
    // cFluid below is divided by it.
    const double uaStar =
        (1 - d.surfaceAllowance) /
        (slope * (1 / (s.heatTransfer * s.innerArea) + s.wallResistance + d.foulingFactor / s.innerArea) +
         cpAir / (etaO * a.heatTransfer * a.outerArea));
    const double cAir = d.airMassFlow;
    const double cFluid = massFlow * fp.specificHeat / slope;
    const double cMin = std::min(cAir, cFluid), cMax = std::max(cAir, cFluid);
    const double eps = coilEffectiveness(uaStar / cMin, cMin / cMax, c.rows, cAir <= cFluid);
    const double q = eps * cMin * (hIn - hSatFluidIn);
    const double hOut = hIn - q / d.airMassFlow;

    // Air leaves towards the state of an effective coil surface.
    const double ntuAir = (1 - d.surfaceAllowance) * etaO * a.heatTransfer * a.outerArea / (d.airMassFlow * cpAir);
    // Inverts the approach of the air to the surface. With ntuAir = 1 the air covers 63 % of the
    // way, so an enthalpy drop of 20 kJ/kg puts the surface 31.6 kJ/kg below the inlet.
    const double hSurface = hIn - (hIn - hOut) / (1 - std::exp(-ntuAir));
    const double tSurface = saturationTemperature(hSurface, d.pressure);
    airOut = tSurface + (d.airInletTemperature - tSurface) * std::exp(-ntuAir);
    // Solves the moist-air enthalpy for the humidity. At 35000 J/kg and 13 C this is (35000 -
    // 13078) / 2525180 = 0.0087 kg/kg.
    double xOut = (hOut - 1006 * airOut) / (2501e3 + 1860 * airOut);
    const double xSat = humidityRatio(airOut, 1, d.pressure);
    if (xOut > xSat) { // fog: keep the enthalpy, saturate
      airOut = saturationTemperature(hOut, d.pressure);
      xOut = humidityRatio(airOut, 1, d.pressure);
    }
    fluidOut = d.fluidInletTemperature + q / (massFlow * fp.specificHeat);

    r.capacity = q;
    // The temperature part of the capacity alone. The rest of the capacity is the latent part.
    r.sensibleCapacity = d.airMassFlow * cpAir * (d.airInletTemperature - airOut);
    r.airOutletTemperature = airOut;
    r.airOutletHumidityRatio = xOut;
    r.fluidOutletTemperature = fluidOut;
    r.fluidProperties = fp;
    r.airPressureDrop = a.pressureDrop;
  }
  r.wet = true;
  return r;
}

} // namespace

// The small addend protects whole numbers from rounding: 0.6 m over 0.025 m must give 24 tubes
// even if the division lands just below. A height of 0.61 m also gives 24.
int Coil::tubesPerRow() const { return static_cast<int>(std::floor(height / pattern.tubePitch + 1e-9)); }

int Coil::activeTubes() const { return tubesPerRow() * rows - unusedTubes; }

// The reverse of the velocity calculation in fluidSide, but with the density at the inlet
// temperature. A rating uses the mean temperature, so the velocity it reports can differ slightly.
double fluidFlowAtVelocity(const Coil &c, const Duty &d, double velocity) {
  const double di = c.pattern.tubeDiameter - 2 * c.tube.wall;
  return velocity * d.fluid.at(d.fluidInletTemperature).density * c.circuits * pi * di * di / 4;
}

Rating rateWithFluidFlow(const Coil &c, const Duty &d, double massFlow) {
  Rating r = rateDry(c, d, massFlow);
  // Set before the wet rating, which copies this result and so carries the face velocity along. A
  // mass flow of 1.2 kg/s through 0.5 m2 gives 2 m/s.
  r.faceVelocity = d.airMassFlow / standardAirDensity / c.faceArea();
  if (d.cooling && d.wetCoil && d.airInletHumidityRatio > 0) {
    const Rating wet = rateWet(c, d, massFlow, r);
    // The fins condense only where they are colder than the dew point; the larger of
    // the dry and the fully wet rating is the better estimate.
    if (wet.capacity > r.capacity && wet.airOutletHumidityRatio < d.airInletHumidityRatio) r = wet;
  }
  return r;
}

// Temperatures are entered and shown to a tenth of a kelvin; the search stops a hundred
// thousand times closer than that, where the flow is settled to its sixth digit.
constexpr double fluidOutletTolerance = 1e-6;

bool rateWithFluidOutlet(const Coil &c, const Duty &d, double target, Rating &rating) {
  // The fluid outlet temperature moves monotonically towards the inlet as the flow grows.
  double low = std::log(fluidFlowAtVelocity(c, d, 0.002));
  // The flow is sought between tube velocities of 0.002 and 5 m/s.
  double high = std::log(fluidFlowAtVelocity(c, d, 5.0));
  const double sign = d.cooling ? -1 : 1; // heating: outlet rises with the flow
  // Negative means too little flow and positive too much, in both modes. When heating towards 40
  // C, an outlet of 42 C gives +2. When cooling towards 12 C, an outlet of 11 C gives +1.
  auto offTarget = [&](double logFlow, Rating &r) {
    r = rateWithFluidFlow(c, d, std::exp(logFlow));
    return sign * (r.fluidOutletTemperature - target);
  };
  Rating atLow, atHigh;
  double fLow = offTarget(low, atLow), fHigh = offTarget(high, atHigh);
  // The target lies outside what the flow range can reach. The caller's rating is left untouched
  // in that case.
  if (fLow > 0 || fHigh < 0) return false;
  // Regula falsi on the logarithm of the flow (Illinois variant): the outlet temperature
  // follows it smoothly, so a few ratings reach the tolerance a bisection needs dozens for.
  Rating trial;
  int side = 0;
  for (int i = 0; i < 100 && high - low > 1e-12; ++i) {
    // The straight line between both ends estimates the zero: errors of -4 and +1 put the trial at
    // one fifth of the bracket from the high end. Equal errors would divide by zero, so the middle
    // is taken.
    const double x = fHigh == fLow ? (low + high) / 2 : high - fHigh * (high - low) / (fHigh - fLow);
    const double f = offTarget(std::clamp(x, low, high), trial);
    if (std::abs(f) <= fluidOutletTolerance) break;
    if (f < 0) {
      low = x, fLow = f;
      // When the same end moves twice in a row, the error stored for the other end is halved. This
      // pulls the next trial towards the end that stands still, which could otherwise stay far
      // away and slow the search.
      if (side == -1) fHigh /= 2;
      side = -1;
    } else {
      high = x, fHigh = f;
      if (side == 1) fLow /= 2;
      side = 1;
    }
  }
  // The last trial is the one that met the tolerance or at which the search ended, so the rating
  // belongs to the flow tried last.
  rating = trial;
  return true;
}

} // namespace recalc
