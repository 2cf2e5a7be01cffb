// The library's C entries: start-up, the JSON commands STARTUP and CALCRHE, and their replies.
#include "caser.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "rotor_model.h"
#include "wheel_data.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace caser;

const char *const version =
    "CASER RHE 1.0 (stand-in library): reference model computed from physics, not the maker's published data";

// Wheel data loaded by STARTUP, shared by all callers.
std::mutex stateMutex;
std::optional<WheelData> loadedData;
// Which file the data came from: a caller sends STARTUP before every calculation, and the
// same unchanged file is not read again.
struct DataFileStamp {
  std::filesystem::path file;
  std::filesystem::file_time_type written;
  std::uintmax_t size = 0;
  bool operator==(const DataFileStamp &) const = default;
};
std::optional<DataFileStamp> loadedStamp;

std::optional<DataFileStamp> stampOf(const std::filesystem::path &folder) {
  std::error_code error;
  DataFileStamp stamp{folder / wheelDataFile, {}, 0};
  stamp.written = std::filesystem::last_write_time(stamp.file, error);
  if (error) return std::nullopt;
  stamp.size = std::filesystem::file_size(stamp.file, error);
  if (error) return std::nullopt;
  return stamp;
}

// An error the reply reports; type "1" stops the caller's calculation.
struct ReplyError {
  std::string info;
};

char *copyOut(const std::string &text) {
  char *out = static_cast<char *>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

ordered_json errorReply(const std::string &info) { return {{"RState", "ERROR"}, {"RInfo", info}, {"RType", "1"}}; }

double rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// A numeric member: a JSON number or a numeric text; null or missing gives nothing.
std::optional<double> optionalNumber(const json &request, const char *name) {
  const auto it = request.find(name);
  if (it == request.end() || it->is_null()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    const std::string text = it->get<std::string>();
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (!text.empty() && end && *end == '\0') return value;
  }
  throw ReplyError{std::string("Member ") + name + " is not a number"};
}

double number(const json &request, const char *name) {
  if (!request.contains(name)) throw ReplyError{std::string("Missing member ") + name};
  const auto value = optionalNumber(request, name);
  if (!value) throw ReplyError{std::string("Member ") + name + " has no value"};
  return *value;
}

std::optional<std::string> optionalText(const json &request, const char *name) {
  const auto it = request.find(name);
  if (it == request.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw ReplyError{std::string("Member ") + name + " is not a text"};
  return it->get<std::string>();
}

// Looks a request code up in a table of the wheel data.
template <typename Table>
const typename Table::mapped_type &lookup(const Table &table, const json &request, const char *name, const char *what) {
  const double code = number(request, name);
  const auto it = table.find(static_cast<int>(std::lround(code)));
  if (it == table.end() || code != std::round(code))
    throw ReplyError{std::string("Unknown ") + what + " (" + name + " " + json(code).dump() + ")"};
  return it->second;
}

ordered_json startup(const json &request) {
  const auto folder = optionalText(request, "DataPath");
  if (!folder) throw ReplyError{"Missing member DataPath"};
  const std::optional<DataFileStamp> stamp = stampOf(*folder);
  const bool current = loadedData && stamp && stamp == loadedStamp;
  loadedStamp.reset();
  if (!current) {
    try {
      loadedData = loadWheelData(*folder);
    } catch (const std::exception &e) {
      loadedData.reset();
      throw ReplyError{e.what()};
    }
  }
  loadedStamp = stamp;
  return {{"RState", "OK"}, {"RInfo", ""}, {"RType", "0"}, {"Version", loadedData->version}};
}

void checkRange(double value, double low, double high, const char *name) {
  if (!(value >= low && value <= high))
    throw ReplyError{std::string("Member ") + name + " out of range (" + json(value).dump() + ")"};
}

ordered_json calculate(const json &request) {
  if (!loadedData) throw ReplyError{"Library not started: send STARTUP first"};
  const WheelData &data = *loadedData;

  if (const auto family = optionalText(request, "Family"); family && *family != data.family)
    throw ReplyError{"Unknown product family " + *family};
  if (const auto product = optionalText(request, "Product"); product && *product != data.product)
    throw ReplyError{"Unknown product " + *product};

  const CodedValue &wave = lookup(data.waveHeights, request, "FDist", "wave height");
  const CodedValue &depth = lookup(data.depths, request, "WDepth", "wheel depth");
  const CodedValue &construction = lookup(data.constructions, request, "DParts", "wheel construction");
  const auto foilType = optionalNumber(request, "FType").value_or(1);
  const auto foil = data.foils.find(static_cast<int>(foilType));
  if (foil == data.foils.end()) throw ReplyError{"Unknown foil type (FType " + json(foilType).dump() + ")"};
  const auto thicknessCode = optionalNumber(request, "FThkMat").value_or(1);
  const auto thickness = data.foilThicknesses.find(static_cast<int>(thicknessCode));
  if (thickness == data.foilThicknesses.end())
    throw ReplyError{"Unknown foil thickness (FThkMat " + json(thicknessCode).dump() + ")"};
  const std::string driveCode = optionalText(request, "DriveTp").value_or("WO");
  const auto drive = data.drives.find(driveCode);
  if (drive == data.drives.end()) throw ReplyError{"Unknown drive " + driveCode};

  const double diameter = number(request, "NSize");
  checkRange(diameter, data.minDiameter, data.maxDiameter, "NSize");

  const AirIn extract{number(request, "V1w") / 3600, number(request, "T11w"), number(request, "F11w")};
  const AirIn outdoor{number(request, "V2w") / 3600, number(request, "T21w"), number(request, "F21w")};
  const double pressure = optionalNumber(request, "BPres").value_or(1013) * 100;
  checkRange(extract.flow, 1e-6, 1e6, "V1w");
  checkRange(outdoor.flow, 1e-6, 1e6, "V2w");
  checkRange(extract.temperature, data.minTemperature, data.maxTemperature, "T11w");
  checkRange(outdoor.temperature, data.minTemperature, data.maxTemperature, "T21w");
  checkRange(extract.humidity, 0, 100, "F11w");
  checkRange(outdoor.humidity, 0, 100, "F21w");
  checkRange(pressure, 50000, 110000, "BPres");

  const Wheel wheel{diameter / 1000,     wave.value,         depth.value,         thickness->second,
                    data.pitchPerHeight, construction.value, foil->second.first,  foil->second.second,
                    drive->second,       data.nusselt,       data.frictionTimesRe};
  const WheelResult r = rateWheel(wheel, extract, outdoor, pressure);

  const double fastest = std::max(r.supply.faceVelocity, r.exhaust.faceVelocity);
  char velocityText[160];
  std::snprintf(velocityText, sizeof velocityText, "Face velocity %.2f m/s above %.2f m/s", fastest,
                fastest > data.maximumFaceVelocity ? data.maximumFaceVelocity : data.warningFaceVelocity);
  if (fastest > data.maximumFaceVelocity) throw ReplyError{velocityText};

  ordered_json reply{{"RState", "OK"}, {"RInfo", ""}, {"RType", "0"}};
  if (fastest > data.warningFaceVelocity) reply = {{"RState", "WARNING"}, {"RInfo", velocityText}, {"RType", "2"}};

  char code[80];
  std::snprintf(code, sizeof code, "%s-%s-%04.0f-%s%.0f-%s-%s", data.family.c_str(), data.product.c_str(), diameter,
                wave.letter.c_str(), wave.value * 1e4, depth.letter.c_str(), construction.letter.c_str());
  reply["Code"] = code;
  reply["FDistCode"] = wave.letter;
  reply["FDist"] = rounded(wave.value * 1e3, 2);
  reply["WDepthCode"] = depth.letter;
  reply["WDepth"] = rounded(depth.value * 1e3, 0);
  reply["NSize"] = diameter;
  reply["DPN2w"] = rounded(r.supply.pressureDrop, 1);
  reply["DPN1w"] = rounded(r.exhaust.pressureDrop, 1);
  reply["T22w"] = rounded(r.supply.temperature, 2);
  reply["F22w"] = rounded(r.supply.humidity, 2);
  reply["T12w"] = rounded(r.exhaust.temperature, 2);
  reply["F12w"] = rounded(r.exhaust.humidity, 2);
  reply["EtaD2w"] = rounded(100 * r.supply.efficiency, 2);
  reply["EtaD1w"] = rounded(100 * r.exhaust.efficiency, 2);
  reply["V2Face"] = rounded(r.supply.faceVelocity, 3);
  reply["V1Face"] = rounded(r.exhaust.faceVelocity, 3);
  reply["CarryOver"] = rounded(100 * r.carryOver, 2);
  reply["Version"] = data.version;
  return reply;
}

ordered_json runCommand(const char *text) {
  if (!text) return errorReply("No command");
  json request = json::parse(text, nullptr, false);
  if (request.is_discarded()) return errorReply("Command is not valid JSON");
  if (request.is_array() && !request.empty()) request = request.front();
  if (!request.is_object()) return errorReply("Command is not a JSON object");
  try {
    const auto command = optionalText(request, "CMD");
    if (!command) return errorReply("Missing member CMD");
    std::lock_guard lock(stateMutex);
    if (*command == "STARTUP") return startup(request);
    if (*command == "CALCRHE") return calculate(request);
    return errorReply("Unknown command " + *command);
  } catch (const ReplyError &e) {
    return errorReply(e.info);
  } catch (const std::exception &e) {
    return errorReply(std::string("Internal error: ") + e.what());
  }
}

} // namespace

extern "C" {

char *caser_startup(const char *library_folder) {
  if (!library_folder) return copyOut("No library folder given");
  try {
    const std::filesystem::path folder(library_folder);
    if (!std::filesystem::is_directory(folder)) return copyOut("Library folder not found: " + folder.string());
    loadWheelData(folder);
    return copyOut("OK");
  } catch (const std::exception &e) {
    return copyOut(e.what());
  }
}

char *caser_command(const char *json_command) {
  try {
    return copyOut(runCommand(json_command).dump(-1, ' ', false, json::error_handler_t::replace));
  } catch (...) { // only memory exhaustion gets here
    return nullptr;
  }
}

void caser_free(char *text) { std::free(text); }

const char *caser_version(void) { return version; }

// The library's version data by the names of a file's version resource, as the program's
// about box reads them from every calculation library.
CASER_EXPORT const char *GetLibraryVersionString(const char *name) {
  if (!name) return "";
  const std::string_view n(name);
  if (n == "FileVersion" || n == "ProductVersion") return SOLVO_CALC_VERSION;
  if (n == "ProductName") return "CASER";
  if (n == "CompanyName") return "Solvo";
  if (n == "FileDescription") return "CASER rotary heat exchanger, reference model (not the maker's published data)";
  return "";
}

} // extern "C"
