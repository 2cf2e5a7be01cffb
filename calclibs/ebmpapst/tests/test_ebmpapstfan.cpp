// The EBM-Papst stand-in library as the program binds it: loaded from disk with dlopen.
#include "fantestkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numbers>

namespace {

using SetPathFn = int(const char *);
using CallFn = int(const char *, char *);
constexpr size_t kReplySize = 4000, kCurveReplySize = 10000;

class EbmPapstFan : public ::testing::Test {
protected:
  static void SetUpTestSuite() { lib_ = new fantest::SharedLibrary(LIBRARY_FILE); }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(*lib_) << dlerror();
    setPath = lib_->entry<SetPathFn>("SET_XML_PATH_PC");
    calculate = lib_->entry<CallFn>("GET_CALCULATION_FAN_ALONE_PC");
    curve = lib_->entry<CallFn>("GET_FAN_CURVE");
    ASSERT_TRUE(setPath && calculate && curve);
    ASSERT_EQ(setPath(libraryFolder().c_str()), 0);
  }

  static std::string libraryFolder() { return std::filesystem::path(LIBRARY_FILE).parent_path().string() + "/"; }

  // Calls the calculation; the reply's fields, empty on an error (its code in `code`).
  std::vector<std::string> run(const std::string &request, int &code) {
    std::vector<char> reply(kReplySize, '\x7f');
    code = calculate(request.c_str(), reply.data());
    if (code < 0) return {};
    return split(reply.data());
  }

  static std::vector<std::string> split(const std::string &text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t sep; (sep = text.find(';', start)) != std::string::npos; start = sep + 1)
      fields.push_back(text.substr(start, sep - start));
    return fields;
  }

  static double value(const std::vector<std::string> &fields, int index) {
    std::string text = fields.at(index);
    for (char &c : text)
      if (c == ',') c = '.';
    return std::stod(text);
  }

  static std::string request(const std::string &fan, double pressure, double flow, const std::string &volt = "230") {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s;0;1;1.2;;20;%.0f;%.5f;%s;", fan.c_str(), pressure, flow, volt.c_str());
    return buf;
  }

  static inline fantest::SharedLibrary *lib_ = nullptr;
  SetPathFn *setPath = nullptr;
  CallFn *calculate = nullptr;
  CallFn *curve = nullptr;
};

// Reply field indices (from 0).
enum { kSpeed, kShaft, kCurrent, kTotalEff, kControl, kTorque, kMotorEff, kSound, kSoundIn, kSoundOut, kIn63 };
constexpr int kOut63 = kIn63 + 8;

TEST_F(EbmPapstFan, DutyPointsAgreeWithHandCalculation) {
  // Hand calculation from the plug-fan family: r^2 = (p + 8.5 p0 (Q/q1)^2) / p0,
  // eta = 0.70 (1 - ((phi - 0.19)/0.19)^2), shaft = Q p / eta, control voltage 10 V * r.
  struct Case {
    const char *fan;
    double flow, pressure;  // m3/s, Pa
    double speed, maxSpeed; // 1/min
    double eta, shaft;      // -, W
  } cases[] = {
      {"R3S250-EC01", 0.47222, 1080, 3885.3, 3900, 0.700, 728.6}, // best point, nearly full speed
      {"R3S250-EC01", 0.2, 300, 1934.3, 3900, 0.684, 87.8},
      {"R3S190-EC01", 0.11, 450, 2978.4, 4100, 0.632, 78.3},
      {"R3S225-EC01", 0.2, 550, 2855.6, 3700, 0.668, 164.6},
      {"R3S280-EC01", 0.25, 600, 2303.1, 3500, 0.606, 247.7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fan + std::string(" at ") + std::to_string(c.flow));
    int code = 0;
    auto f = run(request(c.fan, c.pressure, c.flow), code);
    ASSERT_EQ(code, 0);
    ASSERT_GE(f.size(), 26u);
    EXPECT_NEAR(value(f, kSpeed), c.speed, c.speed * 0.002);
    double motorEff = value(f, kMotorEff) / 100;
    EXPECT_NEAR(value(f, kShaft) * motorEff, c.shaft, c.shaft * 0.006); // electrical input
    EXPECT_NEAR(value(f, kControl), 10 * c.speed / c.maxSpeed, 0.02);
    double torque = c.shaft / (2 * std::numbers::pi * c.speed / 60);
    EXPECT_NEAR(value(f, kTorque), torque, torque * 0.01);
    EXPECT_GT(motorEff, 0.70);
    EXPECT_LT(motorEff, 0.92);
    EXPECT_NEAR(value(f, kTotalEff) / 100, c.eta * motorEff, 0.003); // system = fan x motor
  }
}

TEST_F(EbmPapstFan, SoundPowerFollowsTheFanNoiseModel) {
  // Lw = 37 + 10 lg Q + 20 lg p + penalty by per cent of peak efficiency; each side 3 dB
  // less; octave bands -4, -6, -9, -11, -13, -16, -19, -22 dB from the side's total.
  struct Case {
    double flow, pressure, total;
  } cases[] = {
      {0.47222, 1080, 94.41},  // at best efficiency: no penalty
      {0.24358, 875.2, 92.71}, // 87 % of peak: +3 dB
      {0.2205, 898, 95.50},    // 82 % of peak: +6 dB
      {0.1, 500, 92.98},       // 59 % of peak: +12 dB
  };
  const double octave[8] = {-4, -6, -9, -11, -13, -16, -19, -22};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flow);
    int code = 0;
    auto f = run(request("R3S250-EC01", c.pressure, c.flow), code);
    ASSERT_EQ(code, 0);
    EXPECT_NEAR(value(f, kSound), c.total, 0.1);
    EXPECT_NEAR(value(f, kSoundIn), c.total - 3, 0.1);
    EXPECT_NEAR(value(f, kSoundOut), c.total - 3, 0.1);
    for (int b = 0; b < 8; ++b) {
      EXPECT_NEAR(value(f, kIn63 + b), c.total - 3 + octave[b], 0.1);
      EXPECT_NEAR(value(f, kOut63 + b), c.total - 3 + octave[b], 0.1);
    }
  }
}

TEST_F(EbmPapstFan, DutyPointsBeyondTheCurveAreRefused) {
  struct Case {
    const char *request;
    int code;
  } cases[] = {
      {"R3S250-EC01;0;1;1.2;;20;1500;0.3;230;", -4},    // needs 104 % of the maximum speed
      {"R3S250-EC01;0;1;1.2;;20;0;0.9;230;", -5},       // free delivery is 0.8595 m3/s
      {"R3S190-EC01;0;1;1.2;;20;612;0.24043;230;", -6}, // 99 % speed but 252 W of 220 W rated input
      {"R3S190-EC01;0;1;1.2;;20;500;0.24043;230;", 0},  // 208 W: within the rating
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.request);
    int code = 0;
    run(c.request, code);
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(EbmPapstFan, GarbageGivesAnErrorCodeNeverACrash) {
  std::string huge(100000, '7');
  std::string binary;
  for (int i = 1; i < 256; ++i) binary += static_cast<char>(i);
  const std::string cases[] = {
      "",
      ";;;;;;;;;",
      "R3S250-EC01;0;1",
      "R3S250-EC01;0;1;1.2;;20;abc;0.2;230;",
      "R3S250-EC01;0;1;1.2;;20;500;nan;230;",
      "R3S250-EC01;0;1;1.2;;20;500;-0.2;230;",
      "R3S250-EC01;0;1;1.2;;20;-5;0.2;230;",
      "R3S250-EC01;0;1;0;;20;500;0.2;230;",
      "R3S250-EC01;0;1;1.2;;20;500;0.2;400;", // the fan has no 400 V motor
      "NO-SUCH-FAN;0;1;1.2;;20;500;0.2;230;",
      "R3S250-EC01;0;1;1.2;;20;500;" + huge + ";230;",
      huge,
      binary,
  };
  for (const std::string &c : cases) {
    SCOPED_TRACE(c.substr(0, 60));
    int code = 0;
    run(c, code);
    EXPECT_LT(code, 0);
  }
  char reply[kReplySize];
  EXPECT_LT(calculate(nullptr, reply), 0);
  EXPECT_LT(calculate("R3S250-EC01;0;1;1.2;;20;500;0.2;230;", nullptr), 0);
  EXPECT_LT(curve(nullptr, reply), 0);
}

TEST_F(EbmPapstFan, RepliesStayInsideTheCallersBuffer) {
  constexpr size_t guard = 512;
  auto guarded = [](size_t size) { return std::vector<char>(size + guard, '\x5a'); };
  auto guardIntact = [](const std::vector<char> &b, size_t size) {
    return std::all_of(b.begin() + size, b.end(), [](char c) { return c == '\x5a'; });
  };

  auto calc = guarded(kReplySize);
  ASSERT_EQ(calculate(request("R3S250-EC01", 1080, 0.47222).c_str(), calc.data()), 0);
  EXPECT_LT(std::strlen(calc.data()), kReplySize);
  EXPECT_TRUE(guardIntact(calc, kReplySize));

  // A chart folder whose name alone nearly fills the curve buffer: refused, not overrun.
  std::string longFolder = "/tmp/" + std::string(kCurveReplySize - 10, 'f');
  std::string req = "R3S250-EC01;0;1;1.2;;20;1080;0.47222;;psf;;;;;;;;" + longFolder + ";;;";
  auto chart = guarded(kCurveReplySize);
  EXPECT_EQ(curve(req.c_str(), chart.data()), -7);
  EXPECT_LT(std::strlen(chart.data()), kCurveReplySize);
  EXPECT_TRUE(guardIntact(chart, kCurveReplySize));
}

TEST_F(EbmPapstFan, DecimalCommaInTheRequestGivesDecimalCommaInTheReply) {
  int code = 0;
  auto point = run("R3S250-EC01;0;1;1.2;;20;1080;0.47222;230;", code);
  ASSERT_EQ(code, 0);
  auto comma = run("R3S250-EC01;0;1;1,2;;20;1080;0,47222;230;", code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(comma.size(), 26u);
  EXPECT_NE(comma[kSpeed].find(','), std::string::npos);
  EXPECT_EQ(comma[kSpeed].find('.'), std::string::npos);
  for (int i = 0; i < 26; ++i) EXPECT_DOUBLE_EQ(value(comma, i), value(point, i)) << i;
}

TEST_F(EbmPapstFan, DataComeFromTheFolderTheCallerSets) {
  fantest::ScratchFolder empty("ebm-empty");
  EXPECT_EQ(setPath(empty.string().c_str()), -3);
  int code = 0;
  run(request("R3S250-EC01", 1080, 0.47222), code);
  EXPECT_EQ(code, -3);

  // A folder whose only difference is one renamed article.
  fantest::ScratchFolder other("ebm-other");
  std::ifstream in(libraryFolder() + "fans.json");
  std::string data((std::istreambuf_iterator<char>(in)), {});
  data.replace(data.find("R3S250-EC01"), 11, "R3S250-SPEC");
  std::ofstream(other / "fans.json") << data;
  EXPECT_EQ(setPath((other.string() + "/").c_str()), 0);
  run(request("R3S250-SPEC", 1080, 0.47222), code);
  EXPECT_EQ(code, 0);
  run(request("R3S250-EC01", 1080, 0.47222), code);
  EXPECT_EQ(code, -2);
}

TEST_F(EbmPapstFan, FanCurveIsAnSvgThatRenders) {
  fantest::ScratchFolder folder("ebm-chart");
  std::string req = "R3S250-EC01;0;1;1.2;;20;1080;0.47222;;psf;;;;;;;;" + folder.string() + ";;;";
  std::vector<char> reply(kCurveReplySize);
  ASSERT_EQ(curve(req.c_str(), reply.data()), 0);
  auto f = split(reply.data());
  ASSERT_GE(f.size(), 30u);
  EXPECT_NEAR(value(f, kSpeed), 3885.3, 8);
  EXPECT_DOUBLE_EQ(value(f, 26), 3900);      // maximum speed
  EXPECT_NEAR(value(f, 27), 0.8595, 0.0005); // free delivery, m3/s
  EXPECT_NEAR(value(f, 28), 1563.7, 0.5);    // shut-off pressure, Pa
  std::filesystem::path chart = f[29];
  EXPECT_EQ(chart, folder / "Chart_ebmpapstFan.svg");
  ASSERT_TRUE(std::filesystem::exists(chart));
  auto [w, h] = fantest::renderSvg(chart, folder / "chart.png");
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  EXPECT_GT(std::filesystem::file_size(folder / "chart.png"), 10000u);
}

namespace {

// The numbers of an SVG attribute list ("x1,y1 x2,y2 ..." or one number).
std::vector<double> numbersOf(const std::string &text) {
  std::vector<double> out;
  const char *p = text.c_str();
  while (*p) {
    char *end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    out.push_back(v);
    p = end;
  }
  return out;
}

std::string attribute(const std::string &element, const std::string &name) {
  const size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return {};
  const size_t from = at + name.size() + 3;
  return element.substr(from, element.find('"', from) - from);
}

} // namespace

// The chart speaks the language the caller names in field 11, numbers included, and the duty
// point's label stands where no curve crosses it, at points across the fan's range.
TEST_F(EbmPapstFan, ChartInTheCallersLanguageWithTheDutyLabelClear) {
  fantest::ScratchFolder folder("ebm-chart-language");
  struct Case {
    const char *language, *flow, *pressure, *word, *foreign;
    const char *decimal; // a number as the language writes it
  };
  const Case cases[] = {
      {"SV", "0,47222", "1080", "Statiskt tryck psf [Pa]", "Static pressure", "1,2 kg/m³"},
      {"DA", "0,3", "400", "Statisk tryk psf [Pa]", "Static pressure", "1,2 kg/m³"},
      {"EN", "0.2", "1400", "Static pressure psf [Pa]", "Statiskt", "1.2 kg/m³"},
      {"SV", "0,7", "300", "Luftflöde qV", "Air flow", "1,2 kg/m³"},
      {"SV", "0,1", "900", "r/min", "rpm", "1,2 kg/m³"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.flow + " " + c.pressure);
    const bool comma = std::string(c.flow).find(',') != std::string::npos;
    const std::string req = std::string("R3S250-EC01;0;1;") + (comma ? "1,2" : "1.2") + ";;20;" + c.pressure + ";" +
                            c.flow + ";;psf;" + c.language + ";;;;;;;" + folder.string() + ";;;";
    std::vector<char> reply(kCurveReplySize);
    ASSERT_EQ(curve(req.c_str(), reply.data()), 0);
    const auto f = split(reply.data());
    ASSERT_GE(f.size(), 30u);
    std::ifstream in(f[29]);
    const std::string svg((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(svg.find(c.word), std::string::npos);
    EXPECT_EQ(svg.find(c.foreign), std::string::npos);
    EXPECT_NE(svg.find(c.decimal), std::string::npos);

    // The label's ground is the last rect before the red text; no curve enters it.
    const size_t label = svg.find("fill=\"#c8361b\">");
    ASSERT_NE(label, std::string::npos);
    const size_t rectAt = svg.rfind("<rect ", label);
    ASSERT_NE(rectAt, std::string::npos);
    const std::string rect = svg.substr(rectAt, svg.find("/>", rectAt) - rectAt);
    const double x = numbersOf(attribute(rect, "x")).at(0), y = numbersOf(attribute(rect, "y")).at(0);
    const double w = numbersOf(attribute(rect, "width")).at(0), h = numbersOf(attribute(rect, "height")).at(0);
    int lines = 0;
    for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) {
      ++lines;
      const std::vector<double> v = numbersOf(attribute(svg.substr(at, svg.find("/>", at) - at), "points"));
      for (size_t i = 0; i + 3 < v.size(); i += 2)
        for (int k = 0; k <= 20; ++k) {
          const double px = v[i] + (v[i + 2] - v[i]) * k / 20, py = v[i + 1] + (v[i + 3] - v[i + 1]) * k / 20;
          ASSERT_FALSE(px > x && px < x + w && py > y && py < y + h)
              << "a curve crosses the label at " << px << "," << py;
        }
    }
    EXPECT_GE(lines, 4);
  }
}

// Sizes 110 and 200 take their fans from this library (the others from FANselect).
TEST_F(EbmPapstFan, EveryCatalogueCandidateIsKnownAndEachSizeMeetsTypicalDutyPoints) {
  int checkedSizes = 0;
  for (const auto &size : fantest::compactSizes()) {
    if (size.name != "110" && size.name != "200") continue;
    ++checkedSizes;
    auto fans = fantest::candidates(size.name);
    ASSERT_FALSE(fans.empty()) << size.name;
    // Design flows across the range against 200 Pa external plus typical internal drops.
    struct Point {
      double flow, pressure;
    } points[] = {{size.qmin, 450}, {size.nominal(), 550}, {size.qmax, 650}};
    for (const Point &p : points) {
      SCOPED_TRACE(size.name + " at " + std::to_string(p.flow));
      int delivering = 0;
      for (const auto &fan : fans) {
        int code = 0;
        auto f = run(request(fan.number, p.pressure, p.flow / fan.count, fan.volt), code);
        EXPECT_NE(code, -2) << fan.number; // every catalogue article is known here
        if (code == 0 && std::round(value(f, kSpeed)) <= fan.maxSpeed && fan.motorPower >= value(f, kShaft) / 1000)
          ++delivering;
      }
      EXPECT_GE(delivering, 1);
    }
    // Specific fan power of the supply and extract pair at the nominal flow, 450 Pa each.
    double best = 1e9;
    for (const auto &fan : fans) {
      int code = 0;
      auto f = run(request(fan.number, 450, size.nominal() / fan.count, fan.volt), code);
      if (code == 0) best = std::min(best, 2 * fan.count * value(f, kShaft) / 1000 / size.nominal());
    }
    std::cout << "size " << size.name << ": SFPv " << best << " kW/(m3/s) at the nominal flow\n";
    EXPECT_GE(best, 1.2);
    EXPECT_LE(best, 2.5);
  }
  EXPECT_EQ(checkedSizes, 2);
}

} // namespace
