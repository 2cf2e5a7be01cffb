#include "calc/airstates.h"

#include "calc/calc.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/feedback.h"
#include "sys/translate.h"

#include <cmath>

namespace {

constexpr double StandardDensity = 1.2;  // kg/m³
constexpr double HighestAltitude = 4000; // m

// A value of the calculation results; a unit without it is not calculated.
double Result(const TAggregatePart *part, const char *name) {
  const TDataList *calc = part ? part->CalcData() : nullptr;
  const double value = calc && calc->CurrentRow() ? calc->AsFloatDef(name, NAN) : NAN;
  if (!std::isfinite(value)) throw ECalcError(Tr("Aggregatet är inte beräknat; beräkna det först."));
  return value;
}

// The wheel rated by its library at the season's air; the supply and exhaust states after it.
void RateWheel(TAggregate &aggregate, double pressure, const TAirState &outdoor, const TAirState &extract,
               TAirState &supplyOut, TAirState &exhaustOut) {
  TSilentFeedback quiet;
  TRotorExchangerInput in = TCalc(aggregate, quiet).GetRotorExchangerInput();
  in.TGT = outdoor.T;
  in.RFT = outdoor.RH;
  in.TGF = extract.T;
  in.RFF = extract.RH;
  in.Pressure = pressure;
  TRotorExchangerResult r;
  CalculateRotorExchanger(in, r);
  supplyOut = AirState(r.TGUT, MoistureContent(r.TGUT, r.RFUT, pressure), pressure);
  exhaustOut = AirState(r.TGUF, MoistureContent(r.TGUF, r.RFUF, pressure), pressure);
}

struct TSeasonInput {
  double OutdoorT, OutdoorRH, ExtractT, ExtractRH;
  bool Winter;
};

TSeasonStates Season(TAggregate &a, const TSeasonInput &s, double pressure) {
  TSeasonStates st;
  auto &p = st.Points;
  st.SupplyMass = StandardDensity * a.FlowSa();
  st.HasExtract = !a.IsSupplyOnly() && a.FlowEa() > 0;
  st.ExtractMass = st.HasExtract ? StandardDensity * a.FlowEa() : 0;
  // A unit whose supply fan has no duty point has not been calculated.
  st.SupplyFanPower = Result(a.FindPart(ptFan, AsIn), "ELEFF");
  if (!(st.SupplyMass > 0) || !(st.SupplyFanPower > 0))
    throw ECalcError(Tr("Aggregatet är inte beräknat; beräkna det först."));

  p[spOutdoor] = AirState(s.OutdoorT, MoistureContent(s.OutdoorT, s.OutdoorRH, pressure), pressure);
  // Summer extract air: the outdoor air's moisture at the room's temperature.
  p[spExtract] =
      AirState(s.ExtractT, s.Winter ? MoistureContent(s.ExtractT, s.ExtractRH, pressure) : p[spOutdoor].X, pressure);
  p[spSupplyAfterWheel] = p[spOutdoor];
  p[spExhaust] = p[spExtract];
  // In summer a wheel that would heat the outdoor air stands still.
  st.WheelRunning = st.HasExtract && a.FindPart(ptExchanger) && (s.Winter || s.OutdoorT > s.ExtractT);
  if (st.WheelRunning) RateWheel(a, pressure, p[spOutdoor], p[spExtract], p[spSupplyAfterWheel], p[spExhaust]);

  const TAirState &heaterIn = p[spSupplyAfterWheel];
  p[spAfterHeater] = heaterIn;
  const TAggregatePart *heater = a.HeaterType() == 2 || a.HeaterType() == 3 ? a.FindPart(ptHeater, AsIn) : nullptr;
  if (heater && s.Winter) {
    const double out = Result(heater, "TGUE");
    const double power = Result(heater, a.HeaterType() == 3 ? "EFFEKT" : "EFFE");
    if (out > heaterIn.T && power > 0) {
      p[spAfterHeater] = AirState(out, heaterIn.X, pressure);
      st.HeaterPower = power;
      st.HeaterOn = true;
    }
  } else if (heater) {
    const double wanted = heater->TechData() ? heater->TechData()->AsFloatDef("TGU", 0) : 0;
    if (std::isfinite(wanted) && wanted > heaterIn.T) {
      p[spAfterHeater] = AirState(wanted, heaterIn.X, pressure);
      st.HeaterPower = st.SupplyMass * (p[spAfterHeater].H - heaterIn.H);
      st.HeaterOn = true;
    }
  }
  const TAirState &fanIn = p[spAfterHeater];
  const double specificHeat = 1.006 + 0.00186 * fanIn.X; // kJ/(kg K)
  p[spSupply] =
      AirState(fanIn.T + std::max(0.0, st.SupplyFanPower) / (st.SupplyMass * specificHeat), fanIn.X, pressure);

  if (s.Winter && st.WheelRunning) {
    st.Condensation = p[spExhaust].T < DewPoint(p[spExtract].X, pressure);
    st.FrostRisk = st.Condensation && p[spOutdoor].T < 0;
  }
  return st;
}

} // namespace

TAirState AirState(double temperature, double moistureContent, double pressure) {
  const double x = std::max(0.0, moistureContent);
  return {temperature, RelativeHumidity(temperature, x, pressure), x, Enthalpy(temperature, x)};
}

double ConfiguredAltitude() { return Config().ReadFloatValue("CONFIG", "ALTITUDE", 0); }

TAirStates CalculateAirStates(TAggregate &aggregate, double altitude) {
  if (!std::isfinite(altitude) || altitude < 0 || altitude > HighestAltitude)
    throw EError(Format(Tr("Höjden över havet %s m ligger utanför 0 till %s m."),
                        {QString::number(altitude), QString::number(HighestAltitude)}));
  TAirStates states;
  states.Altitude = altitude;
  states.Pressure = PressureAtAltitude(altitude);
  const TDataList &dim = aggregate.TechData();
  states.Winter = Season(aggregate,
                         {dim.AsFloatDef("VTGDIM", 0), dim.AsFloatDef("VRFDIM", 0), dim.AsFloatDef("VTGF", 0),
                          dim.AsFloatDef("RFFV", 0), true},
                         states.Pressure);
  states.Summer =
      Season(aggregate, {dim.AsFloatDef("STGDIM", 0), dim.AsFloatDef("SRFDIM", 0), dim.AsFloatDef("STGF", 0), 0, false},
             states.Pressure);
  return states;
}

QString StatePointName(TStatePoint point) {
  switch (point) {
  case spOutdoor: return Tr("Uteluft");
  case spSupplyAfterWheel: return Tr("Tilluft efter värmeväxlare");
  case spAfterHeater: return Tr("Tilluft efter luftvärmare");
  case spSupply: return Tr("Tilluft efter fläkt");
  case spExtract: return Tr("Frånluft");
  case spExhaust: return Tr("Avluft efter värmeväxlare");
  }
  return QString();
}
