/*
 * Loads the coil catalogue from a library folder into lookup tables by code and into limit ranges.
 * Lengths in millimetres become metres on the way in. A file that cannot be opened, parsed or
 * fully read ends in a runtime_error that names it, so no half-filled catalogue is returned.
 */
#include "coil_data.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace recalc {

using nlohmann::json;

namespace {

// Expects a two-element array, low value first. With a scale of 1e-3, [2, 4] becomes 0.002 to
// 0.004. A shorter array makes at() throw, which loadCoilData reports as unreadable data.
Range range(const json &pair, double scale) {
  return {pair.at(0).get<double>() * scale, pair.at(1).get<double>() * scale};
}

} // namespace

CoilData loadCoilData(const std::filesystem::path &folder) {
  const auto file = folder / coilDataFile;
  std::ifstream in(file);
  if (!in) throw std::runtime_error("Coil data not found: " + file.string());
  try {
    const json j = json::parse(in);
    CoilData d;
    // The braces fill the structs by position here and in the next three loops, so the values must
    // keep the field order declared in coil_model.h.
    for (const json &g : j.at("geometries"))
      d.geometries[g.at("code").get<int>()] = {g.at("tubePitch_mm").get<double>() / 1000,
                                               g.at("rowPitch_mm").get<double>() / 1000,
                                               g.at("tubeDiameter_mm").get<double>() / 1000};
    for (const json &t : j.at("tubeTypes"))
      d.tubeTypes[t.at("code").get<int>()] = {t.at("wall_mm").get<double>() / 1000, t.at("conductivity"),
                                              t.at("density")};
    for (const json &f : j.at("finTypes"))
      d.finTypes[f.at("code").get<int>()] = {f.at("thickness_mm").get<double>() / 1000, f.at("conductivity"),
                                             f.at("density")};
    for (const json &s : j.at("finSurfaces"))
      d.finSurfaces[s.at("code").get<int>()] = {s.at("heatTransferFactor"), s.at("frictionFactor")};
    const json &limits = j.at("limits");
    d.finPitch = range(limits.at("finPitch_mm"), 1e-3);
    d.length = range(limits.at("length_mm"), 1e-3);
    d.height = range(limits.at("height_mm"), 1e-3);
    d.rows = range(limits.at("rows"), 1);
    d.headerDiameter = range(limits.at("headerDiameter_mm"), 1e-3);
    d.fluidVelocity = range(limits.at("fluidVelocity_ms"), 1);
    d.maxFaceVelocity = limits.at("faceVelocity_ms");
    d.returnBendLoss = j.at("returnBendLoss");
    return d;
  } catch (const json::exception &e) {
    throw std::runtime_error("Coil data unreadable: " + file.string() + ": " + e.what());
  }
}

} // namespace recalc
