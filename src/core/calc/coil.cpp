#include "calc/coil.h"
#include "calc/calcerrors.h"
#include "calc/calclibrary.h"
#include "calc/replycheck.h"
#include "data/datamodule.h"
#include "sys/units.h"
#include "sys/debuglog.h"
#include "sys/translate.h"

#include <recalc.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char *const LibraryPath = "Calc/RoenEst/libREcalc.so";
constexpr int TextSize = RECALC_TEXT_SIZE;

// The entry as the library declares it.
using TDLLv5 = decltype(&DLLv5);

int &CallCount() {
  static int calls = 0;
  return calls;
}

TCalcLibrary &Library() {
  static TCalcLibrary library(LibraryPath);
  return library;
}

// The coil library's call: every parameter as a field, in the order of the call.
struct TRoenEst {
  // inputs
  int32_t mode = 0, geometry = 0, tubesType = 0, finSpacing = 0;
  double freeFinSpacing = 0;
  int32_t finType = 0, turboFins = 0, fluid = 0;
  double fluidSpecification = 0;
  int32_t headerValue1 = 0, headerValue2 = 0, circuitsType = 0, notUsedTubes = 0;
  double maxAllowFluidPressureDrop = 0, amsl = 0, foulingFactor = 0, safetyFactor = 0, airFlowRate = 0, airVelocity = 0,
         airInletTemperature = 0, airInletHumidity = 0, airOutletTemperature = 0, fluidInletTemperature = 0,
         fluidOutletTemperature = 0, fluidSuperheating = 0, fluidSubcooling = 0, tEvaporationOrCondensation = 0,
         fluidFlowRate = 0, tCondensation = 0, capacity = 0, length_ = 0, height_ = 0, nRows = 0, nCircuits = 0;
  int32_t headerConfiguration = 0;
  double percentageDehumidification = 1.0;
  // results
  double _airFlowRate = 0, _airVelocity = 0, _airInletTemperature = 0, _airInletHumidity = 0, _airOutletTemperature = 0,
         _airOutletHumidity = 0, _airPressureDrop = 0, _SHF = 0, _condensedWater = 0, _fluidInletTemperature = 0,
         _fluidOutletTemperature = 0, _fluidSuperheating = 0, _fluidSubcooling = 0, _tEvaporationOrCondensation = 0,
         _fluidFlowRate = 0, _fluidVelocity = 0, _fluidPressureDrop = 0, _nominalCapacity = 0, _maxCapacity = 0,
         _length = 0, _height = 0, _nRows = 0, _nCircuits = 0, _primarySurface = 0, _secondarySurface = 0, _volume = 0,
         _weight = 0, _airPressure = 0, _headerPressureDrop = 0, _airMassFlowRate = 0, _fluidMassFlowRate = 0,
         _inletWaterOnAir = 0, _outletWaterOnAir = 0, _inletVaporFraction = 0;
  char _code[TextSize] = {};
  char _fluidName[TextSize] = {};
  double _evaporationOrCondensationPressure = 0;
  double airProperties = 0;
  char userDefinedFluidName[TextSize] = {};
  double userDefinedFluidSpecificHeat = 0, userDefinedFluidSpecificWeight = 0, userDefinedFluidViscosity = 0,
         userDefinedFluidConductivity = 0;
  int32_t inverse = 0, timeOutMilliSeconds = 0;
  double _reynoldsNumber = 0;
  int32_t _warnings = 0;
  double _fluidSpecificHeat = 0, _fluidSpecificWeight = 0, _fluidViscosity = 0, _fluidConductivity = 0;
  int32_t checkInput = 0;
  int Status = 0; // the last call's status

  void Reset() { *this = TRoenEst(); }

  void Prepare(int coilMode, const TAircoilData &g, const TCoilInput &in) {
    mode = coilMode;
    geometry = g.Geometry;
    tubesType = g.TubesType;
    finSpacing = g.FinSpacing;
    finType = g.FinType;
    turboFins = g.TurboFins;
    headerValue1 = g.HeaderValue1;
    headerValue2 = g.HeaderValue2;
    notUsedTubes = g.NotUsedTubes;
    circuitsType = 3;
    safetyFactor = Units::PercentToFraction(g.Safety);
    // Frost protection: the library's fluid k + 1; no concentration means plain water.
    fluid = in.FSKYDD + 1;
    fluidSpecification = in.FHALT;
    if (in.FSKYDD == 0 && in.FHALT > 0) fluidSpecification = 0;
    if (fluidSpecification == 0 && fluid != 1) fluid = 1;
    airFlowRate = in.QFlow;
    airInletTemperature = in.TGI;
    airInletHumidity = Units::PercentToFraction(in.RFI);
    fluidInletTemperature = in.TVI;
    if (in.TVU != 0)
      fluidOutletTemperature = in.TVU;
    else
      fluidFlowRate = Units::LitresToCubicMetres(in.QV);
    length_ = g.Length;
    height_ = g.Height;
    nRows = g.Rows;
    nCircuits = g.Circuits;
  }

  bool Run() {
    airProperties = 2.0;
    inverse = 1;
    if (mode == 1 || mode == 2)
      Debug().Log(QString::asprintf("Calling REcalc.dll Coil=%d AirIn=%.1f FluidIn=%.1f FluidOut=%.1f", mode,
                                    airInletTemperature, fluidInletTemperature, fluidOutletTemperature));
    else
      Debug().Log(
          QString::asprintf("Calling REcalc.dll Coil=%d Temp Evap/Cond=%.1f", mode, tEvaporationOrCondensation));
    const TDLLv5 call = Library().Function<TDLLv5>("DLLv5"); // EDelayedError passes through
    int32_t status = 0;
    ++CallCount();
    try {
      status = call(
          mode, geometry, tubesType, finSpacing, freeFinSpacing, finType, turboFins, fluid, fluidSpecification,
          headerValue1, headerValue2, circuitsType, notUsedTubes, maxAllowFluidPressureDrop, amsl, foulingFactor,
          safetyFactor, airFlowRate, airVelocity, airInletTemperature, airInletHumidity, airOutletTemperature,
          fluidInletTemperature, fluidOutletTemperature, fluidSuperheating, fluidSubcooling, tEvaporationOrCondensation,
          fluidFlowRate, tCondensation, capacity, length_, height_, nRows, nCircuits, headerConfiguration,
          percentageDehumidification, &_airFlowRate, &_airVelocity, &_airInletTemperature, &_airInletHumidity,
          &_airOutletTemperature, &_airOutletHumidity, &_airPressureDrop, &_SHF, &_condensedWater,
          &_fluidInletTemperature, &_fluidOutletTemperature, &_fluidSuperheating, &_fluidSubcooling,
          &_tEvaporationOrCondensation, &_fluidFlowRate, &_fluidVelocity, &_fluidPressureDrop, &_nominalCapacity,
          &_maxCapacity, &_length, &_height, &_nRows, &_nCircuits, &_primarySurface, &_secondarySurface, &_volume,
          &_weight, &_airPressure, &_headerPressureDrop, &_airMassFlowRate, &_fluidMassFlowRate, &_inletWaterOnAir,
          &_outletWaterOnAir, &_inletVaporFraction, _code, _fluidName, &_evaporationOrCondensationPressure,
          airProperties, userDefinedFluidName, userDefinedFluidSpecificHeat, userDefinedFluidSpecificWeight,
          userDefinedFluidViscosity, userDefinedFluidConductivity, inverse, timeOutMilliSeconds, &_reynoldsNumber,
          &_warnings, &_fluidSpecificHeat, &_fluidSpecificWeight, &_fluidViscosity, &_fluidConductivity, checkInput);
    } catch (...) {
      Debug().Log(QString("Exception in %1").arg(LibraryPath));
      Status = -1;
      return false;
    }
    _code[TextSize - 1] = _fluidName[TextSize - 1] = '\0';
    if (mode == 1 || mode == 2)
      Debug().Log(QString::asprintf("Result AirOut=%.f FluidOut=%.1f", _airOutletTemperature, _fluidOutletTemperature));
    else
      Debug().Log(QString::asprintf("Result AirOut=%.f Effe=%.1f", _airOutletTemperature,
                                    Units::WattsToKilowatts(_nominalCapacity)));
    Status = status;
    if (status != 0) {
      Debug().Log(QString::asprintf("%s returned error code=%s warnings=%d", LibraryPath,
                                    qUtf8Printable(CoilStatusText(status)), _warnings));
      return false;
    }
    return true;
  }
};

std::vector<TAircoilData> Geometries(int type, const TCoilInput &in) {
  std::vector<TAircoilData> list;
  // System data: read once per program run.
  for (const QSqlRecord &row : dmData().SysRows(
           "select * from RE_COIL where TYPE = ? and AGG_SERIE = ? and AGG_SIZE = ?", {type, in.Serie, in.SIZE})) {
    TAircoilData g;
    g.Geometry = row.value("geometry").toInt();
    g.TubesType = row.value("tubestype").toInt();
    g.FinSpacing = row.value("finspacing").toInt();
    g.FinType = row.value("fintype").toInt();
    g.TurboFins = row.value("turbofins").toInt();
    g.HeaderValue1 = row.value("headervalue1").toInt();
    g.HeaderValue2 = row.value("headervalue2").toInt();
    g.NotUsedTubes = row.value("notusedtubes").toInt();
    g.Length = row.value("length").toInt();
    g.Height = row.value("height").toInt();
    g.Rows = row.value("nrows").toInt();
    g.Circuits = row.value("ncircuits").toInt();
    g.Safety = row.value("safety").toInt();
    list.push_back(g);
  }
  return list;
}

void FillOutput(const TRoenEst &r, const TAircoilData &g, TCoilOutput &out) {
  Debug().Log(QString("Using aircoil code: %1").arg(QString::fromLatin1(r._code)));
  out.TGUE = r._airOutletTemperature;
  out.RFU = Units::FractionToPercent(r._airOutletHumidity);
  out.VMSL = r._airVelocity;
  out.DPL = RoundToInt(r._airPressureDrop);
  out.TVUE = r._fluidOutletTemperature;
  out.QVE = Units::CubicMetresToLitres(r._fluidFlowRate);
  out.VMSV = r._fluidVelocity;
  out.DPV = Units::PascalsToKilopascals(r._fluidPressureDrop);
  out.EFFE = Units::WattsToKilowatts(r._nominalCapacity);
  out.ROWS = g.Rows;
  out.BattCode = QString::fromLatin1(r._code);
}

// What differs between a heating and a cooling coil; the selection and the tuning below are
// written once for both.
struct TCoilKind {
  int Mode;         // the library's mode and the RE_COIL type
  double Direction; // +1 heating (the air gets warmer), -1 cooling
  QString NotFound; // "no suitable coil" message
};

// How far the coil's result lies beyond its target: K of air temperature, or kW of capacity.
double Margin(const TCoilKind &kind, const TCoilInput &in, const TRoenEst &r) {
  if (in.TGU != 0) return kind.Direction * (r._airOutletTemperature - in.TGU);
  return Units::WattsToKilowatts(r._nominalCapacity) - in.EFF;
}
// How far below its target a result may lie and still count as meeting it.
double Tolerance(const TCoilInput &in) { return in.TGU != 0 ? 0.2 : 0.5; }

// Every result the selection reads, checked before it is used.
void CheckReply(const TCoilInput &in, const TRoenEst &r) {
  const QString raw = QString::asprintf(
      "code=%s airOut=%g airOutHum=%g airVel=%g airDp=%g fluidIn=%g fluidOut=%g fluidFlow=%g fluidVel=%g "
      "fluidDp=%g capacity=%g maxCapacity=%g",
      r._code, r._airOutletTemperature, r._airOutletHumidity, r._airVelocity, r._airPressureDrop,
      r._fluidInletTemperature, r._fluidOutletTemperature, r._fluidFlowRate, r._fluidVelocity, r._fluidPressureDrop,
      r._nominalCapacity, r._maxCapacity);
  const TReplyCheck check(LibraryPath, raw);
  check.Check("_fluidInletTemperature", r._fluidInletTemperature);
  // Air cannot leave warmer than the water comes in (heating) or colder (cooling), nor
  // the water leave beyond the air it meets.
  check.Between("_airOutletTemperature", r._airOutletTemperature, in.TGI, r._fluidInletTemperature);
  check.Between("_fluidOutletTemperature", r._fluidOutletTemperature, r._fluidInletTemperature, in.TGI);
  check.Check("_airOutletHumidity", r._airOutletHumidity, 0, 1);
  for (const auto &[field, value] : {std::pair{"_airVelocity", r._airVelocity},
                                     {"_airPressureDrop", r._airPressureDrop},
                                     {"_fluidFlowRate", r._fluidFlowRate},
                                     {"_fluidVelocity", r._fluidVelocity},
                                     {"_fluidPressureDrop", r._fluidPressureDrop},
                                     {"_nominalCapacity", r._nominalCapacity},
                                     {"_maxCapacity", r._maxCapacity}})
    check.NonNegative(field, value);
}

// One library run of a geometry, with the water outlet temperature as entered or, when
// `fluidFlow` (m³/s) is given, with that water flow. False when the library refused; the
// status is kept in `lastStatus`.
bool RunGeometry(const TCoilKind &kind, const TAircoilData &g, const TCoilInput &in, double fluidFlow, TRoenEst &r,
                 int &lastStatus) {
  TCoilInput prepared = in;
  if (fluidFlow > 0) {
    prepared.TVU = 0;
    prepared.QV = Units::CubicMetresToLitres(fluidFlow);
  }
  r.Reset();
  r.Prepare(kind.Mode, g, prepared);
  if (!r.Run()) {
    lastStatus = r.Status;
    return false;
  }
  CheckReply(in, r);
  return true;
}

// The first geometry of RE_COIL, in the table's order, that reaches the required air
// temperature or capacity; `r` then holds its run.
const TAircoilData &SelectGeometry(const TCoilKind &kind, const std::vector<TAircoilData> &geometries,
                                   const TCoilInput &in, TRoenEst &r, TProgressScope &progress) {
  if (geometries.empty())
    throw ECalcError(
        Format(Tr("Det finns inga batteridata för serie %s, storlek %s."), {QString::number(in.Serie), in.SIZE}));
  int lastStatus = 0;
  for (const TAircoilData &g : geometries) {
    bool accepted = false;
    if (RunGeometry(kind, g, in, 0, r, lastStatus))
      accepted = in.TGU != 0 ? kind.Direction * (r._airOutletTemperature - in.TGU) >= 0
                             : std::nearbyint(Units::WattsToKilowatts(r._nominalCapacity)) >= in.EFF;
    progress.Step();
    if (accepted) return g;
  }
  if (lastStatus != 0)
    throw ECalcError(kind.NotFound + "\r\n" +
                     Format(Tr("Batteriberäkningen svarade: %s"), {CoilStatusText(lastStatus)}));
  throw ECalcError(kind.NotFound);
}

// The water flow is searched in steps of the library's own calls, each a full rating; this
// many end every real search (it halves the bracket at worst, from 0.2 m/s water velocity
// up to the selection's flow: far below the tolerance within 25 calls).
constexpr int MaxTuningSteps = 25;

// With a given water outlet temperature the chosen coil is tuned to its duty: the water flow
// is lowered (the water then leaves colder when heating, warmer when cooling) until the air
// leaves within the tuning tolerance above its target. The flow stays at or above the coil's
// lowest permitted water velocity; a coil that even there does more than asked is oversized
// and keeps that lowest flow.
void TuneWaterFlow(const TCoilKind &kind, const TAircoilData &g, const TCoilInput &in, TRoenEst &r,
                   TProgressScope &progress) {
  const double band = TuningTolerance(in);
  // The aim: the middle of [target, target + 2 band], so that rounding never lands below it.
  auto offAim = [&](const TRoenEst &run) { return Margin(kind, in, run) - band; };
  double high = r._fluidFlowRate, fHigh = offAim(r);
  if (std::abs(fHigh) <= band || fHigh < 0 || !(high > 0) || !(r._fluidVelocity > 0)) return;
  const double lowest = high * LowestWaterVelocity / r._fluidVelocity;
  if (lowest >= high) return; // already at the lowest permitted flow
  TRoenEst trial;
  int lastStatus = 0;
  const bool ok = RunGeometry(kind, g, in, lowest, trial, lastStatus);
  progress.Step();
  if (!ok) return; // the library does not rate the lowest flow: keep the selection's
  double low = lowest, fLow = offAim(trial);
  if (fLow >= -band) { // even the lowest flow meets the target
    r = trial;
    return;
  }
  // Regula falsi on the logarithm of the flow (Illinois variant): the air temperature follows
  // the water flow smoothly and monotonically between the two ends.
  TRoenEst best = r;
  int side = 0;
  for (int step = 0; step < MaxTuningSteps; ++step) {
    const double a = std::log(low), b = std::log(high);
    const double x = std::exp(b - fHigh * (b - a) / (fHigh - fLow));
    if (!RunGeometry(kind, g, in, x, trial, lastStatus)) break;
    progress.Step();
    const double f = offAim(trial);
    if (f >= -band) best = trial; // meets the target
    if (std::abs(f) <= band) break;
    if (f > 0) {
      high = x, fHigh = f;
      if (side == 1) fLow /= 2;
      side = 1;
    } else {
      low = x, fLow = f;
      if (side == -1) fHigh /= 2;
      side = -1;
    }
  }
  r = best;
}

void SelectCoil(const TCoilKind &kind, const TCoilInput &in, TCoilOutput &out, IFeedback &feedback) {
  TProgressScope progress(feedback, Tr("Batteriberäkning"), 40);
  TRoenEst r;
  const std::vector<TAircoilData> geometries = Geometries(kind.Mode, in);
  const TAircoilData &chosen = SelectGeometry(kind, geometries, in, r, progress);
  const double selectedMaxCapacity = Units::WattsToKilowatts(r._maxCapacity);
  if (in.TVU != 0) TuneWaterFlow(kind, chosen, in, r, progress);
  // What the tuning may not break: the air at most the tolerance short of its target.
  if (Margin(kind, in, r) < -Tolerance(in) - 1e-9) throw ECalcError(kind.NotFound);
  FillOutput(r, chosen, out);
  // The heating coil reports the maximum capacity of the selection run, the cooling coil
  // that of the final run.
  out.EFFEM = kind.Direction > 0 ? (in.TGU != 0 ? selectedMaxCapacity : 0) : Units::WattsToKilowatts(r._maxCapacity);
}

void CalcHeatingCoil(const TCoilInput &in, TCoilOutput &out, IFeedback &feedback) {
  const bool byTemperature = in.TGU != 0;
  if (byTemperature && in.TGU < in.TGI)
    throw ECalcError(
        Tr("Eftersom inkommande lufttemperatur är högre än önskad uttemperatur behövs inget battteri, ta bort det"));
  if ((!byTemperature && in.EFF == 0) || (in.TVU == 0 && in.QV == 0))
    throw ECalcError(Tr("Fel i batteriberäkning, kontrollera indata."));
  if (in.TVU != 0 && in.TVI <= in.TVU)
    throw ECalcError(Tr("Fel i batteriberäkning, uttemperaturen är högre än intemperaturen, kontrollera indata."));
  SelectCoil({1, +1, Tr("Hittar inget passande värmebatteri.")}, in, out, feedback);
}

void CalcCoolingCoil(const TCoilInput &in, TCoilOutput &out, IFeedback &feedback) {
  const bool byTemperature = in.TGU != 0;
  if ((byTemperature && in.TGU > in.TGI) || (in.EFF == 0 && !byTemperature) || (in.TVU == 0 && in.QV == 0) ||
      (in.TVU != 0 && in.TVI > in.TVU))
    throw ECalcError(Tr("Fel i batteriberäkning, kontrollera indata."));
  SelectCoil({2, -1, Tr("Hittar inget passande kylbatteri.")}, in, out, feedback);
}

} // namespace

QString CoilStatusText(int code) {
  static const char *const names[] = {"RECALC_TIMEOUT",
                                      "RECALC_NOSOLUTIONFOUND",
                                      "RECALC_OUTOFMEMORY",
                                      "RECALC_INVALIDMODE",
                                      "RECALC_NOAIRFLOWRATEANDVELOCITYSPECIFIED",
                                      "RECALC_NOAIROUTLETTEMPERATURECOILSDATAANDNOMINALCAPACITYSPECIFIED",
                                      "RECALC_INVALIDGEOMETRY",
                                      "RECALC_INVALIDLENGTH",
                                      "RECALC_INVALIDHEIGHT",
                                      "RECALC_INVALIDAIRFLOWRATE",
                                      "RECALC_INVALIDAIRINLETTEMPERATURE",
                                      "RECALC_INVALIDAIROUTLETTEMPERATURE",
                                      "RECALC_INVALIDAIRINLETHUMIDITY",
                                      "RECALC_NOFLUIDFLOWRATEANDOUTLETTEMPERATURESPECIFIED",
                                      "RECALC_INVALIDFLUIDFLOWRATE",
                                      "RECALC_INVALIDCAPACITY",
                                      "RECALC_INVALIDTUBESTYPE",
                                      "RECALC_INVALIDFINSPACING",
                                      "RECALC_INVALIDFREEFINSPACING",
                                      "RECALC_INVALIDFINTYPE",
                                      "RECALC_INVALIDFLUID",
                                      "RECALC_INVALIDAMSL",
                                      "RECALC_INVALIDCIRCUITSTYPE",
                                      "RECALC_INVALIDFOULINGFACTOR",
                                      "RECALC_INVALIDPERCENTUALDEHUMIDIFICATION",
                                      "RECALC_INVALIDNUMBEROFROWS",
                                      "RECALC_INVALIDNUMBEROFCIRCUITS",
                                      "RECALC_INVALIDHEADERCONFIGURATION",
                                      "RECALC_INVALIDFLUIDSPECIFICATION",
                                      "RECALC_INVALIDHEADERVALUE1",
                                      "RECALC_INVALIDHEADERVALUE2",
                                      "RECALC_INVALIDNOTUSEDTUBES",
                                      "RECALC_INVALIDSAFETYFACTOR",
                                      "RECALC_INVALIDAIRPROPERTIES",
                                      "RECALC_INVALIDINVERSEMODE",
                                      "RECALC_NOMINALCAPACITYGREATERTHANMAXCAPACITY"};
  if (code >= 1001 && code <= 1036) return QString("%1 %2").arg(code).arg(names[code - 1001]);
  if (code == 1039) return "1039 RECALC_INVALIDFLUIDTEMPERATURES";
  if (code == 1040) return "1040 RECALC_INVALIDAIRTEMPERATURES";
  return QString::number(code);
}

int CoilLibraryCalls() { return CallCount(); }

double TuningTolerance(const TCoilInput &) { return 0.05; }

double CoilExcess(double outletTemperature, double wantedTemperature, double capacity, double wantedCapacity,
                  bool cooling) {
  if (wantedTemperature != 0) return (cooling ? -1 : 1) * (outletTemperature - wantedTemperature);
  return wantedCapacity != 0 ? capacity - wantedCapacity : 0;
}

bool IsOversized(double excess) { return excess > OversizeLimit; }

void CalculateCoil(const TCoilInput &input, TCoilOutput &output, IFeedback &feedback) {
  const TCalcLibraryLock lock(CalcLibraryMutex());
  output = TCoilOutput();
  if (input.CoilType == ctHeatWater)
    CalcHeatingCoil(input, output, feedback);
  else if (input.CoilType == ctCoolWater)
    CalcCoolingCoil(input, output, feedback);
}
