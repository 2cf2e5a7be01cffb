#include "fanmodel.h"

#include <nlohmann/json.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>

namespace fanmodel {
namespace {

double polynomial(const std::vector<double> &c, double x) {
  double y = 0;
  for (auto it = c.rbegin(); it != c.rend(); ++it) y = y * x + *it;
  return y;
}

// Root of an increasing function on [lo, hi] where f(lo) <= 0 <= f(hi).
template <class F> double bisect(F f, double lo, double hi) {
  for (int i = 0; i < 80; ++i) {
    double mid = 0.5 * (lo + hi);
    (f(mid) < 0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Input power of the motor and its electronics for a shaft power. The losses are a
// fixed part (electronics, iron) and a part growing with the square of the load, so the
// efficiency holds up to about a third of the rated load and falls below it.
double electricPower(const Motor &m, double shaft) {
  constexpr double fixedShare = 0.35;
  double ratedShaft = m.ratedPower * m.efficiency;
  double load = shaft / ratedShaft;
  return shaft + m.ratedPower * (1 - m.efficiency) * (fixedShare + (1 - fixedShare) * load * load);
}

struct Equivalent { // one fan at the curve's density
  double flow, pressure, densityRatio;
};

Equivalent perFan(int fans, double flow, double pressure, double density) {
  return {flow / fans, pressure * kCurveDensity / density, density / kCurveDensity};
}

double curvePressure(const Article &fan, double q, double r) { // dp(q, r) at the curve's density
  return r * r * polynomial(fan.pressure, q / r);
}

double shaftPowerAt(const Article &fan, const Equivalent &e, double r) {
  if (e.flow <= 0) return 0;
  double eta = polynomial(fan.efficiency, e.flow / r);
  return e.flow * curvePressure(fan, e.flow, r) * e.densityRatio / eta;
}

// Highest speed ratio the motor allows at this flow (1 when the rated input is not reached).
double limitRatio(const Article &fan, const Equivalent &e) {
  double lowest = e.flow / fan.freeDelivery();
  auto over = [&](double r) { return electricPower(fan.motor, shaftPowerAt(fan, e, r)) - fan.motor.ratedPower; };
  if (over(1) <= 0) return 1;
  return bisect(over, lowest, 1);
}

} // namespace

double Article::freeDelivery() const {
  auto p = [&](double q) { return -polynomial(pressure, q); };
  double hi = 1e-3;
  while (p(hi) < 0 && hi < 1e4) hi *= 2;
  return bisect(p, 0, hi);
}

double Article::peakEfficiency() const {
  double best = 0, free = freeDelivery();
  for (int i = 1; i <= 400; ++i) best = std::max(best, polynomial(efficiency, free * i / 400));
  return best;
}

const Article *Catalogue::find(std::string_view number) const {
  auto it = std::find_if(fans.begin(), fans.end(), [&](const Article &a) { return a.number == number; });
  return it == fans.end() ? nullptr : &*it;
}

std::optional<Catalogue> Catalogue::load(const std::filesystem::path &file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("fans") || !doc["fans"].is_array()) return std::nullopt;
  Catalogue cat;
  try {
    for (const auto &f : doc["fans"]) {
      Article a;
      a.number = f.at("article").get<std::string>();
      a.type = f.value("type", a.number);
      a.impellerMm = f.at("impeller_mm").get<double>();
      a.maxSpeed = f.at("n_max").get<double>();
      a.pressure = f.at("pressure_pa").get<std::vector<double>>();
      a.efficiency = f.at("efficiency").get<std::vector<double>>();
      const auto &m = f.at("motor");
      a.motor = {m.at("rated_power_w").get<double>(), m.at("rated_current_a").get<double>(), m.at("voltage").get<int>(),
                 m.value("phases", 1), m.at("efficiency").get<double>()};
      const auto &s = f.at("sound");
      a.soundK = s.at("k_db").get<double>();
      auto bands = s.at("octave_db").get<std::vector<double>>();
      if (a.number.empty() || a.maxSpeed <= 0 || a.pressure.empty() || a.shutOff() <= 0 || a.efficiency.empty() ||
          a.motor.ratedPower <= 0 || a.motor.efficiency <= 0 || bands.size() != kBands)
        return std::nullopt;
      std::copy(bands.begin(), bands.end(), a.octave.begin());
      cat.fans.push_back(std::move(a));
    }
  } catch (const nlohmann::json::exception &) {
    return std::nullopt;
  }
  return cat;
}

Sound soundPower(const Article &fan, int fans, double flow, double pressure, double fanEfficiency) {
  // Fans away from their best efficiency are louder (penalty by per cent of the peak).
  int share = static_cast<int>(std::floor(100 * fanEfficiency / fan.peakEfficiency() + 1e-9));
  double penalty = share >= 90 ? 0 : share >= 85 ? 3 : share >= 75 ? 6 : share >= 65 ? 9 : 12;
  double q = std::max(flow / fans, 1e-6), p = std::max(pressure, 1.0);
  Sound s;
  s.total = fan.soundK + 10 * std::log10(q) + 20 * std::log10(p) + penalty + 10 * std::log10(fans);
  s.inlet = s.outlet = s.total - 3; // each side radiates about half
  for (int i = 0; i < kBands; ++i) s.inletBands[i] = s.outletBands[i] = s.inlet + fan.octave[i];
  return s;
}

Duty solveDuty(const Article &fan, int fans, double flow, double pressure, double density) {
  Duty d;
  if (fans < 1 || !(flow > 0) || !(pressure >= 0) || !(density > 0) || !std::isfinite(flow) ||
      !std::isfinite(pressure) || !std::isfinite(density)) {
    d.refusal = Refusal::BadInput;
    return d;
  }
  Equivalent e = perFan(fans, flow, pressure, density);
  double free = fan.freeDelivery();
  if (e.flow > free) {
    d.refusal = Refusal::BeyondFreeDelivery;
    return d;
  }
  auto shortfall = [&](double r) { return curvePressure(fan, e.flow, r) - e.pressure; };
  if (shortfall(1) < -1e-9 * e.pressure) {
    d.refusal = Refusal::AboveMaxSpeed;
    return d;
  }
  double r = bisect(shortfall, e.flow / free, 1);
  double eta = polynomial(fan.efficiency, e.flow / r);
  if (eta <= 0) {
    d.refusal = Refusal::BeyondFreeDelivery;
    return d;
  }
  double shaft = e.flow * pressure / eta;
  double electric = electricPower(fan.motor, shaft);
  if (electric > fan.motor.ratedPower * (1 + 1e-9)) {
    d.refusal = Refusal::AboveRatedPower;
    return d;
  }
  OperatingPoint &op = d.point;
  op.fans = fans;
  op.flow = flow;
  op.pressure = pressure;
  op.density = density;
  op.speedRatio = r;
  op.speed = r * fan.maxSpeed;
  op.shaftPower = shaft * fans;
  op.electricPower = electric * fans;
  op.fanEfficiency = eta;
  op.motorEfficiency = shaft / electric;
  op.systemEfficiency = e.flow * pressure / electric;
  op.current = fan.motor.ratedCurrent * electric / fan.motor.ratedPower * fans;
  op.controlVoltage = 10 * r;
  op.torque = shaft / (2 * std::numbers::pi * op.speed / 60);
  op.sound = soundPower(fan, fans, flow, pressure, eta);
  return d;
}

double availablePressure(const Article &fan, int fans, double flow, double density) {
  Equivalent e = perFan(fans, std::max(flow, 0.0), 0, density);
  if (e.flow > fan.freeDelivery()) return 0;
  double r = limitRatio(fan, e);
  return curvePressure(fan, e.flow, r) * e.densityRatio;
}

double pressureAtSpeed(const Article &fan, int fans, double flow, double speedRatio, double density) {
  Equivalent e = perFan(fans, std::max(flow, 0.0), 0, density);
  if (speedRatio <= 0 || e.flow > speedRatio * fan.freeDelivery()) return 0;
  double atSpeed = curvePressure(fan, e.flow, speedRatio) * e.densityRatio;
  return std::min(atSpeed, availablePressure(fan, fans, flow, density));
}

double airDensity(double temperature, double altitude) {
  double pressure = 101325 * std::pow(1 - 2.25577e-5 * altitude, 5.25588); // standard atmosphere
  return pressure / (287.05 * (temperature + 273.15));
}

std::filesystem::path ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) == 0 || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

std::string formatNumber(double value, int decimals) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  std::string text(buf, end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

std::optional<double> parseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty() || text.size() > 64) return std::nullopt;
  std::string plain(text);
  std::replace(plain.begin(), plain.end(), ',', '.');
  const char *first = plain.data() + (plain.front() == '+' ? 1 : 0);
  double value = 0;
  auto [end, ec] = std::from_chars(first, plain.data() + plain.size(), value);
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

} // namespace fanmodel
