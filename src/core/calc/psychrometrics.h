#pragma once
// Moist air at normal pressure. Heating and a sensible heat wheel change the temperature of
// the air but not its moisture content, so the humidity is carried as moisture content
// (g water per kg dry air) and the relative humidity at each temperature follows from it.

// Saturation vapour pressure over water (over ice below 0 °C), Pa.
double SaturationPressure(double temperature);
// Moisture content, g/kg dry air, of air at the temperature (°C) and relative humidity (%).
double MoistureContent(double temperature, double relativeHumidity);
// Relative humidity, %, of air of the moisture content (g/kg) at the temperature; at most 100.
double RelativeHumidity(double temperature, double moistureContent);
