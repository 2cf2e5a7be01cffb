// A coil library with a simple, monotone coil: the air leaves at 80 % of the way from its
// inlet temperature to the water's outlet temperature. SOLVO_FAKE_COIL overrides results
// ("airOut=nan,capacity=-1"), and "shift=1" returns a water outlet temperature one kelvin
// off the one asked for, as a library that never settles would.
#include <recalc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
double Override(const char *name, double value) {
  const char *overrides = std::getenv("SOLVO_FAKE_COIL");
  if (!overrides) return value;
  const std::string text = overrides, key = std::string(name) + "=";
  const size_t at = text.find(key);
  if (at == std::string::npos || (at > 0 && text[at - 1] != ',')) return value;
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}
void Set(double *p, double v) {
  if (p) *p = v;
}
} // namespace

extern "C" int32_t
DLLv5(int32_t mode, int32_t, int32_t, int32_t, double, int32_t, int32_t, int32_t, double, int32_t, int32_t, int32_t,
      int32_t, double, double, double, double, double airFlowRate, double, double airInletTemperature, double, double,
      double fluidInletTemperature, double fluidOutletTemperature, double, double, double, double fluidFlowRate, double,
      double, double, double, double, double, int32_t, double, double *_airFlowRate, double *_airVelocity,
      double *_airInletTemperature, double *_airInletHumidity, double *_airOutletTemperature,
      double *_airOutletHumidity, double *_airPressureDrop, double *, double *, double *_fluidInletTemperature,
      double *_fluidOutletTemperature, double *, double *, double *, double *_fluidFlowRate, double *_fluidVelocity,
      double *_fluidPressureDrop, double *_nominalCapacity, double *_maxCapacity, double *, double *, double *,
      double *, double *, double *, double *, double *, double *, double *, double *, double *, double *, double *,
      double *, char *_code, char *, double *, double, const char *, double, double, double, double, int32_t, int32_t,
      double *, int32_t *_warnings, double *, double *, double *, double *, int32_t) {
  (void)fluidFlowRate;
  const double fluidOut =
      fluidOutletTemperature != 0 ? fluidOutletTemperature : fluidInletTemperature + (mode == 1 ? -20 : 5);
  const double airOut = airInletTemperature + 0.8 * (fluidOut - airInletTemperature);
  const double capacity = std::fabs(airFlowRate * 1.2 * 1005 * (airOut - airInletTemperature));
  Set(_airFlowRate, airFlowRate);
  Set(_airVelocity, Override("airVelocity", 2.5));
  Set(_airInletTemperature, airInletTemperature);
  Set(_airInletHumidity, 0.5);
  Set(_airOutletTemperature, Override("airOut", airOut));
  Set(_airOutletHumidity, Override("airOutHumidity", 0.1));
  Set(_airPressureDrop, Override("airDrop", 40));
  Set(_fluidInletTemperature, fluidInletTemperature);
  Set(_fluidOutletTemperature, Override("fluidOut", fluidOut + Override("shift", 0)));
  Set(_fluidFlowRate, Override("fluidFlow", capacity / (4180 * 1000 * std::fabs(fluidInletTemperature - fluidOut))));
  Set(_fluidVelocity, 1);
  Set(_fluidPressureDrop, Override("fluidDrop", 5000));
  Set(_nominalCapacity, Override("capacity", capacity));
  Set(_maxCapacity, Override("maxCapacity", 2 * capacity));
  if (_code) std::strcpy(_code, "FAKE");
  if (_warnings) *_warnings = 0;
  return static_cast<int32_t>(Override("status", 0));
}
