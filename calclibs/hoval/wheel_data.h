// The wheel catalogue of the library (rhe_wheels.json in the library folder): what the
// request codes mean.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace caser {

inline constexpr const char *wheelDataFile = "rhe_wheels.json";

struct CodedValue {
  std::string letter;
  double value; // SI unit of the table it belongs to
};

struct WheelData {
  std::string version, family, product;
  double pitchPerHeight, nusselt, frictionTimesRe;
  std::map<int, CodedValue> waveHeights;          // FDist -> m
  std::map<int, CodedValue> depths;               // WDepth -> m
  std::map<int, CodedValue> constructions;        // DParts -> blocked face share
  std::map<int, std::pair<double, double>> foils; // FType -> density, specific heat
  std::map<int, double> foilThicknesses;          // FThkMat -> m
  std::map<std::string, double> drives;           // DriveTp -> rpm
  double minDiameter, maxDiameter;                // mm
  double warningFaceVelocity, maximumFaceVelocity;
  double minTemperature, maxTemperature;
};

// Reads the catalogue of a library folder; throws std::runtime_error with a readable text.
WheelData loadWheelData(const std::filesystem::path &folder);

} // namespace caser
