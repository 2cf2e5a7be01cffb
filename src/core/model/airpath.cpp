// The parts of each air path in the order the air passes them, look-ups, and dimensions.
#include "model/aggregate.h"

#include <algorithm>

IPartList TAggregate::GetParts(TAirStream airStream) const {
  auto list = std::make_shared<TPartList>();
  if (FSeriesId != 2) return list;
  auto inStream = [&](const TAggregatePart *p) { return p->AirStream == airStream; };
  auto pass = [&](auto take) {
    for (const auto &p : FAggregateParts)
      if (list->IndexOf(p.get()) < 0 && take(p.get())) list->Add(p.get());
  };
  pass([&](TAggregatePart *p) {
    const TAirStreamExt e = p->GetAirStreamExt();
    return p->IsChanPart && inStream(p) && (e == aseOutdoor || e == aseExtract);
  });
  pass([&](TAggregatePart *p) { return !p->IsChanPart && inStream(p) && p->IsPartType(ptFilter); });
  pass([&](TAggregatePart *p) { return !p->IsChanPart && p->IsPartType(ptExchanger); });
  pass([&](TAggregatePart *p) { return !p->IsChanPart && inStream(p) && p->IsPartType(ptFan); });
  pass([&](TAggregatePart *p) { return !p->IsChanPart && inStream(p) && p->IsPartType(ptHeater); });
  pass([&](TAggregatePart *p) { return !p->IsChanPart && (inStream(p) || p->AirStream == AsBoth); });
  pass([&](TAggregatePart *p) {
    const TAirStreamExt e = p->GetAirStreamExt();
    return p->IsChanPart && inStream(p) && (e == aseSupply || e == aseExhaust);
  });
  return list;
}

TAggregatePart *TAggregate::FindPart(TPartType partType) const {
  for (const auto &p : FAggregateParts)
    if (p->IsPartType(partType)) return p.get();
  return nullptr;
}

TAggregatePart *TAggregate::FindPart(TPartType partType, TAirStream airStream) const {
  for (const auto &p : FAggregateParts)
    if (p->IsPartType(partType) && p->AirStream == airStream) return p.get();
  return nullptr;
}

TAggregatePart *TAggregate::FindPart(TPartType partType, TAirStreamExt airStreamExt) const {
  for (const auto &p : FAggregateParts)
    if (p->IsPartType(partType) && p->GetAirStreamExt() == airStreamExt) return p.get();
  return nullptr;
}

TAggregatePart *TAggregate::FindPart(TAirStream airStream, std::initializer_list<int> aggPartIds) const {
  TAggregatePart *found = nullptr;
  for (const auto &p : FAggregateParts)
    if (p->AirStream == airStream &&
        std::find(aggPartIds.begin(), aggPartIds.end(), p->Agg_Part_Id) != aggPartIds.end())
      found = p.get();
  return found;
}

TAggregatePart *TAggregate::GetAggregatePartByID(int aggPartId) const {
  TAggregatePart *found = nullptr;
  for (const auto &p : FAggregateParts)
    if (p->Agg_Part_Id == aggPartId) found = p.get();
  return found;
}

int TAggregate::GetWidth(bool inclChanFunc, bool only2h) const {
  const int allowance = inclChanFunc ? DuctAllowance(GetDepth()) : 0;
  int width = 0;
  for (const auto &p : FAggregateParts) {
    if (p->PART_IS_INKL || (!inclChanFunc && p->IsChanPart) || (only2h && p->Is2H == 0)) continue;
    width += p->Width;
    if (inclChanFunc && p->IsChanPart) width += allowance;
  }
  return width;
}

int TAggregate::GetHeight() const {
  int height = 0;
  for (const auto &p : FAggregateParts)
    if (!p->PART_IS_INKL) height = std::max(height, p->Height);
  return height;
}

int TAggregate::GetDepth() const {
  int depth = 0;
  for (const auto &p : FAggregateParts)
    if (!p->PART_IS_INKL) depth = std::max(depth, p->Depth);
  return depth;
}

int TAggregate::GetWeight() const {
  int weight = 0;
  for (const auto &p : FAggregateParts)
    if (p->Internal_Id != -1) weight += p->Weight;
  return weight;
}
