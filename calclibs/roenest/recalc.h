/*
 * REcalc: finned-tube water-coil rating library (stand-in for the coil maker's library).
 * One entry, DLLv5, C calling convention; the program binds it with dlsym.
 *
 * Types: the maker's Integer is int32_t, Double is double; "by reference" results are
 * pointers the library writes (a NULL result pointer is skipped); the two text results
 * _code and _fluidName are caller buffers of at least RECALC_TEXT_SIZE bytes, which the
 * library fills with a NUL-terminated text of at most RECALC_TEXT_SIZE - 1 bytes.
 * userDefinedFluidName may be NULL.
 *
 * Units: air flow m3/s (at 1.2 kg/m3 when airProperties is 2), velocities m/s, temperatures C,
 * humidities as fractions 0..1, fluid flow m3/s, capacities W, pressure drops Pa, length_,
 * height_ and _length, _height mm (the finned face), amsl m, foulingFactor m2 K/W,
 * surfaces m2, _volume dm3, _weight kg, _airPressure Pa, mass flows kg/s, water on air
 * kg/kg dry air, _condensedWater kg/h, fluid properties SI (J/(kg K), kg/m3, Pa s, W/(m K)).
 *
 * Codes (see recalc_coils.json beside the library):
 *   mode            1 heating with water or brine, 2 cooling with water or brine
 *   geometry        tube pattern: 1 = 25.4 x 22 mm, 9.52 mm tubes; 2 = 31.75 x 27.5 mm, 12.7 mm
 *   tubesType       1 copper 0.36 mm wall, 2 copper 0.5 mm, 3 stainless 0.5 mm
 *   finSpacing      fin pitch in 0.1 mm (20 = 2.0 mm); 0 takes freeFinSpacing in mm
 *   finType         1 aluminium 0.12 mm, 2 aluminium 0.15 mm, 3 copper 0.12 mm
 *   turboFins       0 plain fins, 1 wavy fins
 *   fluid           1 water, 2 ethylene glycol, 3 propylene glycol, 4 the user-defined fluid
 *   fluidSpecification  glycol share by mass in % (0..60)
 *   headerValue1/2  inner diameter of the connections / of the headers, mm
 *   circuitsType    1 circuits for about 1 m/s, 2 one circuit per tube of a row,
 *                   3 nCircuits as given
 *   notUsedTubes    tubes of the tube sheet left without fluid
 *   safetyFactor    share (0..0.5) of the heat-transfer conductance held back as margin
 *   airProperties   1 air flow at the inlet density, 2 air flow at 1.2 kg/m3
 *   inverse         1 rates the given coil (the one mode of this library)
 *   headerConfiguration  0..2, accepted and not used
 *   percentageDehumidification  0..100; above 0 a cooling coil may condense (wet fins)
 *   checkInput      not 0: only check the inputs and return the status
 *   timeOutMilliSeconds  accepted; a rating takes well under a millisecond
 * The fluid leaves at fluidOutletTemperature when that is not 0, otherwise the fluid flow is
 * fluidFlowRate. airOutletTemperature and capacity are not needed for a rating; a capacity
 * above the coil's maximum capacity answers RECALC_NOMINALCAPACITYGREATERTHANMAXCAPACITY.
 * _maxCapacity is the capacity at the largest permitted fluid flow: 2 m/s in the tubes, or
 * less when maxAllowFluidPressureDrop (Pa, 0 = none) limits it.
 *
 * _warnings is a sum of: 1 fluid pressure drop above maxAllowFluidPressureDrop, 2 fluid
 * velocity outside 0.2..2 m/s, 4 face velocity above 3.5 m/s, 8 fluid inlet temperature
 * less than 2 K above the fluid's freezing point, 16 laminar fluid flow.
 */
#ifndef RECALC_H
#define RECALC_H

#include <stdint.h>

#if defined(__GNUC__)
#define RECALC_EXPORT __attribute__((visibility("default")))
#else
#define RECALC_EXPORT
#endif

#define RECALC_TEXT_SIZE 256

/* Status codes returned by DLLv5; 0 is success. */
enum {
  RECALC_OK = 0,
  RECALC_TIMEOUT = 1001,
  RECALC_NOSOLUTIONFOUND = 1002,
  RECALC_OUTOFMEMORY = 1003,
  RECALC_INVALIDMODE = 1004,
  RECALC_NOAIRFLOWRATEANDVELOCITYSPECIFIED = 1005,
  RECALC_NOAIROUTLETTEMPERATURECOILSDATAANDNOMINALCAPACITYSPECIFIED = 1006,
  RECALC_INVALIDGEOMETRY = 1007, /* also: the coil data file is missing */
  RECALC_INVALIDLENGTH = 1008,
  RECALC_INVALIDHEIGHT = 1009,
  RECALC_INVALIDAIRFLOWRATE = 1010,
  RECALC_INVALIDAIRINLETTEMPERATURE = 1011,
  RECALC_INVALIDAIROUTLETTEMPERATURE = 1012,
  RECALC_INVALIDAIRINLETHUMIDITY = 1013,
  RECALC_NOFLUIDFLOWRATEANDOUTLETTEMPERATURESPECIFIED = 1014,
  RECALC_INVALIDFLUIDFLOWRATE = 1015,
  RECALC_INVALIDCAPACITY = 1016,
  RECALC_INVALIDTUBESTYPE = 1017,
  RECALC_INVALIDFINSPACING = 1018,
  RECALC_INVALIDFREEFINSPACING = 1019,
  RECALC_INVALIDFINTYPE = 1020,
  RECALC_INVALIDFLUID = 1021,
  RECALC_INVALIDAMSL = 1022,
  RECALC_INVALIDCIRCUITSTYPE = 1023,
  RECALC_INVALIDFOULINGFACTOR = 1024,
  RECALC_INVALIDPERCENTUALDEHUMIDIFICATION = 1025,
  RECALC_INVALIDNUMBEROFROWS = 1026,
  RECALC_INVALIDNUMBEROFCIRCUITS = 1027,
  RECALC_INVALIDHEADERCONFIGURATION = 1028,
  RECALC_INVALIDFLUIDSPECIFICATION = 1029,
  RECALC_INVALIDHEADERVALUE1 = 1030,
  RECALC_INVALIDHEADERVALUE2 = 1031,
  RECALC_INVALIDNOTUSEDTUBES = 1032,
  RECALC_INVALIDSAFETYFACTOR = 1033,
  RECALC_INVALIDAIRPROPERTIES = 1034,
  RECALC_INVALIDINVERSEMODE = 1035,
  RECALC_NOMINALCAPACITYGREATERTHANMAXCAPACITY = 1036,
  RECALC_INVALIDFLUIDTEMPERATURES = 1039,
  RECALC_INVALIDAIRTEMPERATURES = 1040
};

#ifdef __cplusplus
extern "C" {
#endif

RECALC_EXPORT int32_t DLLv5(
    /* inputs */
    int32_t mode, int32_t geometry, int32_t tubesType, int32_t finSpacing, double freeFinSpacing, int32_t finType,
    int32_t turboFins, int32_t fluid, double fluidSpecification, int32_t headerValue1, int32_t headerValue2,
    int32_t circuitsType, int32_t notUsedTubes, double maxAllowFluidPressureDrop, double amsl, double foulingFactor,
    double safetyFactor, double airFlowRate, double airVelocity, double airInletTemperature, double airInletHumidity,
    double airOutletTemperature, double fluidInletTemperature, double fluidOutletTemperature, double fluidSuperheating,
    double fluidSubcooling, double tEvaporationOrCondensation, double fluidFlowRate, double tCondensation,
    double capacity, double length_, double height_, double nRows, double nCircuits, int32_t headerConfiguration,
    double percentageDehumidification,
    /* results */
    double *_airFlowRate, double *_airVelocity, double *_airInletTemperature, double *_airInletHumidity,
    double *_airOutletTemperature, double *_airOutletHumidity, double *_airPressureDrop, double *_SHF,
    double *_condensedWater, double *_fluidInletTemperature, double *_fluidOutletTemperature,
    double *_fluidSuperheating, double *_fluidSubcooling, double *_tEvaporationOrCondensation, double *_fluidFlowRate,
    double *_fluidVelocity, double *_fluidPressureDrop, double *_nominalCapacity, double *_maxCapacity, double *_length,
    double *_height, double *_nRows, double *_nCircuits, double *_primarySurface, double *_secondarySurface,
    double *_volume, double *_weight, double *_airPressure, double *_headerPressureDrop, double *_airMassFlowRate,
    double *_fluidMassFlowRate, double *_inletWaterOnAir, double *_outletWaterOnAir, double *_inletVaporFraction,
    char *_code, char *_fluidName, double *_evaporationOrCondensationPressure,
    /* inputs */
    double airProperties, const char *userDefinedFluidName, double userDefinedFluidSpecificHeat,
    double userDefinedFluidSpecificWeight, double userDefinedFluidViscosity, double userDefinedFluidConductivity,
    int32_t inverse, int32_t timeOutMilliSeconds,
    /* results */
    double *_reynoldsNumber, int32_t *_warnings, double *_fluidSpecificHeat, double *_fluidSpecificWeight,
    double *_fluidViscosity, double *_fluidConductivity,
    /* input */
    int32_t checkInput);

/* Version text of the library (static, never freed). */
RECALC_EXPORT const char *REcalcVersion(void);

/* The library's version data by name: "FileVersion", "ProductVersion", "ProductName",
 * "CompanyName", "FileDescription" (static, never freed; "" for another name or NULL). */
RECALC_EXPORT const char *GetLibraryVersionString(const char *name);

#ifdef __cplusplus
}
#endif

#endif
