#pragma once
// Facts of the product range that rules depend on, each written once. The ids are those of
// the system database's lists (AGG_TYPE, delivery, accessories, agg_serie).
#include "sys/systypes.h"

#include <QString>

// The compact series: one unit body with generated sections; the modular series: units
// built from separate sections, with a cooler offered beside the heater.
constexpr int CompactSeries = 2;
constexpr int ModularSeries = 3;

// Aggregate types (AGG_TYPE).
constexpr int AggTypeSupplyOnly = 1;
constexpr int AggTypeSupplyAndExtract = 2;
constexpr int AggTypeCompactUnit = 3;

// Heater and cooler types (HEATER_TYPE, COOLER_TYPE).
constexpr int HeaterNone = 1;
constexpr int HeaterWater = 2;
constexpr int HeaterElectric = 3;
constexpr int CoolerNone = 1;

// Delivery forms of the compact unit (delivery).
constexpr int DeliveryTopConnected = 6;
constexpr int DeliverySideConnected = 7;

// The two smallest compact sizes: EBM-Papst fans, a wheel without leakage, no water heater.
inline bool IsSmallSize(const QString &size) { return size == "110" || size == "200"; }

// Size 110 takes a filter of its own for each delivery (codes and pressure drops "110T"/"110S").
inline bool FilterFollowsDelivery(const QString &size) { return size == "110"; }

// The damper accessories 41–44, one per air position: outdoor, supply, extract, exhaust.
constexpr int FirstDamperAccessory = 41;
constexpr int LastDamperAccessory = 44;
inline bool IsDamperAccessory(int accId) { return accId >= FirstDamperAccessory && accId <= LastDamperAccessory; }
inline int DamperAccessory(TAirStreamExt position) { return FirstDamperAccessory + int(position); }
inline TAirStreamExt DamperPosition(int accId) {
  return IsDamperAccessory(accId) ? TAirStreamExt(accId - FirstDamperAccessory) : aseUnknown;
}
