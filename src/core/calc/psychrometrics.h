#pragma once
// Moist air. Heating and a sensible heat wheel change the temperature of the air but not its
// moisture content, so the humidity is carried as moisture content (g water per kg dry air)
// and the relative humidity at each temperature follows from it.
//
// Saturation pressure: the Magnus form with the coefficients of Sonntag (1990), over water at
// and above 0 °C and over ice below; 0.1-0.35 % below the IAPWS/ASHRAE (Hyland-Wexler) values
// from -45 to 60 °C. Moist air is an ideal mixture of dry air and water vapour (no enhancement
// factor: moisture contents at saturation up to 0.8 % below ASHRAE's tables); enthalpy per
// kg dry air with cp 1.006 kJ/(kg K) for air, 1.86 for vapour and 2501 kJ/kg to evaporate
// water at 0 °C (ASHRAE Fundamentals, Psychrometrics). Temperatures °C, pressures Pa.

constexpr double SeaLevelPressure = 101325; // Pa

// Air pressure at the altitude (m above sea level) in the ICAO standard atmosphere.
double PressureAtAltitude(double altitude);
// Saturation vapour pressure over water (over ice below 0 °C), Pa.
double SaturationPressure(double temperature);
// Moisture content, g/kg dry air, of air at the temperature (°C) and relative humidity (%).
double MoistureContent(double temperature, double relativeHumidity, double pressure = SeaLevelPressure);
// Relative humidity, %, of air of the moisture content (g/kg) at the temperature; at most 100.
double RelativeHumidity(double temperature, double moistureContent, double pressure = SeaLevelPressure);
// Specific enthalpy, kJ/kg dry air, and the temperature of air of that enthalpy and moisture.
double Enthalpy(double temperature, double moistureContent);
double TemperatureAtEnthalpy(double enthalpy, double moistureContent);
// Density of the moist air (dry air and its vapour), kg/m³.
double Density(double temperature, double moistureContent, double pressure = SeaLevelPressure);
// The temperature at which air of the moisture content saturates (frost point below 0 °C);
// minus infinity for dry air.
double DewPoint(double moistureContent, double pressure = SeaLevelPressure);
