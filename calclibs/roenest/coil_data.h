// The coil catalogue of the library (recalc_coils.json beside the library): what the codes of
// the call mean.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "coil_model.h"

namespace recalc {

inline constexpr const char *coilDataFile = "recalc_coils.json";

struct Range {
  double low, high;
  bool holds(double v) const { return v >= low && v <= high; }
};

struct CoilData {
  std::map<int, TubePattern> geometries;
  std::map<int, TubeMaterial> tubeTypes;
  std::map<int, FinMaterial> finTypes;
  std::map<int, FinSurface> finSurfaces;
  Range finPitch, length, height, rows, headerDiameter, fluidVelocity; // m, m/s
  double maxFaceVelocity;
  double returnBendLoss;
};

// Throws std::runtime_error with a readable text when the file is missing or unreadable.
CoilData loadCoilData(const std::filesystem::path &folder);

} // namespace recalc
