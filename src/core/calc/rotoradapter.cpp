// The rotary-exchanger library: a start-up handshake, then JSON commands ("STARTUP",
// "CALCRHE") in, JSON replies out. Side 1 of the library is the extract side, side 2 the
// supply side; members ending in "w" are the winter (design) case.
#include "calc/calc.h"
#include "calc/calclibrary.h"
#include "calc/replycheck.h"
#include "sys/units.h"
#include "sys/translate.h"
#include "sys/debuglog.h"
#include "sys/paths.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

using TStartup = char *(*)(const char *);
using TCommand = char *(*)(const char *);
using TFree = void (*)(char *);

// The process's one wrapper object; cleared when its start-up fails, so that the next
// calculation tries again.
struct TRotorWrapper {
  TCalcLibrary Library{"Calc/Hoval/libCASER.so"}; // LibraryFile
  TCommand Command = nullptr;
  TFree Free = nullptr;

  QString Call(const json &request) {
    char *reply = Command(request.dump().c_str());
    const QString text = QString::fromUtf8(reply ? reply : "");
    Free(reply);
    return text;
  }
};
std::unique_ptr<TRotorWrapper> &Wrapper() {
  static std::unique_ptr<TRotorWrapper> wrapper;
  return wrapper;
}

QString LibraryFolder() { return Paths::CalcFolder() + "/Hoval"; }

// Whole numbers are sent without a decimal part (4500, not 4500.0).
json Number(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::abs(v) < 1e15) return json(static_cast<long long>(v));
  return json(v);
}

json Code(const QString &letter, std::initializer_list<std::pair<const char *, int>> table) {
  for (const auto &[code, value] : table)
    if (letter == code) return value;
  return nullptr;
}

json Request(const TRotorExchangerInput &in) {
  const bool st1 = in.RotorType == "ST1";
  json r;
  r["CMD"] = "CALCRHE";
  r["BatchMode"] = 0;
  r["PriceFileName"] = "";
  r["Actives"] = 0;
  r["Activew"] = 1;
  r["AirDir"] = 0;
  r["AirflowCorr"] = 0;
  r["BMode"] = 0;
  r["BPres"] = Number(std::round(in.Pressure / 100)); // hPa
  for (const char *m : {"BSea", "CableBush", "CableLength", "CasExec", "CasH", "CasPaint1", "CasW", "ClosedSide4",
                        "CtrlDeliv", "CUnitPlace"})
    r[m] = 0;
  r["DParts"] = Code(in.WheelConstr, {{"W", 1}, {"S", 2}});
  r["DriveTp"] = "WO";
  r["EtaD"] = nullptr;
  r["EtaW"] = nullptr;
  r["ExtraBelt"] = 0;
  r["ExtraSeal"] = 0;
  r["F11s"] = 0;
  r["F11w"] = Number(in.RFF);
  r["F21s"] = 0;
  r["F21w"] = Number(in.RFT);
  r["Family"] = "RHE";
  r["FDist"] = Code(in.WaveHeight, {{"X", 1}, {"S", 2}, {"L", 3}, {"M", 4}, {"N", 5}, {"H", 6}});
  r["FixedCasDim"] = 0;
  r["FThkMat"] = 1;
  r["FType"] = st1 ? json(1) : json(nullptr);
  r["HClass"] = 0;
  r["Install"] = 0;
  for (const char *m : {"M1s", "M1w", "M2s", "M2w"}) r[m] = nullptr;
  r["MatrixEdgeP"] = 0;
  r["MaxFWNSize"] = nullptr;
  r["MinErP"] = "0";
  r["NSize"] = in.RotorDiameter;
  r["Orient"] = "V";
  r["PDifs"] = 0;
  r["PDifw"] = 0;
  r["PMax"] = nullptr;
  r["Pulley75"] = 0;
  r["Product"] = st1 ? json("A") : json(nullptr);
  r["Purge"] = 0;
  r["RotGuard"] = 0;
  r["SCode"] = "";
  r["SecAss"] = 0;
  r["ShaftH"] = nullptr;
  r["SizeStep"] = 50;
  r["T11s"] = 0;
  r["T11w"] = Number(in.TGF);
  r["T21s"] = 0;
  r["T21w"] = Number(in.TGT);
  r["TInspect"] = 0;
  r["V1s"] = 0;
  r["V1w"] = Number(Units::PerSecondToPerHour(in.QF));
  r["V2s"] = 0;
  r["V2w"] = Number(Units::PerSecondToPerHour(in.QT));
  for (const char *m : {"W11s", "W11w", "W21s", "W21w"}) r[m] = nullptr;
  r["WDepth"] = Code(in.WheelDepth, {{"L", 2}, {"N", 3}});
  for (const char *m : {"X11s", "X11w", "X12s", "X12w"}) r[m] = nullptr;
  return r;
}

const char *const LibraryFile = "Calc/Hoval/libCASER.so";

// The reply object (an object, or an array whose first element is one); anything else ends
// the run with the library named and the raw reply in the log.
json ParseReply(const QString &text) {
  json reply;
  try {
    reply = json::parse(text.toStdString());
  } catch (const json::exception &) {
    reply = nullptr;
  }
  if (reply.is_array() && !reply.empty()) reply = reply.front();
  if (!reply.is_object()) {
    Debug().Log(QString(LibraryFile) + " reply: " + text, llError);
    throw ECalcFatalError(Format(Tr("Värmeväxlarberäkningen (%s) svarade inte med giltig JSON: %s"),
                                 {QString(LibraryFile), text.left(80)}));
  }
  return reply;
}

QString Text(const json &reply, const char *member) {
  const auto it = reply.find(member);
  if (it == reply.end() || it->is_null()) return QString();
  return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

// A number that is only logged: whatever the library sent, or 0.
double LoggedValue(const json &reply, const char *member) {
  const auto it = reply.find(member);
  return it != reply.end() && it->is_number() ? it->get<double>() : 0;
}

TRotorWrapper &StartedWrapper() {
  std::unique_ptr<TRotorWrapper> &wrapper = Wrapper();
  if (wrapper && wrapper->Library.IsCurrent()) return *wrapper;
  wrapper.reset(); // started from another program folder
  auto created = std::make_unique<TRotorWrapper>();
  TStartup startup = nullptr;
  try {
    startup = created->Library.Function<TStartup>("caser_startup");
    created->Command = created->Library.Function<TCommand>("caser_command");
    created->Free = created->Library.Function<TFree>("caser_free");
  } catch (const EError &e) {
    throw ECalcFatalError("Error calling Hoval DLL.\r\n" + e.Message());
  }
  Debug().Log("Startup Hoval DLL...");
  char *answerText = startup(LibraryFolder().toUtf8().constData());
  const QString answer = QString::fromUtf8(answerText ? answerText : "");
  created->Free(answerText);
  Debug().Log("BBox: " + answer);
  if (answer != "OK") throw ECalcFatalError("Error calling Hoval DLL.\r\n" + answer);
  wrapper = std::move(created);
  return *wrapper;
}

} // namespace

QString RotorRequestText(const TRotorExchangerInput &input) { return QString::fromStdString(Request(input).dump()); }

void CalculateRotorExchanger(const TRotorExchangerInput &input, TRotorExchangerResult &result) {
  const TCalcLibraryLock lock(CalcLibraryMutex());
  TRotorWrapper &wrapper = StartedWrapper();
  json startup;
  startup["CMD"] = "STARTUP";
  startup["DataPath"] = LibraryFolder().toStdString();
  const json started = ParseReply(wrapper.Call(startup));
  if (Text(started, "RState") != "OK")
    throw ECalcFatalError("Error calling Hoval DLL.\r\n" + Text(started, "RState") + " " + Text(started, "RInfo"));

  Debug().Log(QString::asprintf("Calling Hoval DLL ... %s %s %s %s %d", qUtf8Printable(input.RotorType),
                                qUtf8Printable(input.WaveHeight), qUtf8Printable(input.WheelDepth),
                                qUtf8Printable(input.WheelConstr), input.RotorDiameter));
  json request = Request(input);
  const QString replyText = wrapper.Call(request);
  const json reply = ParseReply(replyText);
  if (Text(reply, "RState") != "OK" && Text(reply, "RType") == "1") {
    Debug().Log(QString::fromStdString(reply.dump()));
    throw ECalcError(Text(reply, "RState") + " " + Text(reply, "RInfo"));
  }
  Debug().Log("Code=" + Text(reply, "Code"));
  Debug().Log(QString::asprintf(
      "FDistCode=%s FDist=%.2f WDepthCode=%s WDepth=%.0f NSize=%.0f", qUtf8Printable(Text(reply, "FDistCode")),
      LoggedValue(reply, "FDist"), qUtf8Printable(Text(reply, "WDepthCode")), LoggedValue(reply, "WDepth"),
      LoggedValue(reply, "NSize")));
  // Nothing the wheel cannot do: every member there and a number, drops not negative, the
  // air leaving between the two inlets, humidities within 0..100 %, some heat recovered.
  const TReplyCheck check(LibraryFile, replyText);
  using namespace ReplyRanges;
  result.DPT = std::nearbyint(check.Member(reply, "DPN2w", PressureDrop));
  result.DPF = std::nearbyint(check.Member(reply, "DPN1w", PressureDrop));
  result.TGUT = check.Between("T22w", check.Member(reply, "T22w", Any), input.TGT, input.TGF);
  result.RFUT = check.Member(reply, "F22w", Percent);
  result.TGUF = check.Between("T12w", check.Member(reply, "T12w", Any), input.TGT, input.TGF);
  result.RFUF = check.Member(reply, "F12w", Percent);
  result.NT = check.Member(reply, "EtaD2w", Efficiency);
  // A state other than "OK" that does not stop the calculation is the library's warning.
  if (Text(reply, "RState") != "OK") result.Warning = (Text(reply, "RState") + " " + Text(reply, "RInfo")).trimmed();
  result.QLACK = input.Lackage ? input.QF * 0.05 : 0;

  // The EN 308 test conditions: extract 25 °C / 27 %, outdoor 5 °C / 0 %, and both airstreams
  // at the unit's nominal flow, as the thermal efficiency of the regulation is defined at
  // balanced flows.
  request["T11w"] = 25;
  request["F11w"] = 27;
  request["T21w"] = 5;
  request["F21w"] = 0;
  const double balanced = Units::PerSecondToPerHour((input.QT + input.QF) / 2);
  request["V1w"] = Number(balanced);
  request["V2w"] = Number(balanced);
  const QString en308Text = wrapper.Call(request);
  result.NTEN308 = TReplyCheck(LibraryFile, en308Text).Member(ParseReply(en308Text), "EtaD2w", ReplyRanges::Efficiency);

  // Standard air in both airstreams at the design flows: the drops the regulation's internal
  // specific fan power counts, whatever the design temperatures.
  request["T11w"] = 20;
  request["F11w"] = 0;
  request["T21w"] = 20;
  request["F21w"] = 0;
  request["BPres"] = 1013;
  request["V1w"] = Number(Units::PerSecondToPerHour(input.QF));
  request["V2w"] = Number(Units::PerSecondToPerHour(input.QT));
  const QString standardText = wrapper.Call(request);
  const json standard = ParseReply(standardText);
  const TReplyCheck standardCheck(LibraryFile, standardText);
  result.DPTStandard = std::nearbyint(standardCheck.Member(standard, "DPN2w", PressureDrop));
  result.DPFStandard = std::nearbyint(standardCheck.Member(standard, "DPN1w", PressureDrop));

  for (const auto &[name, value] : {std::pair{"DPT=", result.DPT},
                                    {"DPF=", result.DPF},
                                    {"TGUT=", result.TGUT},
                                    {"TGUF=", result.TGUF},
                                    {"NT=", result.NT},
                                    {"QLACK=", result.QLACK},
                                    {"NTEN308=", result.NTEN308},
                                    {"DPT20=", result.DPTStandard},
                                    {"DPF20=", result.DPFStandard}})
    Debug().Log(name + QString::number(value));
}
