// Performance model of EC plug fans, shared by the stand-in fan libraries.
//
// An article is stored as its curve at maximum speed (static pressure and static
// efficiency as polynomials in the flow) plus motor and sound data. Other speeds follow
// the fan laws: dp(Q, r) = r^2 * dp_max(Q / r), eta(Q, r) = eta(Q / r).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fanmodel {

constexpr double kCurveDensity = 1.2; // kg/m3, the density the stored curves hold for
constexpr int kBands = 8;             // octave bands 63 ... 8000 Hz

struct Motor {
  double ratedPower = 0;   // W electrical input, the limit of the fan's curve
  double ratedCurrent = 0; // A at rated power
  int voltage = 0;         // V mains
  int phases = 1;
  double efficiency = 0.9; // motor with electronics at rated load
};

struct Article {
  std::string number; // the reference the caller passes
  std::string type;   // type name shown on charts
  double impellerMm = 0;
  double maxSpeed = 0;            // 1/min
  std::vector<double> pressure;   // dp_max(Q) in Pa, ascending powers of Q (m3/s)
  std::vector<double> efficiency; // static efficiency at maximum speed, same form
  Motor motor;
  double soundK = 37;                  // dB, Lw = K + 10 lg Q + 20 lg p
  std::array<double, kBands> octave{}; // band level relative to the total, dB

  double freeDelivery() const; // flow where dp_max falls to zero, m3/s
  double shutOff() const { return pressure.empty() ? 0 : pressure[0]; }
  double peakEfficiency() const;
};

struct Catalogue {
  std::vector<Article> fans;
  const Article *find(std::string_view number) const;
  // The fans of a JSON data file; nullopt when it is missing or malformed.
  static std::optional<Catalogue> load(const std::filesystem::path &file);
};

struct Sound {
  double total = 0, inlet = 0, outlet = 0; // sound power, dB
  std::array<double, kBands> inletBands{}, outletBands{};
};

// A duty point of a set of equal fans working in parallel; flows, powers and currents
// are those of the whole set.
struct OperatingPoint {
  int fans = 1;
  double flow = 0, pressure = 0, density = kCurveDensity;
  double speed = 0, speedRatio = 0;
  double shaftPower = 0, electricPower = 0;                            // W
  double fanEfficiency = 0, motorEfficiency = 0, systemEfficiency = 0; // fractions
  double current = 0;                                                  // A
  double controlVoltage = 0;                                           // V, 0-10 V in proportion to speed
  double torque = 0;                                                   // Nm, per fan
  Sound sound;
};

enum class Refusal {
  None,
  BadInput,           // flow not positive, pressure negative, density not positive, no fans
  BeyondFreeDelivery, // more flow than the fan gives at maximum speed against no pressure
  AboveMaxSpeed,      // the duty point needs more than the maximum speed
  AboveRatedPower,    // reachable in speed but beyond the motor's rated input
};

struct Duty {
  Refusal refusal = Refusal::None;
  OperatingPoint point;
  explicit operator bool() const { return refusal == Refusal::None; }
};

// The operating point that meets flow (m3/s, whole set) against static pressure (Pa).
Duty solveDuty(const Article &fan, int fans, double flow, double pressure, double density = kCurveDensity);

// Highest static pressure the set reaches at this flow: the maximum-speed curve, cut
// where the motor reaches its rated input. 0 beyond free delivery.
double availablePressure(const Article &fan, int fans, double flow, double density = kCurveDensity);

// Static pressure of the set at a speed ratio, never above the available pressure.
double pressureAtSpeed(const Article &fan, int fans, double flow, double speedRatio, double density = kCurveDensity);

// Sound power of the set at its duty point.
Sound soundPower(const Article &fan, int fans, double flow, double pressure, double fanEfficiency);

// Air density from temperature (deg C) and altitude (m), for requests that give no density.
double airDensity(double temperature, double altitude);

// The folder of the shared library this code is linked into (its data lie beside it).
std::filesystem::path ownFolder();

// A number as plain text with "." and at most this many decimals, trailing zeros dropped;
// independent of the process's locale.
std::string formatNumber(double value, int decimals);

// A number written with "." or "," as decimal separator, blanks around it allowed.
std::optional<double> parseNumber(std::string_view text);

} // namespace fanmodel
