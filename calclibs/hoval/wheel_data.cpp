/*
 * Turns the JSON catalogue of a library folder into a WheelData whose tables translate request
 * codes into values for the calculation. loadWheelData parses the file and lets codedTable fill
 * the tables whose rows carry a letter. Wave heights, depths and foil thicknesses become metres
 * here, while the diameter limits stay in millimetres.
 */
#include "wheel_data.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace caser {

using nlohmann::json;

namespace {

// The scale converts the named column: a height_mm of 1.8 is stored as 0.0018, and shares pass
// unchanged with a scale of 1. If a code occurs twice, its last row wins.
std::map<int, CodedValue> codedTable(const json &rows, const char *valueName, double scale) {
  std::map<int, CodedValue> table;
  for (const json &row : rows)
    table[row.at("code").get<int>()] = {row.at("letter").get<std::string>(), row.at(valueName).get<double>() * scale};
  return table;
}

} // namespace

WheelData loadWheelData(const std::filesystem::path &folder) {
  const auto file = folder / wheelDataFile;
  std::ifstream in(file);
  if (!in) throw std::runtime_error("Wheel data not found: " + file.string());
  try {
    const json j = json::parse(in);
    WheelData d;
    d.version = j.at("version");
    d.family = j.at("family");
    d.product = j.at("product");
    const json &ch = j.at("channel");
    d.pitchPerHeight = ch.at("pitchPerWaveHeight");
    d.nusselt = ch.at("nusselt");
    d.frictionTimesRe = ch.at("frictionTimesRe");
    d.waveHeights = codedTable(j.at("waveHeights"), "height_mm", 1e-3);
    d.depths = codedTable(j.at("depths"), "depth_mm", 1e-3);
    d.constructions = codedTable(j.at("constructions"), "blockedFaceShare", 1);
    for (const json &f : j.at("foils")) d.foils[f.at("type").get<int>()] = {f.at("density"), f.at("specificHeat")};
    for (const json &t : j.at("foilThicknesses"))
      d.foilThicknesses[t.at("code").get<int>()] = t.at("thickness_mm").get<double>() * 1e-3;
    for (const json &drive : j.at("drives")) d.drives[drive.at("code").get<std::string>()] = drive.at("rpm");
    d.minDiameter = j.at("diameter_mm").at("min");
    d.maxDiameter = j.at("diameter_mm").at("max");
    d.warningFaceVelocity = j.at("faceVelocity_ms").at("warning");
    d.maximumFaceVelocity = j.at("faceVelocity_ms").at("maximum");
    d.minTemperature = j.at("temperature_C").at("minimum");
    d.maxTemperature = j.at("temperature_C").at("maximum");
    return d;
  } catch (const json::exception &e) {
    // Syntax errors, absent members and wrong types all arrive as json::exception. Rethrowing them
    // with the path gives the caller one exception type to handle.
    throw std::runtime_error("Wheel data unreadable: " + file.string() + ": " + e.what());
  }
}

} // namespace caser
