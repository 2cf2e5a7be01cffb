#include "calc/coil.h"
#include "calc/calcerrors.h"
#include "calc/calclibrary.h"
#include "data/datamodule.h"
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
  double maxAllowFluidPressureDrop = 0, amsl = 0, foulingFactor = 0, safetyFactor = 0, airFlowRate = 0,
         airVelocity = 0, airInletTemperature = 0, airInletHumidity = 0, airOutletTemperature = 0,
         fluidInletTemperature = 0, fluidOutletTemperature = 0, fluidSuperheating = 0, fluidSubcooling = 0,
         tEvaporationOrCondensation = 0, fluidFlowRate = 0, tCondensation = 0, capacity = 0, length_ = 0,
         height_ = 0, nRows = 0, nCircuits = 0;
  int32_t headerConfiguration = 0;
  double percentageDehumidification = 1.0;
  // results
  double _airFlowRate = 0, _airVelocity = 0, _airInletTemperature = 0, _airInletHumidity = 0,
         _airOutletTemperature = 0, _airOutletHumidity = 0, _airPressureDrop = 0, _SHF = 0, _condensedWater = 0,
         _fluidInletTemperature = 0, _fluidOutletTemperature = 0, _fluidSuperheating = 0, _fluidSubcooling = 0,
         _tEvaporationOrCondensation = 0, _fluidFlowRate = 0, _fluidVelocity = 0, _fluidPressureDrop = 0,
         _nominalCapacity = 0, _maxCapacity = 0, _length = 0, _height = 0, _nRows = 0, _nCircuits = 0,
         _primarySurface = 0, _secondarySurface = 0, _volume = 0, _weight = 0, _airPressure = 0,
         _headerPressureDrop = 0, _airMassFlowRate = 0, _fluidMassFlowRate = 0, _inletWaterOnAir = 0,
         _outletWaterOnAir = 0, _inletVaporFraction = 0;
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
    safetyFactor = g.Safety / 100.0;
    // Frost protection: the library's fluid k + 1; no concentration means plain water.
    fluid = in.FSKYDD + 1;
    fluidSpecification = in.FHALT;
    if (in.FSKYDD == 0 && in.FHALT > 0) fluidSpecification = 0;
    if (fluidSpecification == 0 && fluid != 1) fluid = 1;
    airFlowRate = in.QFlow;
    airInletTemperature = in.TGI;
    airInletHumidity = in.RFI / 100;
    fluidInletTemperature = in.TVI;
    if (in.TVU != 0) fluidOutletTemperature = in.TVU;
    else fluidFlowRate = in.QV / 1000;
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
      Debug().Log(QString::asprintf("Calling REcalc.dll Coil=%d Temp Evap/Cond=%.1f", mode, tEvaporationOrCondensation));
    const TDLLv5 call = Library().Function<TDLLv5>("DLLv5"); // EDelayedError passes through
    int32_t status = 0;
    ++CallCount();
    try {
      status = call(mode, geometry, tubesType, finSpacing, freeFinSpacing, finType, turboFins, fluid,
                    fluidSpecification, headerValue1, headerValue2, circuitsType, notUsedTubes,
                    maxAllowFluidPressureDrop, amsl, foulingFactor, safetyFactor, airFlowRate, airVelocity,
                    airInletTemperature, airInletHumidity, airOutletTemperature, fluidInletTemperature,
                    fluidOutletTemperature, fluidSuperheating, fluidSubcooling, tEvaporationOrCondensation,
                    fluidFlowRate, tCondensation, capacity, length_, height_, nRows, nCircuits, headerConfiguration,
                    percentageDehumidification, &_airFlowRate, &_airVelocity, &_airInletTemperature,
                    &_airInletHumidity, &_airOutletTemperature, &_airOutletHumidity, &_airPressureDrop, &_SHF,
                    &_condensedWater, &_fluidInletTemperature, &_fluidOutletTemperature, &_fluidSuperheating,
                    &_fluidSubcooling, &_tEvaporationOrCondensation, &_fluidFlowRate, &_fluidVelocity,
                    &_fluidPressureDrop, &_nominalCapacity, &_maxCapacity, &_length, &_height, &_nRows,
                    &_nCircuits, &_primarySurface, &_secondarySurface, &_volume, &_weight, &_airPressure,
                    &_headerPressureDrop, &_airMassFlowRate, &_fluidMassFlowRate, &_inletWaterOnAir,
                    &_outletWaterOnAir, &_inletVaporFraction, _code, _fluidName,
                    &_evaporationOrCondensationPressure, airProperties, userDefinedFluidName,
                    userDefinedFluidSpecificHeat, userDefinedFluidSpecificWeight, userDefinedFluidViscosity,
                    userDefinedFluidConductivity, inverse, timeOutMilliSeconds, &_reynoldsNumber, &_warnings,
                    &_fluidSpecificHeat, &_fluidSpecificWeight, &_fluidViscosity, &_fluidConductivity,
                    checkInput);
    } catch (...) {
      Debug().Log(QString("Exception in %1").arg(LibraryPath));
      return false;
    }
    _code[TextSize - 1] = _fluidName[TextSize - 1] = '\0';
    if (mode == 1 || mode == 2)
      Debug().Log(QString::asprintf("Result AirOut=%.f FluidOut=%.1f", _airOutletTemperature, _fluidOutletTemperature));
    else
      Debug().Log(QString::asprintf("Result AirOut=%.f Effe=%.1f", _airOutletTemperature, _nominalCapacity / 1000));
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
  QSqlQuery q(dmData().SysConnection().Database());
  Exec(q, "select * from RE_COIL where TYPE = ? and AGG_SERIE = ? and AGG_SIZE = ?", {type, in.Serie, in.SIZE});
  while (q.next()) {
    TAircoilData g;
    g.Geometry = q.value("geometry").toInt();
    g.TubesType = q.value("tubestype").toInt();
    g.FinSpacing = q.value("finspacing").toInt();
    g.FinType = q.value("fintype").toInt();
    g.TurboFins = q.value("turbofins").toInt();
    g.HeaderValue1 = q.value("headervalue1").toInt();
    g.HeaderValue2 = q.value("headervalue2").toInt();
    g.NotUsedTubes = q.value("notusedtubes").toInt();
    g.Length = q.value("length").toInt();
    g.Height = q.value("height").toInt();
    g.Rows = q.value("nrows").toInt();
    g.Circuits = q.value("ncircuits").toInt();
    g.Safety = q.value("safety").toInt();
    list.push_back(g);
  }
  return list;
}

void FillOutput(const TRoenEst &r, const TAircoilData &g, TCoilOutput &out) {
  Debug().Log(QString("Using aircoil code: %1").arg(QString::fromLatin1(r._code)));
  out.TGUE = r._airOutletTemperature;
  out.RFU = r._airOutletHumidity * 100;
  out.VMSL = r._airVelocity;
  out.DPL = int(std::nearbyint(r._airPressureDrop));
  out.TVUE = r._fluidOutletTemperature;
  out.QVE = r._fluidFlowRate * 1000;
  out.VMSV = r._fluidVelocity;
  out.DPV = r._fluidPressureDrop / 1000;
  out.EFFE = r._nominalCapacity / 1000;
  out.ROWS = g.Rows;
  out.BattCode = QString::fromLatin1(r._code);
}

void CalcHeatingCoil(const TCoilInput &in, TCoilOutput &out, IFeedback &feedback) {
  const bool byTemperature = in.TGU != 0;
  if (byTemperature && in.TGU < in.TGI)
    throw ECalcError(Tr("Eftersom inkommande lufttemperatur är högre än önskad uttemperatur behövs inget battteri, ta bort det"));
  if ((!byTemperature && in.EFF == 0) || (in.TVU == 0 && in.QV == 0))
    throw ECalcError(Tr("Fel i batteriberäkning, kontrollera indata."));
  TProgressScope progress(feedback, Tr("Batteriberäkning"), 40);

  TRoenEst r;
  const TAircoilData *chosen = nullptr;
  const std::vector<TAircoilData> geometries = Geometries(1, in);
  double maxCapacity = 0;
  for (const TAircoilData &g : geometries) {
    r.Reset();
    r.Prepare(1, g, in);
    if (in.TVU != 0 && in.TVI <= in.TVU)
      throw ECalcError(Tr("Fel i batteriberäkning, uttemperaturen är högre än intemperaturen, kontrollera indata."));
    bool accepted = false;
    if (r.Run()) {
      if (byTemperature) {
        accepted = r._airOutletTemperature >= in.TGU;
        maxCapacity = r._maxCapacity / 1000;
      } else {
        accepted = std::nearbyint(r._nominalCapacity / 1000) >= in.EFF;
      }
    }
    progress.Step();
    if (accepted) {
      chosen = &g;
      break;
    }
  }
  if (!chosen) throw ECalcError(Tr("Hittar inget passande värmebatteri."));

  if (in.TVU != 0) {
    bool done = byTemperature ? r._airOutletTemperature - in.TGU < 0.2 : r._nominalCapacity / 1000 - in.EFF < 0.5;
    double t = r._fluidOutletTemperature - 1;
    auto tooClose = [&] { return t - in.TGI < 0.1 || (byTemperature && t - in.TGU < 3); };
    if (tooClose()) done = true;
    bool steppedBack = false;
    double lastFluidIn = r._fluidInletTemperature;
    while (!done && t < lastFluidIn) {
      TCoilInput tuned = in;
      tuned.TVU = t;
      r.Reset();
      r.Prepare(1, *chosen, tuned);
      bool ok = r.Run();
      lastFluidIn = r._fluidInletTemperature;
      if (ok) {
        if (steppedBack) {
          done = true;
        } else if (byTemperature) {
          const double d = r._airOutletTemperature - in.TGU;
          done = d < 0.2;
          if (d < -0.2) { // the air is now too cold: one step back, and that result is final
            t = r._fluidOutletTemperature + 1;
            steppedBack = true;
            progress.Step();
            continue;
          }
        } else {
          done = r._nominalCapacity / 1000 - in.EFF < 0.5;
        }
      } else {
        done = false;
      }
      if (!done) {
        t = r._fluidOutletTemperature - 1;
        if (tooClose()) done = true;
      }
      progress.Step();
    }
    if (!done) throw ECalcError(Tr("Hittar inget passande värmebatteri."));
  }
  FillOutput(r, *chosen, out);
  out.EFFEM = maxCapacity;
}

void CalcCoolingCoil(const TCoilInput &in, TCoilOutput &out, IFeedback &feedback) {
  const bool byTemperature = in.TGU != 0;
  const QString inputError = Tr("Fel i batteriberäkning, kontrollera indata.");
  if ((byTemperature && in.TGU > in.TGI) || (in.EFF == 0 && !byTemperature) || (in.TVU == 0 && in.QV == 0))
    throw ECalcError(inputError);
  TProgressScope progress(feedback, Tr("Batteriberäkning"), 40);

  TRoenEst r;
  const TAircoilData *chosen = nullptr;
  const std::vector<TAircoilData> geometries = Geometries(2, in);
  for (const TAircoilData &g : geometries) {
    r.Reset();
    r.Prepare(2, g, in);
    if (in.TVU != 0 && in.TVI > in.TVU) throw ECalcError(inputError);
    bool accepted = false;
    if (r.Run())
      accepted = byTemperature ? r._airOutletTemperature <= in.TGU : std::nearbyint(r._nominalCapacity / 1000) >= in.EFF;
    progress.Step();
    if (accepted) {
      chosen = &g;
      break;
    }
  }
  if (!chosen) throw ECalcError(Tr("Hittar inget passande kylbatteri."));

  if (in.TVU != 0) {
    auto isDone = [&] {
      return byTemperature ? in.TGU - r._airOutletTemperature < 0.2 : r._nominalCapacity / 1000 - in.EFF < 0.5;
    };
    bool done = isDone();
    double t = r._fluidOutletTemperature + 0.1;
    double lastFluidIn = r._fluidInletTemperature;
    while (!done && t > lastFluidIn) {
      TCoilInput tuned = in;
      tuned.TVU = t;
      r.Reset();
      r.Prepare(2, *chosen, tuned);
      const bool ok = r.Run();
      lastFluidIn = r._fluidInletTemperature;
      done = ok && isDone();
      if (!done) {
        t = r._fluidOutletTemperature + 0.1;
        if (byTemperature && in.TGU - t < 3) done = true;
      }
      progress.Step();
    }
    if (!done) throw ECalcError(Tr("Hittar inget passande kylbatteri."));
  }
  FillOutput(r, *chosen, out);
  out.EFFEM = r._maxCapacity / 1000;
}

} // namespace

QString CoilStatusText(int code) {
  static const char *const names[] = {
      "RECALC_TIMEOUT", "RECALC_NOSOLUTIONFOUND", "RECALC_OUTOFMEMORY", "RECALC_INVALIDMODE",
      "RECALC_NOAIRFLOWRATEANDVELOCITYSPECIFIED", "RECALC_NOAIROUTLETTEMPERATURECOILSDATAANDNOMINALCAPACITYSPECIFIED",
      "RECALC_INVALIDGEOMETRY", "RECALC_INVALIDLENGTH", "RECALC_INVALIDHEIGHT", "RECALC_INVALIDAIRFLOWRATE",
      "RECALC_INVALIDAIRINLETTEMPERATURE", "RECALC_INVALIDAIROUTLETTEMPERATURE", "RECALC_INVALIDAIRINLETHUMIDITY",
      "RECALC_NOFLUIDFLOWRATEANDOUTLETTEMPERATURESPECIFIED", "RECALC_INVALIDFLUIDFLOWRATE",
      "RECALC_INVALIDCAPACITY", "RECALC_INVALIDTUBESTYPE", "RECALC_INVALIDFINSPACING",
      "RECALC_INVALIDFREEFINSPACING", "RECALC_INVALIDFINTYPE", "RECALC_INVALIDFLUID", "RECALC_INVALIDAMSL",
      "RECALC_INVALIDCIRCUITSTYPE", "RECALC_INVALIDFOULINGFACTOR", "RECALC_INVALIDPERCENTUALDEHUMIDIFICATION",
      "RECALC_INVALIDNUMBEROFROWS", "RECALC_INVALIDNUMBEROFCIRCUITS", "RECALC_INVALIDHEADERCONFIGURATION",
      "RECALC_INVALIDFLUIDSPECIFICATION", "RECALC_INVALIDHEADERVALUE1", "RECALC_INVALIDHEADERVALUE2",
      "RECALC_INVALIDNOTUSEDTUBES", "RECALC_INVALIDSAFETYFACTOR", "RECALC_INVALIDAIRPROPERTIES",
      "RECALC_INVALIDINVERSEMODE", "RECALC_NOMINALCAPACITYGREATERTHANMAXCAPACITY"};
  if (code >= 1001 && code <= 1036) return QString("%1 %2").arg(code).arg(names[code - 1001]);
  if (code == 1039) return "1039 RECALC_INVALIDFLUIDTEMPERATURES";
  if (code == 1040) return "1040 RECALC_INVALIDAIRTEMPERATURES";
  return QString::number(code);
}

int CoilLibraryCalls() { return CallCount(); }

void CalculateCoil(const TCoilInput &input, TCoilOutput &output, IFeedback &feedback) {
  output = TCoilOutput();
  if (input.CoilType == ctHeatWater) CalcHeatingCoil(input, output, feedback);
  else if (input.CoilType == ctCoolWater) CalcCoolingCoil(input, output, feedback);
}
