#include "calc/fanlibraries.h"
#include "calc/calcerrors.h"
#include "calc/calclibrary.h"
#include "calc/replycheck.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/paths.h"
#include "sys/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

const char *const EbmPath = "Calc/EbmPapst/libEbmPapstFan.so";
const char *const ZiehlPath = "Calc/ZiehlAbegg/libFANselect.so";

TCalcLibrary &EbmLibrary() {
  static TCalcLibrary library(EbmPath);
  return library;
}
TCalcLibrary &ZiehlLibrary() {
  static TCalcLibrary library(ZiehlPath);
  return library;
}
int &EbmCallCount() {
  static int calls = 0;
  return calls;
}
int &ZiehlCallCount() {
  static int calls = 0;
  return calls;
}

// EBM-Papst number texts follow the user's locale: its decimal separator, no grouping.
QChar LocaleSeparator() {
  static const QChar separator = QLocale::system().decimalPoint().at(0);
  return separator;
}
// The language code the fan libraries draw their charts in: the interface language.
QString ChartLanguage() {
  const QString code = Translation::CurrentLanguage();
  return code == "da" ? "DA" : code == "en" ? "EN" : "SV";
}
QString EbmNumber(double v) { return QString::number(v, 'g', 15).replace('.', LocaleSeparator()); }
double EbmValue(const QString &text) {
  QString t = text.trimmed();
  t.replace(LocaleSeparator(), '.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) throw EError(QString("'%1' is not a valid floating point value").arg(text));
  return v;
}

using TSetPath = int (*)(const char *);
using TCalculate = int (*)(const char *, char *);
using TJsonRequest = const char16_t *(*)(const char16_t *);

QString ZiehlCall(const json &request) {
  Debug().Log(
      QString("Calling Ziehl DLL... article_no=%1").arg(QString::fromStdString(request.value("article_no", ""))));
  const TJsonRequest call = ZiehlLibrary().Function<TJsonRequest>("ZAJsonRequestW");
  const QString text = QString::fromStdString(request.dump());
  ++ZiehlCallCount();
  const char16_t *reply = call(reinterpret_cast<const char16_t *>(text.utf16()));
  return reply ? QString::fromUtf16(reply) : QString();
}

// The reply object; `plain` selects EError over ECalcError (the chart path).
json ZiehlReply(const QString &text, const char *required, bool plain) {
  auto fail = [plain](const char *message) -> json {
    if (plain) throw EError(message);
    throw ECalcError(message);
  };
  if (!text.contains('{')) return fail("Failed calling Ziehl DLL. Invalid Json response.");
  json reply;
  try {
    reply = json::parse(text.toStdString());
  } catch (const std::exception &) {
    return fail("Failed calling Ziehl DLL. Invalid Json response.");
  }
  if (!reply.is_object()) return fail("Failed calling Ziehl DLL. Invalid Json response.");
  if (!reply.contains(required)) {
    // The library's own reason, when it gives one, goes with the message.
    const auto reason = reply.find("ERROR_TEXT");
    if (reason != reply.end() && reason->is_string())
      return fail(("Failed calling Ziehl DLL. Invalid calc result. " + reason->get<std::string>()).c_str());
    return fail("Failed calling Ziehl DLL. Invalid calc result.");
  }
  return reply;
}

void ZawallMembers(json &request, const TZAInput &input) {
  if (input.FanNo >= 2) {
    request["zawall_mode"] = "ZAWALL";
    request["zawall_size"] = std::to_string(input.FanNo);
  }
}

} // namespace

namespace TEBMPapst {

void SetEbmDataPath() {
  static QString current;
  static int answer = 0;
  const QString folder = Paths::CalcFolder() + "/EbmPapst/";
  if (folder != current || !EbmLibrary().IsCurrent()) { // a library bound anew needs its folder again
    Debug().Log(QString("Calling EbmPapst DLL (SET_XML_PATH_PC)... path=%1").arg(folder));
    answer = EbmLibrary().Function<TSetPath>("SET_XML_PATH_PC")(folder.toLocal8Bit().constData());
    current = folder;
    if (answer != 0) Debug().Log(QString("SET_XML_PATH_PC result: %1").arg(answer), llError);
  }
  // A library without its fan data can calculate no fan at all: say so, not "too small".
  if (answer != 0)
    throw ECalcFatalError(Format(Tr("%s kan inte läsa sina fläktdata i %s (felkod %s)."),
                                 {QString(EbmPath), folder, QString::number(answer)}));
}

// The reply's fields in their order, as the messages name them.
const char *const EbmFields[26] = {
    "FanSpeed",          "ShaftPower",        "ElectricCurrent",   "TotalEfficiency",   "ControlVoltage",
    "MotorTorque",       "MotorEfficiency",   "SoundPower",        "SoundPowerIn",      "SoundPowerOut",
    "SoundPowerIn62_5",  "SoundPowerIn125",   "SoundPowerIn250",   "SoundPowerIn500",   "SoundPowerIn1000",
    "SoundPowerIn2000",  "SoundPowerIn4000",  "SoundPowerIn8000",  "SoundPowerOut62_5", "SoundPowerOut125",
    "SoundPowerOut250",  "SoundPowerOut500",  "SoundPowerOut1000", "SoundPowerOut2000", "SoundPowerOut4000",
    "SoundPowerOut8000"};

int ParseReply(const QString &reply, TEBMPapstOutput &out, const TReplyCheck *check) {
  std::vector<double> values;
  qsizetype start = 0;
  for (qsizetype i = 0; i < reply.size() && values.size() < 26; ++i)
    if (reply[i] == ';') {
      const QString field = reply.mid(start, i - start);
      values.push_back(check ? check->Number(EbmFields[values.size()], field, ReplyRanges::Any, LocaleSeparator())
                             : EbmValue(field));
      start = i + 1;
    }
  const int read = int(values.size());
  values.resize(26, 0.0);
  double *scalars[] = {&out.FanSpeed,       &out.ShaftPower,   &out.ElectricCurrent, &out.TotalEfficiency,
                       &out.ControlVoltage, &out.MotorTorque,  &out.MotorEfficiency, &out.SoundPower,
                       &out.SoundPowerIn,   &out.SoundPowerOut};
  for (int i = 0; i < 10; ++i) *scalars[i] = values[i];
  for (int b = 0; b < 8; ++b) {
    out.SoundPowerInBands[b] = values[10 + b];
    out.SoundPowerOutBands[b] = values[18 + b];
  }
  return read;
}

void CalculateEBMpapstFan(const TEBMPapstInput &in, TEBMPapstOutput &out) {
  const TCalcLibraryLock lock(CalcLibraryMutex());
  out = TEBMPapstOutput();
  SetEbmDataPath();
  const QString request = in.FanReference + ";" + in.PressureType + ";" + in.InstallationType + ";" +
                          EbmNumber(in.AirDensity) + ";" + in.Altitude + ";" + in.AirTemperature + ";" +
                          QString::number(in.RequiredPressure) + ";" + EbmNumber(in.FlowRate) + ";" + in.Voltage + ";";
  Debug().Log(QString("Calling EbmPapst DLL (GET_CALCULATION_FAN_ALONE_PC)... fanref=%1").arg(in.FanReference));
  std::vector<char> buffer(4000, '\0');
  const TCalculate call = EbmLibrary().Function<TCalculate>("GET_CALCULATION_FAN_ALONE_PC");
  ++EbmCallCount();
  const int result = call(request.toLocal8Bit().constData(), buffer.data());
  Debug().Log(QString("%1 result: %2").arg(EbmPath).arg(result));
  if (result < 0) throw ECalcError(QString("%1 returned error code: %2").arg(EbmPath).arg(result));
  buffer.back() = '\0';
  const QString reply = QString::fromLocal8Bit(buffer.data());
  const TReplyCheck check(EbmPath, reply);
  if (!reply.contains(';')) check.Fail("reply", reply.left(80));
  // Every field is used (speed, power, efficiencies, the sound per band): all 26 must be there.
  const int read = ParseReply(reply, out, &check);
  if (read < 26) check.Fail(EbmFields[read], Tr("saknas"));
  // A running fan turns, takes power and does some work, within what a fan can do.
  using namespace ReplyRanges;
  check.Check("FanSpeed", out.FanSpeed, Speed);
  check.Check("ShaftPower", out.ShaftPower, Power);
  check.Check("ElectricCurrent", out.ElectricCurrent, NonNegative);
  check.Check("TotalEfficiency", out.TotalEfficiency, Efficiency);
  check.Check("ControlVoltage", out.ControlVoltage, NonNegative);
  check.Check("MotorEfficiency", out.MotorEfficiency, Efficiency);
  check.Check("SoundPower", out.SoundPower, SoundLevel);
  check.Check("SoundPowerIn", out.SoundPowerIn, SoundLevel);
  check.Check("SoundPowerOut", out.SoundPowerOut, SoundLevel);
  for (int b = 0; b < 8; ++b) {
    check.Check(EbmFields[10 + b], out.SoundPowerInBands[b], OctaveLevel);
    check.Check(EbmFields[18 + b], out.SoundPowerOutBands[b], OctaveLevel);
  }
}

bool GetFanCurve(const QString &fanReference, const QString &chartFile, int pressure, double flow) {
  const TCalcLibraryLock lock(CalcLibraryMutex());
  const QString folder = QFileInfo(chartFile).absolutePath();
  QFile::remove(folder + "/Chart_ebmpapstFan.svg");
  QFile::remove(chartFile);
  SetEbmDataPath();
  // 21 fields, the 9th empty; the 11th and 12th (free in the library's interface) carry the
  // document's language and flow unit, so that the chart matches the page around it.
  const QString unit = Config().FlowUnit() == fuPerHour ? "m3h" : "m3s";
  const QString request = fanReference + ";0;1;" + EbmNumber(1.2) + ";;20;" + QString::number(pressure) + ";" +
                          EbmNumber(flow) + ";;psf;" + ChartLanguage() + ";" + unit + ";;;;;;" + folder + ";;;";
  Debug().Log(QString("Calling EbmPapst DLL (GET_FAN_CURVE)... fanref=%1 outputpath=%2").arg(fanReference, folder));
  std::vector<char> buffer(10000, '\0');
  const TCalculate call = EbmLibrary().Function<TCalculate>("GET_FAN_CURVE");
  ++EbmCallCount();
  const int result = call(request.toLocal8Bit().constData(), buffer.data());
  Debug().Log(QString("%1 result: %2").arg(EbmPath).arg(result));
  if (result != 0) return false;
  buffer.back() = '\0';
  const QStringList parts = QString::fromLocal8Bit(buffer.data()).split(';');
  if (parts.size() <= 29) return false;
  const QString produced = parts[29];
  return QFile::exists(produced) && QFile::copy(produced, chartFile);
}

int Calls() { return EbmCallCount(); }

} // namespace TEBMPapst

QString ZiehlSelectRequest(const TZAInput &in) {
  json request;
  request["cmd"] = "select";
  request["language"] = "EN";
  request["qv"] = std::to_string(in.AirFlow);
  request["psf"] = std::to_string(in.StaticPressure);
  request["article_no"] = in.ArticleNo.toStdString();
  ZawallMembers(request, in);
  request["mains_operation"] = "FU";
  request["air_density"] = "1.2";
  request["spec_products"] = "PF_00";
  return QString::fromStdString(request.dump());
}

void ZiehlSelectFan(const TZAInput &in, TZAResult &result) {
  const TCalcLibraryLock lock(CalcLibraryMutex());
  result = TZAResult();
  const QString text = ZiehlCall(json::parse(ZiehlSelectRequest(in).toStdString()));
  const json reply = ZiehlReply(text, "ARTICLE_NO", false);
  const TReplyCheck check(ZiehlPath, text);
  using namespace ReplyRanges;
  result.N = check.Member(reply, "ZA_N", Speed);
  result.NMAX = std::nearbyint(check.Member(reply, "ZA_NMAX", Speed));
  result.PSYS = check.Member(reply, "ZA_PSYS", Power);
  result.ETAF_SYS = check.Member(reply, "ZA_ETAF_SYS", Efficiency);
  result.LW5 = check.Member(reply, "ZA_LW5", SoundLevel);
  // Eight octave bands each, every one a number.
  auto bands = [&](const char *member, std::array<double, 8> &out) {
    const auto it = reply.find(member);
    if (it == reply.end()) check.Fail(member, Tr("saknas"));
    const json &v = *it;
    if (!v.is_string()) check.Fail(member, QString::fromStdString(v.dump()));
    const QStringList items = QString::fromStdString(v.get<std::string>()).split(',');
    if (items.size() < 8) check.Fail(member, QString::fromStdString(v.get<std::string>()));
    for (int b = 0; b < 8; ++b) out[b] = check.Number(member, items[b], OctaveLevel);
  };
  bands("CALC_LW5_OKT", result.LwIn);
  bands("CALC_LW6_OKT", result.LwOut);
}

bool ZiehlGetFanChart(const TZAInput &in) {
  const TCalcLibraryLock lock(CalcLibraryMutex());
  json request;
  request["cmd"] = "get_chart";
  request["cmd_param"] = "air_performance";
  // The chart speaks the document's language (the interface language).
  request["language"] = ChartLanguage().toStdString();
  request["chart_unit_pressure"] = "Pa";
  request["chart_unit_volflow"] = Config().FlowUnit() == fuPerHour ? "m3h" : "m3s";
  request["chart_width"] = std::to_string(in.ChartWidth);
  request["chart_height"] = std::to_string(in.ChartHeight);
  request["chart_format"] = "emf";
  request["fontsize_label"] = "12";
  request["fontsize_text"] = "12";
  request["qv"] = std::to_string(in.AirFlow);
  request["psf"] = std::to_string(in.StaticPressure);
  request["air_density"] = "1.2";
  request["article_no"] = in.ArticleNo.toStdString();
  ZawallMembers(request, in);
  request["spec_products"] = "PF_00";
  const json reply = ZiehlReply(ZiehlCall(request), "CHART_FILE", true);
  const QString produced = QDir::fromNativeSeparators(QString::fromStdString(reply["CHART_FILE"].get<std::string>()));
  if (!QFile::exists(produced)) return false;
  // The library leaves its chart in the shared temporary folder; it is ours from here on, and
  // left there it would pile up with every calculation.
  QFile::remove(in.ChartFileName);
  QFile chart(produced);
  if (chart.rename(in.ChartFileName)) return true;
  chart.remove();
  return false;
}

int ZiehlCalls() { return ZiehlCallCount(); }
