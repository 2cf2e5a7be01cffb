// The air heater: electric heaters from the flow and the temperature rise, water heaters
// through the coil selection.
#include "calc/calc.h"
#include "model/domainfacts.h"
#include "calc/coil.h"
#include "calc/electrical.h"
#include "calc/psychrometrics.h"
#include "sys/debuglog.h"
#include "sys/translate.h"

namespace {

double EnteredInletTemperature(const TAggregate &aggregate, const TDataList &tech) {
  switch (tech.AsIntegerDef("TGITYP", 0)) {
  case 0: {
    const TAggregatePart *exchanger = aggregate.FindPart(ptExchanger);
    if (!exchanger) throw ECalcError(Tr("Luftvärmare: Hittar ingen värmeväxlare att hämta temperatur ifrån"));
    return exchanger->CalcData() ? exchanger->CalcData()->AsFloatDef("TGUT", 0) : 0;
  }
  case 1: return const_cast<TAggregate &>(aggregate).TechData().AsFloatDef("VTGDIM", 0);
  case 2: return tech.AsFloatDef("TGIM", 0);
  default: throw ECalcError(Tr("Luftvärmare: Ogiltigt beräkningstyp för lufttemperatur in"));
  }
}

} // namespace

double FanHeatBefore(const TAggregate &aggregate, const TAggregatePart &heater) {
  double rise = 0;
  const IPartList parts = aggregate.GetParts(heater.AirStream);
  for (const TAggregatePart *part : *parts) {
    if (part == &heater) return rise;
    if (part->IsPartType(ptFan) && part->AirStream == heater.AirStream && part->CalcData())
      rise += AirTemperatureRise(part->CalcData()->AsFloatDef("ELEFF", 0),
                                 heater.AirStream == AsIn ? aggregate.FlowSa() : aggregate.FlowEa());
  }
  return 0; // not in its own air path
}

double HeaterInletTemperature(const TAggregate &aggregate, const TAggregatePart &heater) {
  const TDataList &tech = *heater.TechData();
  const double entered = EnteredInletTemperature(aggregate, tech);
  return tech.AsIntegerDef("TGITYP", 0) == 2 ? entered : entered + FanHeatBefore(aggregate, heater);
}

namespace {

// Air temperatures a heater can meet; anything outside is a typing error, not a design.
constexpr double LowestAirTemperature = -60, HighestAirTemperature = 60;

void CheckAirTemperature(double value) {
  if (value < LowestAirTemperature || value > HighestAirTemperature)
    throw ECalcError(Format(
        Tr("Luftvärmare: lufttemperaturen %s °C ligger utanför %s till %s °C."),
        {QString::number(value), QString::number(LowestAirTemperature), QString::number(HighestAirTemperature)}));
}

QString Caption(const TDataList &tech, const char *field) {
  const TDataField *f = tech.DataFields().FindFieldByName(field);
  return f ? Tr(f->Text()) : QString(field);
}

// A water coil is chosen from its liquid inlet temperature, one of leaving air temperature and
// capacity, and one of return temperature and liquid flow: a missing one is named.
void RequireWaterHeaterInputs(const TDataList &tech, const TCoilInput &in) {
  if (in.TVI == 0) throw ECalcError(Format(Tr("Luftvärmare: ange %s."), {Caption(tech, "TVI")}));
  if (in.TGU == 0 && in.EFF == 0)
    throw ECalcError(Format(Tr("Luftvärmare: ange %s eller %s."), {Caption(tech, "TGU"), Caption(tech, "EFF")}));
  if (in.TVU == 0 && in.QV == 0)
    throw ECalcError(Format(Tr("Luftvärmare: ange %s eller %s."), {Caption(tech, "TVU"), Caption(tech, "QV")}));
}

} // namespace

void TCalc::CalculateHeater(TAggregatePart &section) {
  const TDataList &tech = *section.TechData();
  TCoilInput in;
  in.CoilType = FAggregate.HeaterType() == HeaterElectric ? ctHeatElect : ctHeatWater;
  in.Serie = FAggregate.SeriesId();
  in.SIZE = FAggregate.Size();
  in.QFlow = GetFlow(section.AirStream);
  in.TGI = HeaterInletTemperature(FAggregate, section);
  // Once the fan before the heater is calculated the heater runs again for its real inlet
  // air. This second run only replaces the heater's duty: its pressure drop (the same flow
  // through the same section) is already in the stream's and the fan's.
  const bool afterFan = FanHeatBefore(FAggregate, section) > 0;
  const int firstDrop = afterFan && section.CalcData() ? section.CalcData()->AsIntegerDef("DPL", 0) : 0;
  // The outdoor air's moisture passes the wheel unchanged; its relative humidity at the
  // heater follows from the moisture content.
  const TDataList &dim = FAggregate.TechData();
  in.RFI = RelativeHumidity(in.TGI, MoistureContent(dim.AsFloatDef("VTGDIM", 0), dim.AsFloatDef("VRFDIM", 0)));
  in.TGU = tech.AsFloatDef("TGU", 0);
  in.TVU = tech.AsFloatDef("TVU", 0);
  in.TVI = tech.AsIntegerDef("TVI", 0);
  in.EFF = tech.AsFloatDef("EFF", 0);
  in.QV = tech.AsFloatDef("QV", 0);
  in.FSKYDD = tech.AsIntegerDef("FSKYDD", 0);
  in.FHALT = tech.AsIntegerDef("FHALT", 0);
  CheckAirTemperature(in.TGI);
  if (in.TGU != 0) CheckAirTemperature(in.TGU);
  TDataList &calc = *section.CalcData();

  if (in.CoilType == ctHeatElect) {
    const int dpl = RoundPa(LookupPressDrop(FAggregate.SeriesId(), FAggregate.Size(), in.QFlow, "LUFTVARMARE_EL"));
    if (!afterFan) IncreaseDPInt(dpl, section.AirStream);
    calc["DPL"].SetAsInteger(dpl);
    calc["VMSL"].SetAsFloat(0);
    // Without a wanted outlet temperature above the inlet the heater has nothing to do: 0 kW,
    // and the air leaves as it came, which the results show.
    const bool needed = in.TGU != 0 && in.TGU > in.TGI;
    calc["EFFEKT"].SetAsFloat(needed ? in.QFlow * 1.2 * (in.TGU - in.TGI) : 0);
    calc["TGUE"].SetAsFloat(needed ? in.TGU : in.TGI);
    if (!needed) {
      Debug().Log(QString::asprintf("Elvärmare behövs inte: in %.1f, önskad ut %.1f", in.TGI, in.TGU));
    }
    // The installed heater of the product data: its rating, and the air temperature it
    // reaches at full power.
    TElectricHeaterData installed;
    const bool known = FindElectricHeater(in.Serie, in.SIZE, installed);
    calc["STD_EFFEKT"].SetAsFloat(known ? installed.Rating : 0);
    calc["TGUM"].SetAsFloat(known ? in.TGI + AirTemperatureRise(installed.Rating, in.QFlow) : 0);
    return;
  }
  if (afterFan && in.TGU != 0 && in.TGU <= in.TGI) {
    // The fan's heat alone brings the air to the set point at the design: the coil the first
    // run chose stays in the air path (its air-side figures stand) and carries no water.
    Debug().Log(QString::asprintf("Vattenvärmare behövs inte efter fläkten: in %.1f, önskad ut %.1f", in.TGI, in.TGU));
    calc["TGUE"].SetAsFloat(in.TGI);
    for (const char *name : {"QVE", "VMSV", "DPV", "EFFE"}) calc[name].SetAsFloat(0);
    calc["TVUE"].SetAsFloat(in.TVI);
    return;
  }
  RequireWaterHeaterInputs(tech, in);
  TCoilOutput out;
  CalculateCoil(in, out, FFeedback);
  if (!afterFan)
    IncreaseDPInt(out.DPL, section.AirStream);
  else if (out.DPL != firstDrop)
    Debug().Log(QString::asprintf("Luftvärmare efter fläkten: tryckfall %d Pa, fläkten vald för %d Pa", out.DPL,
                                  firstDrop));
  calc["TGUE"].SetAsFloat(out.TGUE);
  calc["ROWS"].SetAsFloat(out.ROWS);
  calc["RFU"].SetAsFloat(out.RFU);
  calc["QVE"].SetAsFloat(out.QVE);
  calc["VMSV"].SetAsFloat(out.VMSV);
  calc["DPV"].SetAsFloat(out.DPV);
  calc["EFFE"].SetAsFloat(out.EFFE);
  calc["EFFEM"].SetAsFloat(out.EFFEM);
  calc["VMSL"].SetAsFloat(out.VMSL);
  calc["DPL"].SetAsInteger(out.DPL);
  calc["TVUE"].SetAsFloat(out.TVUE);
}
