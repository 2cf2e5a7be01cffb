// EbmPapstFan: semicolon-text interface over the fan model (see ebmpapstfan.h).
#include "ebmpapstfan.h"

#include "fanchart.h"
#include "fanmodel.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace fanmodel;
namespace fs = std::filesystem;

constexpr const char *kChartName = "Chart_ebmpapstFan.svg";
constexpr size_t kChartFieldsRead = 18; // the folder is field 18 of 21

struct Failure { // ends a call with a result code
  int code;
  std::string text;
};

// The data folder and the fans read from it, reread when the folder changes.
class Library {
public:
  std::mutex lock;

  int setFolder(const fs::path &folder) {
    folder_ = folder;
    loaded_ = false;
    return fans() ? EBMPAPST_OK : EBMPAPST_NO_DATA;
  }

  const Catalogue *fans() {
    if (!loaded_) {
      catalogue_ = Catalogue::load(folder_ / "fans.json");
      loaded_ = true;
    }
    return catalogue_ ? &*catalogue_ : nullptr;
  }

private:
  fs::path folder_ = ownFolder();
  std::optional<Catalogue> catalogue_;
  bool loaded_ = false;
};

Library &library() {
  static Library instance;
  return instance;
}

std::vector<std::string> splitFields(std::string_view text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t sep; (sep = text.find(';', start)) != std::string_view::npos; start = sep + 1)
    fields.emplace_back(text.substr(start, sep - start));
  if (start < text.size()) fields.emplace_back(text.substr(start)); // a last field without ";"
  return fields;
}

double number(const std::string &field, const char *what) {
  if (auto v = parseNumber(field)) return *v;
  throw Failure{EBMPAPST_BAD_REQUEST, std::string(what) + " is not a number"};
}

double numberOr(const std::string &field, double fallback, const char *what) {
  return field.find_first_not_of(" \t") == std::string::npos ? fallback : number(field, what);
}

// The caller's decimal separator, as its density or flow text shows it.
char separatorOf(const std::vector<std::string> &f) {
  for (size_t i : {3u, 7u}) {
    if (f[i].find(',') != std::string::npos) return ',';
    if (f[i].find('.') != std::string::npos) return '.';
  }
  return '.';
}

// The longest run of digits: "230", "1~230" and "230 V" all give 230.
std::optional<int> voltageIn(const std::string &text) {
  std::string best, run;
  for (char c : text + ' ') {
    if (c >= '0' && c <= '9') {
      run += c;
    } else {
      if (run.size() > best.size()) best = run;
      run.clear();
    }
  }
  if (best.empty() || best.size() > 6) return std::nullopt;
  return std::stoi(best);
}

struct DutyRequest {
  const Article *fan;
  double flow, pressure, density;
  char separator;
};

DutyRequest readDuty(const std::vector<std::string> &f, size_t minimumFields) {
  if (f.size() < minimumFields) throw Failure{EBMPAPST_BAD_REQUEST, "too few fields"};
  const Catalogue *fans = library().fans();
  if (!fans) throw Failure{EBMPAPST_NO_DATA, "no fan data in the data folder"};
  const Article *fan = fans->find(f[0]);
  if (!fan) throw Failure{EBMPAPST_UNKNOWN_FAN, "unknown fan reference"};
  if (f.size() > 8 && f[8].find_first_not_of(" \t") != std::string::npos) {
    auto volts = voltageIn(f[8]);
    if (!volts) throw Failure{EBMPAPST_BAD_REQUEST, "voltage is not a number"};
    if (std::abs(*volts - fan->motor.voltage) > 0.1 * fan->motor.voltage)
      throw Failure{EBMPAPST_UNKNOWN_FAN, "the fan has no motor for this voltage"};
  }
  double temperature = numberOr(f[5], 20, "air temperature");
  double altitude = numberOr(f[4], 0, "altitude");
  double density = numberOr(f[3], airDensity(temperature, altitude), "air density");
  double pressure = number(f[6], "required pressure");
  double flow = number(f[7], "flow rate");
  if (!(flow > 0) || pressure < 0 || !(density > 0)) throw Failure{EBMPAPST_BAD_REQUEST, "duty point out of range"};
  return {fan, flow, pressure, density, separatorOf(f)};
}

void throwRefusal(Refusal refusal) {
  switch (refusal) {
  case Refusal::None: return;
  case Refusal::BadInput: throw Failure{EBMPAPST_BAD_REQUEST, "duty point out of range"};
  case Refusal::BeyondFreeDelivery: throw Failure{EBMPAPST_BEYOND_FREE_FLOW, "flow beyond free delivery"};
  case Refusal::AboveMaxSpeed: throw Failure{EBMPAPST_ABOVE_MAX_SPEED, "duty point above the maximum speed"};
  case Refusal::AboveRatedPower: throw Failure{EBMPAPST_ABOVE_RATED_POWER, "duty point above the rated power"};
  }
}

class Reply {
public:
  explicit Reply(char separator) : separator_(separator) {}
  void add(double value, int decimals) {
    std::string text = formatNumber(value, decimals);
    std::replace(text.begin(), text.end(), '.', separator_);
    add(text);
  }
  void add(const std::string &text) { text_ += text + ';'; }
  const std::string &text() const { return text_; }

private:
  char separator_;
  std::string text_;
};

// The 26 operating values in the order the callers read them.
void addOperatingPoint(Reply &r, const OperatingPoint &op) {
  r.add(op.speed, 1);
  // The power field carries what the EC fan takes from the mains: the power figures and the
  // specific fan power built from it are electrical.
  r.add(op.electricPower, 1);
  r.add(op.current, 3);
  r.add(op.systemEfficiency * 100, 1);
  r.add(op.controlVoltage, 2);
  r.add(op.torque, 3);
  r.add(op.motorEfficiency * 100, 1);
  r.add(op.sound.total, 1);
  r.add(op.sound.inlet, 1);
  r.add(op.sound.outlet, 1);
  for (double band : op.sound.inletBands) r.add(band, 1);
  for (double band : op.sound.outletBands) r.add(band, 1);
}

bool fits(const std::string &text, size_t capacity) { return text.size() + 1 <= capacity; }

void copyInto(char *buffer, size_t capacity, const std::string &text) {
  if (fits(text, capacity)) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  } else {
    buffer[0] = '\0';
  }
}

// Runs one call: the body's reply goes into the buffer, a failure into its code and text.
template <class Body> int answer(const char *request, char *reply, size_t capacity, Body body) {
  if (!reply) return EBMPAPST_BAD_REQUEST;
  int code = EBMPAPST_OK;
  std::string text;
  try {
    if (!request) throw Failure{EBMPAPST_BAD_REQUEST, "no request"};
    std::lock_guard guard(library().lock);
    text = body(splitFields(request), capacity);
    if (!fits(text, capacity)) throw Failure{EBMPAPST_REPLY_TOO_LONG, "reply too long"};
  } catch (const Failure &f) {
    code = f.code;
    text = "ERROR;" + std::to_string(f.code) + ';' + f.text + ';';
  } catch (...) {
    code = EBMPAPST_INTERNAL_ERROR;
    text = "ERROR;" + std::to_string(code) + ";internal error;";
  }
  copyInto(reply, capacity, text);
  return code;
}

std::string calculate(const std::vector<std::string> &fields, size_t) {
  DutyRequest req = readDuty(fields, 8);
  Duty duty = solveDuty(*req.fan, 1, req.flow, req.pressure, req.density);
  throwRefusal(duty.refusal);
  Reply reply(req.separator);
  addOperatingPoint(reply, duty.point);
  return reply.text();
}

std::string drawCurve(const std::vector<std::string> &fields, size_t capacity) {
  DutyRequest req = readDuty(fields, kChartFieldsRead);
  // The folder is the last non-empty field after "psf", the language and the flow unit (field
  // 18 when all 21 are sent).
  fs::path folder;
  for (size_t i = fields.size(); i-- > 12 && folder.empty();) folder = fields[i];
  // Field 11: the language of the chart's words and numbers ("SV", "DA", "EN"); English when
  // empty or unknown. Field 12: the flow unit ("m3h", the default, "m3s" or "ls").
  ChartStyle style;
  if (fields.size() > 10) style.language = fields[10];
  const std::string unit = fields.size() > 11 ? fields[11] : std::string();
  if (unit == "m3s")
    style.unit = FlowUnit::CubicMetresPerSecond;
  else if (unit == "ls")
    style.unit = FlowUnit::LitresPerSecond;
  else if (!unit.empty() && unit != "m3h")
    throw Failure{EBMPAPST_BAD_REQUEST, "flow unit not supported"};
  if (folder.empty()) throw Failure{EBMPAPST_BAD_REQUEST, "no output folder"};
  Duty duty = solveDuty(*req.fan, 1, req.flow, req.pressure, req.density);
  if (duty.refusal == Refusal::BadInput) throwRefusal(duty.refusal);

  fs::path chart = folder / kChartName;
  Reply reply(req.separator);
  addOperatingPoint(reply, duty.point); // zeros when the fan cannot meet the point
  reply.add(req.fan->maxSpeed, 1);
  reply.add(req.fan->freeDelivery(), 4);
  reply.add(req.fan->shutOff(), 1);
  reply.add(chart.string());
  if (!fits(reply.text(), capacity)) throw Failure{EBMPAPST_REPLY_TOO_LONG, "reply too long"};

  std::error_code ec;
  if (!fs::is_directory(folder, ec) ||
      !writeChart(chart, *req.fan, 1, {req.flow, req.pressure, req.density}, style))
    throw Failure{EBMPAPST_CHART_NOT_WRITTEN, "chart file cannot be written"};
  return reply.text();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int SET_XML_PATH_PC(const char *dataFolder) {
  try {
    std::lock_guard guard(library().lock);
    return library().setFolder(dataFolder ? fs::path(dataFolder) : ownFolder());
  } catch (...) {
    return EBMPAPST_NO_DATA;
  }
}

__attribute__((visibility("default"))) int GET_CALCULATION_FAN_ALONE_PC(const char *request, char *reply) {
  return answer(request, reply, EBMPAPST_REPLY_SIZE, calculate);
}

__attribute__((visibility("default"))) int GET_FAN_CURVE(const char *request, char *reply) {
  return answer(request, reply, EBMPAPST_CURVE_REPLY_SIZE, drawCurve);
}

__attribute__((visibility("default"))) const char *GetLibraryVersionString(const char *name) {
  if (!name) return "";
  std::string_view n(name);
  if (n == "FileVersion" || n == "ProductVersion") return SOLVO_CALC_VERSION;
  if (n == "ProductName") return "EbmPapstFan";
  if (n == "CompanyName") return "Solvo";
  if (n == "FileDescription") return "EC plug fan selection, reference model (not the maker's published data)";
  return "";
}

} // extern "C"
