#pragma once
// The user's default values: what new data rows of the design data, heaters, coolers, LCC and
// energy start with, the external pressures of a new unit and the unit in which flows are
// shown. The row defaults live in the configuration store, one section per table, and are
// read when a row is created; the column lists come from the open project database.
#include "data/datamgr.h"
#include "sys/config.h"

class TDefaultValues {
public:
  // Reads one row per table with the table's columns, empty except where a default is stored;
  // the LCC and energy lists only when those features are on (otherwise they stay empty and
  // are neither read nor written).
  TDefaultValues();

  TDataList DimData, LKData, LVData, LccData, EnergyData;
  bool HasLcc = false, HasEnergy = false;
  int Esa = 0, Eea = 0;
  TFlowUnit FlowUnit = fuPerSecond;

  // The choices the lists keep as texts.
  bool LccVariableFlow() const;                                   // DRIFT "V"
  int LccTguf() const;                                            // the stored TGUF, 0 when none
  bool EnergyWholeDay() const;                                    // DTYP "H"
  void SetLccChoices(bool variableFlow, const QString &tgufText); // TGUF 20 when not a number
  void SetEnergyChoice(bool wholeDay);

  // Empties the values that have no defaults (a heater's and a cooler's flow, efficiency and
  // antifreeze inputs).
  void ClearValuesWithoutDefaults();

  // Writes everything inside one project transaction: the design data, the cooler, the
  // heater, LCC and energy (when on), the pressures, then the flow unit, which every later
  // display uses at once. A non-empty value is stored under its column name, an empty one
  // removes its key. On an error the transaction is rolled back and the error passed on;
  // what reached the store before it stays.
  void Save();

  static const char *const CoolerWithoutDefaults[];
  static const char *const HeaterWithoutDefaults[];
};
