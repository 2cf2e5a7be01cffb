// The library's entry DLLv5: checks the call, rates the coil, writes the results.
#include "recalc.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "coil_data.h"
#include "coil_model.h"

namespace {

using namespace recalc;

const char *const version =
    "REcalc 5 (stand-in library): reference model computed from physics, not the maker's published data";

struct Inputs {
  int mode, geometry, tubesType, finSpacing;
  double freeFinSpacing;
  int finType, turboFins, fluid;
  double fluidSpecification;
  int headerValue1, headerValue2, circuitsType, notUsedTubes;
  double maxAllowFluidPressureDrop, amsl, foulingFactor, safetyFactor, airFlowRate, airVelocity;
  double airInletTemperature, airInletHumidity, airOutletTemperature, fluidInletTemperature;
  double fluidOutletTemperature, fluidFlowRate, capacity, length, height, nRows, nCircuits;
  int headerConfiguration;
  double percentageDehumidification, airProperties;
  const char *userFluidName;
  double userSpecificHeat, userDensity, userViscosity, userConductivity;
  int inverse;
};

struct Results {
  double airFlowRate, airVelocity, airInletTemperature, airInletHumidity, airOutletTemperature;
  double airOutletHumidity, airPressureDrop, shf, condensedWater, fluidInletTemperature;
  double fluidOutletTemperature, fluidFlowRate, fluidVelocity, fluidPressureDrop, nominalCapacity;
  double maxCapacity, length, height, nRows, nCircuits, primarySurface, secondarySurface, volume, weight;
  double airPressure, headerPressureDrop, airMassFlowRate, fluidMassFlowRate, inletWaterOnAir;
  double outletWaterOnAir, reynoldsNumber, fluidSpecificHeat, fluidDensity, fluidViscosity, fluidConductivity;
  int warnings;
  std::string code, fluidName;
};

// The coil data beside the library, read once.
const CoilData *coilData() {
  static std::once_flag once;
  static std::optional<CoilData> data;
  std::call_once(once, [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&DLLv5), &info) || !info.dli_fname) return;
    try {
      data = loadCoilData(std::filesystem::path(info.dli_fname).parent_path());
    } catch (const std::exception &) {}
  });
  return data ? &*data : nullptr;
}

bool isWhole(double v) { return std::abs(v - std::round(v)) < 1e-9; }

// Checks the call and builds the coil and its duty; 0 or a status code.
int prepare(const Inputs &in, const CoilData &data, Coil &coil, Duty &duty) {
  if (in.mode != 1 && in.mode != 2) return RECALC_INVALIDMODE;
  if (in.airFlowRate <= 0 && in.airVelocity <= 0) return RECALC_NOAIRFLOWRATEANDVELOCITYSPECIFIED;
  const auto pattern = data.geometries.find(in.geometry);
  if (pattern == data.geometries.end()) return RECALC_INVALIDGEOMETRY;
  const double length = in.length / 1000, height = in.height / 1000;
  if (!data.length.holds(length)) return RECALC_INVALIDLENGTH;
  if (!data.height.holds(height) || height < pattern->second.tubePitch) return RECALC_INVALIDHEIGHT;
  if (in.airFlowRate < 0 || in.airVelocity < 0) return RECALC_INVALIDAIRFLOWRATE;
  if (!(in.airInletTemperature >= -50 && in.airInletTemperature <= 80)) return RECALC_INVALIDAIRINLETTEMPERATURE;
  if (in.airOutletTemperature != 0 && !(in.airOutletTemperature >= -50 && in.airOutletTemperature <= 120))
    return RECALC_INVALIDAIROUTLETTEMPERATURE;
  if (!(in.airInletHumidity >= 0 && in.airInletHumidity <= 1)) return RECALC_INVALIDAIRINLETHUMIDITY;
  if (in.fluidFlowRate <= 0 && in.fluidOutletTemperature == 0)
    return RECALC_NOFLUIDFLOWRATEANDOUTLETTEMPERATURESPECIFIED;
  if (in.fluidFlowRate < 0 || !std::isfinite(in.fluidFlowRate)) return RECALC_INVALIDFLUIDFLOWRATE;
  if (!(in.capacity >= 0)) return RECALC_INVALIDCAPACITY;
  const auto tube = data.tubeTypes.find(in.tubesType);
  if (tube == data.tubeTypes.end()) return RECALC_INVALIDTUBESTYPE;
  double finPitch = in.finSpacing / 10000.0;
  if (in.finSpacing < 0 || (in.finSpacing > 0 && !data.finPitch.holds(finPitch))) return RECALC_INVALIDFINSPACING;
  if (in.finSpacing == 0) {
    finPitch = in.freeFinSpacing / 1000;
    if (!data.finPitch.holds(finPitch))
      return in.freeFinSpacing == 0 ? RECALC_INVALIDFINSPACING : RECALC_INVALIDFREEFINSPACING;
  }
  const auto fin = data.finTypes.find(in.finType);
  if (fin == data.finTypes.end()) return RECALC_INVALIDFINTYPE;
  const auto surface = data.finSurfaces.find(in.turboFins);
  if (surface == data.finSurfaces.end()) return RECALC_INVALIDFINTYPE;
  if (in.fluid < 1 || in.fluid > 4) return RECALC_INVALIDFLUID;
  if (in.fluid == 4 &&
      !(in.userSpecificHeat > 0 && in.userDensity > 0 && in.userViscosity > 0 && in.userConductivity > 0))
    return RECALC_INVALIDFLUID;
  if (!(in.amsl >= -500 && in.amsl <= 4000)) return RECALC_INVALIDAMSL;
  if (in.circuitsType < 1 || in.circuitsType > 3) return RECALC_INVALIDCIRCUITSTYPE;
  if (!(in.foulingFactor >= 0 && in.foulingFactor <= 0.002)) return RECALC_INVALIDFOULINGFACTOR;
  if (!(in.percentageDehumidification >= 0 && in.percentageDehumidification <= 100))
    return RECALC_INVALIDPERCENTUALDEHUMIDIFICATION;
  if (!isWhole(in.nRows) || !data.rows.holds(in.nRows)) return RECALC_INVALIDNUMBEROFROWS;
  if (in.headerConfiguration < 0 || in.headerConfiguration > 2) return RECALC_INVALIDHEADERCONFIGURATION;
  if (!(in.fluidSpecification >= 0 && in.fluidSpecification <= 60)) return RECALC_INVALIDFLUIDSPECIFICATION;
  if (!data.headerDiameter.holds(in.headerValue1 / 1000.0)) return RECALC_INVALIDHEADERVALUE1;
  if (!data.headerDiameter.holds(in.headerValue2 / 1000.0)) return RECALC_INVALIDHEADERVALUE2;

  coil = {pattern->second,
          tube->second,
          fin->second,
          surface->second,
          finPitch,
          length,
          height,
          static_cast<int>(in.nRows),
          1,
          in.notUsedTubes,
          in.headerValue1 / 1000.0,
          in.headerValue2 / 1000.0,
          data.returnBendLoss};
  if (in.notUsedTubes < 0 || coil.activeTubes() < 1) return RECALC_INVALIDNOTUSEDTUBES;
  if (in.circuitsType == 3) {
    if (!isWhole(in.nCircuits) || in.nCircuits < 1 || in.nCircuits > coil.activeTubes())
      return RECALC_INVALIDNUMBEROFCIRCUITS;
    coil.circuits = static_cast<int>(in.nCircuits);
  } else {
    coil.circuits = std::max(1, std::min(coil.tubesPerRow(), coil.activeTubes()) / (in.circuitsType == 1 ? 2 : 1));
  }
  if (!(in.safetyFactor >= 0 && in.safetyFactor <= 0.5)) return RECALC_INVALIDSAFETYFACTOR;
  if (in.airProperties != 1 && in.airProperties != 2) return RECALC_INVALIDAIRPROPERTIES;
  if (in.inverse != 1) return RECALC_INVALIDINVERSEMODE;

  const bool cooling = in.mode == 2;
  // The fluid must be able to heat (cool) the air, and leave cooler (warmer) than it came.
  const double sign = cooling ? -1 : 1;
  if (sign * (in.fluidInletTemperature - in.airInletTemperature) <= 0) return RECALC_INVALIDFLUIDTEMPERATURES;
  if (in.fluidOutletTemperature != 0 && sign * (in.fluidInletTemperature - in.fluidOutletTemperature) <= 0)
    return RECALC_INVALIDFLUIDTEMPERATURES;
  if (in.airOutletTemperature != 0 && sign * (in.airOutletTemperature - in.airInletTemperature) <= 0)
    return RECALC_INVALIDAIRTEMPERATURES;

  duty.cooling = cooling;
  duty.pressure = pressureAtAltitude(in.amsl);
  duty.airInletTemperature = in.airInletTemperature;
  duty.airInletHumidityRatio = humidityRatio(in.airInletTemperature, in.airInletHumidity, duty.pressure);
  const double volumeFlow = in.airFlowRate > 0 ? in.airFlowRate : in.airVelocity * coil.faceArea();
  const double density = in.airProperties == 2 ? 1.2 : duty.pressure / (287.05 * (in.airInletTemperature + 273.15));
  duty.airMassFlow = volumeFlow * density;
  duty.fluid.kind = static_cast<FluidKind>(in.fluid);
  duty.fluid.glycolShare = in.fluid == 2 || in.fluid == 3 ? in.fluidSpecification / 100 : 0;
  duty.fluid.userDefined = {in.userDensity, in.userSpecificHeat, in.userViscosity, in.userConductivity};
  duty.fluid.userName = in.userFluidName ? in.userFluidName : "";
  duty.fluidInletTemperature = in.fluidInletTemperature;
  duty.foulingFactor = in.foulingFactor;
  duty.surfaceAllowance = in.safetyFactor;
  duty.wetCoil = cooling && in.percentageDehumidification > 0;
  return RECALC_OK;
}

bool rate(const Coil &coil, const Duty &duty, const Inputs &in, Rating &r) {
  if (in.fluidOutletTemperature != 0) return rateWithFluidOutlet(coil, duty, in.fluidOutletTemperature, r);
  r = rateWithFluidFlow(coil, duty, in.fluidFlowRate * duty.fluid.at(duty.fluidInletTemperature).density);
  return true;
}

// The largest fluid flow the coil takes: 2 m/s, or the flow at the allowed pressure drop.
double largestFluidFlow(const Coil &coil, const Duty &duty, double allowedPressureDrop, double velocityLimit) {
  double high = fluidFlowAtVelocity(coil, duty, velocityLimit);
  if (allowedPressureDrop <= 0) return high;
  auto drop = [&](double flow) {
    const Rating r = rateWithFluidFlow(coil, duty, flow);
    return r.tubePressureDrop + r.headerPressureDrop;
  };
  if (drop(high) <= allowedPressureDrop) return high;
  double low = high * 1e-4;
  for (int i = 0; i < 60; ++i) {
    const double mid = std::sqrt(low * high);
    (drop(mid) > allowedPressureDrop ? high : low) = mid;
  }
  return low;
}

std::string coilCode(const Inputs &in, const Coil &coil) {
  char text[RECALC_TEXT_SIZE];
  std::snprintf(text, sizeof text, "RE%d-%c%dR-FP%02.0f%s-%04.0fx%04.0f-%dC", in.geometry, in.mode == 2 ? 'K' : 'V',
                coil.rows, coil.finPitch * 1e4, in.turboFins ? "T" : "", coil.length * 1000, coil.height * 1000,
                coil.circuits);
  return text;
}

int calculate(const Inputs &in, bool checkOnly, Results &out) {
  const CoilData *data = coilData();
  if (!data) return RECALC_INVALIDGEOMETRY;
  Coil coil{};
  Duty duty{};
  if (const int status = prepare(in, *data, coil, duty)) return status;
  if (checkOnly) return RECALC_OK;

  Rating r{};
  if (!rate(coil, duty, in, r)) return RECALC_NOSOLUTIONFOUND;
  if (in.circuitsType == 1) { // circuits for about 1 m/s at the flow found
    coil.circuits = std::clamp(
        static_cast<int>(std::lround(r.fluidMassFlow / fluidFlowAtVelocity(coil, duty, 1.0) * coil.circuits)), 1,
        coil.activeTubes());
    if (!rate(coil, duty, in, r)) return RECALC_NOSOLUTIONFOUND;
  }
  const double largest =
      std::max(r.fluidMassFlow, largestFluidFlow(coil, duty, in.maxAllowFluidPressureDrop, data->fluidVelocity.high));
  const double maxCapacity = std::max(r.capacity, rateWithFluidFlow(coil, duty, largest).capacity);

  const FluidProperties &fp = r.fluidProperties;
  out.airFlowRate = in.airFlowRate > 0 ? in.airFlowRate : in.airVelocity * coil.faceArea();
  out.airVelocity = out.airFlowRate / coil.faceArea();
  out.airInletTemperature = in.airInletTemperature;
  out.airInletHumidity = in.airInletHumidity;
  out.airOutletTemperature = r.airOutletTemperature;
  out.airOutletHumidity = relativeHumidity(r.airOutletTemperature, r.airOutletHumidityRatio, duty.pressure);
  out.airPressureDrop = r.airPressureDrop;
  out.shf = r.capacity > 0 ? r.sensibleCapacity / r.capacity : 1;
  out.condensedWater = duty.airMassFlow * (duty.airInletHumidityRatio - r.airOutletHumidityRatio) * 3600;
  out.fluidInletTemperature = in.fluidInletTemperature;
  out.fluidOutletTemperature = r.fluidOutletTemperature;
  out.fluidFlowRate = r.fluidMassFlow / duty.fluid.at(in.fluidInletTemperature).density; // at the inlet, as given
  out.fluidVelocity = r.fluidVelocity;
  out.fluidPressureDrop = r.tubePressureDrop + r.headerPressureDrop;
  out.nominalCapacity = r.capacity;
  out.maxCapacity = maxCapacity;
  out.length = coil.length * 1000;
  out.height = coil.height * 1000;
  out.nRows = coil.rows;
  out.nCircuits = coil.circuits;
  out.primarySurface = r.primarySurface;
  out.secondarySurface = r.secondarySurface;
  out.volume = r.internalVolume * 1000;
  out.weight = r.weight;
  out.airPressure = duty.pressure;
  out.headerPressureDrop = r.headerPressureDrop;
  out.airMassFlowRate = duty.airMassFlow;
  out.fluidMassFlowRate = r.fluidMassFlow;
  out.inletWaterOnAir = duty.airInletHumidityRatio;
  out.outletWaterOnAir = r.airOutletHumidityRatio;
  out.reynoldsNumber = r.fluidReynolds;
  out.fluidSpecificHeat = fp.specificHeat;
  out.fluidDensity = fp.density;
  out.fluidViscosity = fp.viscosity;
  out.fluidConductivity = fp.conductivity;
  out.code = coilCode(in, coil);
  out.fluidName = duty.fluid.name();

  if (in.maxAllowFluidPressureDrop > 0 && out.fluidPressureDrop > in.maxAllowFluidPressureDrop) out.warnings |= 1;
  if (!data->fluidVelocity.holds(r.fluidVelocity)) out.warnings |= 2;
  if (out.airVelocity > data->maxFaceVelocity) out.warnings |= 4;
  if (std::min(in.fluidInletTemperature, r.fluidOutletTemperature) < duty.fluid.freezingPoint() + 2) out.warnings |= 8;
  if (r.fluidReynolds < 2300) out.warnings |= 16;
  if (in.capacity > 0 && in.capacity > maxCapacity) return RECALC_NOMINALCAPACITYGREATERTHANMAXCAPACITY;
  return RECALC_OK;
}

void put(double *target, double value) {
  if (target) *target = value;
}

void putText(char *target, const std::string &text) {
  if (!target) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(RECALC_TEXT_SIZE - 1));
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

} // namespace

extern "C" {

int32_t
DLLv5(int32_t mode, int32_t geometry, int32_t tubesType, int32_t finSpacing, double freeFinSpacing, int32_t finType,
      int32_t turboFins, int32_t fluid, double fluidSpecification, int32_t headerValue1, int32_t headerValue2,
      int32_t circuitsType, int32_t notUsedTubes, double maxAllowFluidPressureDrop, double amsl, double foulingFactor,
      double safetyFactor, double airFlowRate, double airVelocity, double airInletTemperature, double airInletHumidity,
      double airOutletTemperature, double fluidInletTemperature, double fluidOutletTemperature,
      double /*fluidSuperheating*/, double /*fluidSubcooling*/, double /*tEvaporationOrCondensation*/,
      double fluidFlowRate, double /*tCondensation*/, double capacity, double length_, double height_, double nRows,
      double nCircuits, int32_t headerConfiguration, double percentageDehumidification, double *_airFlowRate,
      double *_airVelocity, double *_airInletTemperature, double *_airInletHumidity, double *_airOutletTemperature,
      double *_airOutletHumidity, double *_airPressureDrop, double *_SHF, double *_condensedWater,
      double *_fluidInletTemperature, double *_fluidOutletTemperature, double *_fluidSuperheating,
      double *_fluidSubcooling, double *_tEvaporationOrCondensation, double *_fluidFlowRate, double *_fluidVelocity,
      double *_fluidPressureDrop, double *_nominalCapacity, double *_maxCapacity, double *_length, double *_height,
      double *_nRows, double *_nCircuits, double *_primarySurface, double *_secondarySurface, double *_volume,
      double *_weight, double *_airPressure, double *_headerPressureDrop, double *_airMassFlowRate,
      double *_fluidMassFlowRate, double *_inletWaterOnAir, double *_outletWaterOnAir, double *_inletVaporFraction,
      char *_code, char *_fluidName, double *_evaporationOrCondensationPressure, double airProperties,
      const char *userDefinedFluidName, double userDefinedFluidSpecificHeat, double userDefinedFluidSpecificWeight,
      double userDefinedFluidViscosity, double userDefinedFluidConductivity, int32_t inverse,
      int32_t /*timeOutMilliSeconds*/, double *_reynoldsNumber, int32_t *_warnings, double *_fluidSpecificHeat,
      double *_fluidSpecificWeight, double *_fluidViscosity, double *_fluidConductivity, int32_t checkInput) {
  const Inputs in{mode,
                  geometry,
                  tubesType,
                  finSpacing,
                  freeFinSpacing,
                  finType,
                  turboFins,
                  fluid,
                  fluidSpecification,
                  headerValue1,
                  headerValue2,
                  circuitsType,
                  notUsedTubes,
                  maxAllowFluidPressureDrop,
                  amsl,
                  foulingFactor,
                  safetyFactor,
                  airFlowRate,
                  airVelocity,
                  airInletTemperature,
                  airInletHumidity,
                  airOutletTemperature,
                  fluidInletTemperature,
                  fluidOutletTemperature,
                  fluidFlowRate,
                  capacity,
                  length_,
                  height_,
                  nRows,
                  nCircuits,
                  headerConfiguration,
                  percentageDehumidification,
                  airProperties,
                  userDefinedFluidName,
                  userDefinedFluidSpecificHeat,
                  userDefinedFluidSpecificWeight,
                  userDefinedFluidViscosity,
                  userDefinedFluidConductivity,
                  inverse};
  Results out{};
  int status;
  try {
    status = calculate(in, checkInput != 0, out);
  } catch (const std::bad_alloc &) {
    status = RECALC_OUTOFMEMORY;
    out = Results{};
  }
  for (auto [target, value] : {std::pair{_airFlowRate, out.airFlowRate},
                               {_airVelocity, out.airVelocity},
                               {_airInletTemperature, out.airInletTemperature},
                               {_airInletHumidity, out.airInletHumidity},
                               {_airOutletTemperature, out.airOutletTemperature},
                               {_airOutletHumidity, out.airOutletHumidity},
                               {_airPressureDrop, out.airPressureDrop},
                               {_SHF, out.shf},
                               {_condensedWater, out.condensedWater},
                               {_fluidInletTemperature, out.fluidInletTemperature},
                               {_fluidOutletTemperature, out.fluidOutletTemperature},
                               {_fluidSuperheating, 0.0},
                               {_fluidSubcooling, 0.0},
                               {_tEvaporationOrCondensation, 0.0},
                               {_fluidFlowRate, out.fluidFlowRate},
                               {_fluidVelocity, out.fluidVelocity},
                               {_fluidPressureDrop, out.fluidPressureDrop},
                               {_nominalCapacity, out.nominalCapacity},
                               {_maxCapacity, out.maxCapacity},
                               {_length, out.length},
                               {_height, out.height},
                               {_nRows, out.nRows},
                               {_nCircuits, out.nCircuits},
                               {_primarySurface, out.primarySurface},
                               {_secondarySurface, out.secondarySurface},
                               {_volume, out.volume},
                               {_weight, out.weight},
                               {_airPressure, out.airPressure},
                               {_headerPressureDrop, out.headerPressureDrop},
                               {_airMassFlowRate, out.airMassFlowRate},
                               {_fluidMassFlowRate, out.fluidMassFlowRate},
                               {_inletWaterOnAir, out.inletWaterOnAir},
                               {_outletWaterOnAir, out.outletWaterOnAir},
                               {_inletVaporFraction, 0.0},
                               {_evaporationOrCondensationPressure, 0.0},
                               {_reynoldsNumber, out.reynoldsNumber},
                               {_fluidSpecificHeat, out.fluidSpecificHeat},
                               {_fluidSpecificWeight, out.fluidDensity},
                               {_fluidViscosity, out.fluidViscosity},
                               {_fluidConductivity, out.fluidConductivity}})
    put(target, value);
  putText(_code, out.code);
  putText(_fluidName, out.fluidName);
  if (_warnings) *_warnings = out.warnings;
  return status;
}

const char *REcalcVersion(void) { return version; }

// The library's version data by the names of a file's version resource, as the program's
// about box reads them from every calculation library.
RECALC_EXPORT const char *GetLibraryVersionString(const char *name) {
  if (!name) return "";
  const std::string_view n(name);
  if (n == "FileVersion" || n == "ProductVersion") return SOLVO_CALC_VERSION;
  if (n == "ProductName") return "REcalc";
  if (n == "CompanyName") return "Solvo";
  if (n == "FileDescription") return "REcalc water and DX coils, reference model (not the maker's published data)";
  return "";
}

} // extern "C"
