// The FANselect stand-in library as the program binds it: loaded from disk with dlopen.
#include "fantestkit.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

using nlohmann::json;
using RequestFn = const char16_t *(const char16_t *);

class FANselect : public ::testing::Test {
protected:
  static void SetUpTestSuite() { lib_ = new fantest::SharedLibrary(LIBRARY_FILE); }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(*lib_) << dlerror();
    call = lib_->entry<RequestFn>("ZAJsonRequestW");
    ASSERT_TRUE(call);
  }

  static std::u16string widened(const std::string &ascii) { return {ascii.begin(), ascii.end()}; }

  // Sends UTF-16 text; the reply parsed (it is ASCII for our articles and paths).
  json send(const std::u16string &text) {
    const char16_t *reply = call(text.c_str());
    EXPECT_NE(reply, nullptr);
    std::string narrow;
    for (const char16_t *p = reply; p && *p; ++p) narrow += static_cast<char>(*p < 128 ? *p : '?');
    json parsed = json::parse(narrow, nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << narrow;
    return parsed;
  }
  json send(const json &request) { return send(widened(request.dump())); }

  // The "select" request as the program writes it: values as strings.
  static json select(const std::string &article, double qv, double psf, int fans = 1) {
    json r = {{"cmd", "select"},
              {"language", "EN"},
              {"qv", std::to_string(std::lround(qv))},
              {"psf", std::to_string(std::lround(psf))},
              {"article_no", article}};
    if (fans >= 2) {
      r["zawall_mode"] = "ZAWALL";
      r["zawall_size"] = std::to_string(fans);
    }
    r["mains_operation"] = "FU";
    r["air_density"] = "1.2";
    r["spec_products"] = "PF_00";
    return r;
  }

  static std::vector<double> octaves(const json &reply, const char *member) {
    std::vector<double> values;
    std::stringstream in(reply.at(member).get<std::string>());
    for (std::string item; std::getline(in, item, ',');) values.push_back(std::stod(item));
    return values;
  }

  static inline fantest::SharedLibrary *lib_ = nullptr;
  RequestFn *call = nullptr;
};

TEST_F(FANselect, ReproducesTheReferenceFiguresOfThePlugFanFamily) {
  // The 450 mm fan at 5 000 m3/h and 600 Pa runs at about 1 720 1/min with eta 0.69 and
  // 1.2 kW shaft power; the best points of 355, 450 and 560 mm lie on the full-speed curve.
  struct Case {
    const char *article;
    double qv, psf; // m3/h, Pa
    double speed, etaF, shaftW;
  } cases[] = {
      {"150450", 5000, 600, 1723.0, 68.8, 1211.6},
      {"150355", 3700, 1250, 2946.6, 70.0, 1835.3},
      {"150450", 6150, 1330, 2399.9, 70.0, 3245.8},
      {"150560", 9600, 1360, 1948.2, 70.0, 5181.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.article) + " at " + std::to_string(c.qv));
    json r = send(select(c.article, c.qv, c.psf));
    ASSERT_TRUE(r.contains("ARTICLE_NO")) << r.dump();
    EXPECT_NEAR(r["ZA_N"].get<double>(), c.speed, c.speed * 0.002);
    EXPECT_NEAR(r["ZA_ETAF"].get<double>(), c.etaF, 0.15);
    EXPECT_NEAR(r["ZA_PF"].get<double>(), c.shaftW, c.shaftW * 0.005);
    double system = c.qv / 3600 * c.psf / r["ZA_PSYS"].get<double>() * 100;
    EXPECT_NEAR(r["ZA_ETAF_SYS"].get<double>(), system, 0.1);
    EXPECT_NEAR(r["ZA_ETAF_SYS"].get<double>(), r["ZA_ETAF"].get<double>() * r["ZA_ETAM"].get<double>() / 100, 0.1);
  }
}

TEST_F(FANselect, FanLawsOnOneSystemCurve) {
  // Twice the flow through the same system (p ~ Q^2): four times the pressure, twice the
  // speed, eight times the shaft power at the same efficiency. The input power grows a
  // little less, because the motor is relatively worse at the low point.
  json low = send(select("150450", 3000, 250));
  json high = send(select("150450", 6000, 1000));
  ASSERT_TRUE(low.contains("ARTICLE_NO") && high.contains("ARTICLE_NO"));
  EXPECT_NEAR(high["ZA_N"].get<double>() / low["ZA_N"].get<double>(), 2.0, 0.01);
  EXPECT_NEAR(high["ZA_PF"].get<double>() / low["ZA_PF"].get<double>(), 8.0, 0.08);
  EXPECT_NEAR(high["ZA_ETAF"].get<double>(), low["ZA_ETAF"].get<double>(), 0.15);
  double input = high["ZA_PSYS"].get<double>() / low["ZA_PSYS"].get<double>();
  EXPECT_GT(input, 6.0);
  EXPECT_LT(input, 8.0);
}

TEST_F(FANselect, FansInParallelShareTheFlow) {
  json one = send(select("150450", 5000, 600));
  json two = send(select("150450", 10000, 600, 2));
  ASSERT_TRUE(one.contains("ARTICLE_NO") && two.contains("ARTICLE_NO"));
  EXPECT_NEAR(two["ZA_N"].get<double>(), one["ZA_N"].get<double>(), 0.2);
  EXPECT_NEAR(two["ZA_PSYS"].get<double>(), 2 * one["ZA_PSYS"].get<double>(), 0.5);
  EXPECT_NEAR(two["ZA_I"].get<double>(), 2 * one["ZA_I"].get<double>(), 0.02);
  EXPECT_NEAR(two["ZA_ETAF_SYS"].get<double>(), one["ZA_ETAF_SYS"].get<double>(), 0.1);
  EXPECT_NEAR(two["ZA_LW5"].get<double>() - one["ZA_LW5"].get<double>(), 3.0, 0.15); // 10 lg 2
  auto in1 = octaves(one, "CALC_LW5_OKT"), in2 = octaves(two, "CALC_LW5_OKT");
  ASSERT_EQ(in1.size(), 8u);
  ASSERT_EQ(in2.size(), 8u);
  for (int b = 0; b < 8; ++b) EXPECT_NEAR(in2[b] - in1[b], 3.0, 0.15);
}

TEST_F(FANselect, SoundBandsAndControlVoltage) {
  // 450 mm at 5 000 m3/h, 600 Pa: Lw = 37 + 10 lg 1.389 + 20 lg 600 = 93.99 dB at 98 % of
  // the peak efficiency (no penalty); each side 90.99 dB spread over the octave bands.
  json r = send(select("150450", 5000, 600));
  ASSERT_TRUE(r.contains("ARTICLE_NO"));
  EXPECT_NEAR(r["ZA_LW5"].get<double>(), 93.99, 0.1);
  const double octave[8] = {-4, -6, -9, -11, -13, -16, -19, -22};
  auto in = octaves(r, "CALC_LW5_OKT"), out = octaves(r, "CALC_LW6_OKT");
  ASSERT_EQ(in.size(), 8u);
  ASSERT_EQ(out.size(), 8u);
  for (int b = 0; b < 8; ++b) {
    EXPECT_NEAR(in[b], 90.99 + octave[b], 0.1);
    EXPECT_NEAR(out[b], 90.99 + octave[b], 0.1);
  }
  EXPECT_NEAR(r["ZA_UCTRL"].get<double>(), 10 * 1723.0 / 2400, 0.02);
  EXPECT_DOUBLE_EQ(r["ZA_NMAX"].get<double>(), 2400);
}

TEST_F(FANselect, DutyPointsBeyondTheCurveAreRefused) {
  struct Case {
    const char *article;
    double qv, psf;
    int error; // 0: answered
  } cases[] = {
      {"150450", 11000, 0, 0},   // just inside free delivery (11 105 m3/h)
      {"150450", 11200, 0, 7},   // beyond free delivery
      {"150450", 6150, 1400, 6}, // above the full-speed curve
      {"150400", 5220, 1130, 8}, // 99 % speed, 2.63 kW of the 2.5 kW rated input
      {"150400", 5220, 900, 0},  // 2.14 kW
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.article) + " at " + std::to_string(c.qv) + "/" + std::to_string(c.psf));
    json r = send(select(c.article, c.qv, c.psf));
    if (c.error == 0) {
      EXPECT_TRUE(r.contains("ARTICLE_NO")) << r.dump();
      EXPECT_LE(r["ZA_N"].get<double>(), r["ZA_NMAX"].get<double>());
    } else {
      EXPECT_FALSE(r.contains("ARTICLE_NO"));
      EXPECT_EQ(r.value("ERROR_CODE", 0), c.error) << r.dump();
    }
  }
}

TEST_F(FANselect, GarbageGetsAnErrorReplyNeverACrash) {
  const std::u16string cases[] = {
      u"",
      u"{",
      u"[]",
      u"null",
      u"\"select\"",
      u"{\"cmd\":\"select\"}",
      u"{\"cmd\":\"frobnicate\"}",
      u"{\"cmd\":\"select\",\"qv\":\"abc\",\"psf\":\"300\",\"article_no\":\"150450\"}",
      u"{\"cmd\":\"select\",\"qv\":\"-5000\",\"psf\":\"300\",\"article_no\":\"150450\"}",
      u"{\"cmd\":\"select\",\"qv\":\"5000\",\"psf\":\"300\",\"article_no\":\"150450\",\"zawall_mode\":\"ZAWALL\","
      u"\"zawall_size\":\"0\"}",
      u"{\"cmd\":\"select\",\"qv\":\"5000\",\"psf\":\"300\",\"article_no\":\"150450\",\"zawall_size\":\"2.5\"}",
      u"{\"cmd\":\"select\",\"qv\":\"5000\",\"psf\":\"300\",\"article_no\":\"Fläkt ✓\"}",
      u"{\"cmd\":\"select\",\"qv\":{\"a\":1},\"psf\":[1],\"article_no\":150450}",
      u"{\"cmd\":\"get_chart\",\"qv\":\"5000\",\"psf\":\"300\",\"article_no\":\"150450\",\"chart_width\":\"1e9\"}",
      u"{\"cmd\":\"select\",\"article_no\":\"\xD800\"}", // a lone surrogate
      std::u16string(20000, u'['),
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.begin(), c.begin() + std::min<size_t>(c.size(), 60)));
    json r = send(c);
    EXPECT_FALSE(r.contains("ARTICLE_NO"));
    EXPECT_GT(r.value("ERROR_CODE", 0), 0);
    EXPECT_TRUE(r.contains("ERROR_TEXT"));
  }
  const char16_t *reply = call(nullptr);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply[0], u'{');
}

TEST_F(FANselect, ChartIsAnSvgThatRenders) {
  struct Case {
    const char *unit;
    int width, height;
    const char *axisText;
  } cases[] = {{"m3h", 706, 400, "[m³/h]"}, {"m3s", 900, 600, "[m³/s]"}};
  fantest::ScratchFolder folder("za-chart");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.unit);
    json r = send(json{{"cmd", "get_chart"},
                       {"cmd_param", "air_performance"},
                       {"chart_unit_pressure", "Pa"},
                       {"chart_unit_volflow", c.unit},
                       {"chart_width", std::to_string(c.width)},
                       {"chart_height", std::to_string(c.height)},
                       {"chart_format", "emf"},
                       {"fontsize_label", "12"},
                       {"fontsize_text", "12"},
                       {"qv", "10000"},
                       {"psf", "600"},
                       {"air_density", "1.2"},
                       {"article_no", "150450"},
                       {"zawall_mode", "ZAWALL"},
                       {"zawall_size", "2"},
                       {"spec_products", "PF_00"}});
    ASSERT_TRUE(r.contains("CHART_FILE")) << r.dump();
    EXPECT_NEAR(r["ZA_N"].get<double>(), 1723.0, 3.5);
    std::filesystem::path svg = r["CHART_FILE"].get<std::string>();
    EXPECT_EQ(svg.extension(), ".svg");
    ASSERT_TRUE(std::filesystem::exists(svg));
    std::ifstream in(svg);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(c.axisText), std::string::npos);
    EXPECT_NE(text.find("2 in parallel"), std::string::npos);
    auto [w, h] = fantest::renderSvg(svg, folder / (std::string(c.unit) + ".png"));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    std::filesystem::remove(svg);
  }
}

// Sizes other than 110 and 200 take their fans from this library.
TEST_F(FANselect, EveryCatalogueCandidateIsKnownAndEachSizeMeetsTypicalDutyPoints) {
  int checkedSizes = 0;
  for (const auto &size : fantest::compactSizes()) {
    if (size.name == "110" || size.name == "200") continue;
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
        json r = send(select(fan.number, p.flow * 3600, p.pressure, fan.count));
        EXPECT_NE(r.value("ERROR_CODE", 0), 4) << fan.number; // every catalogue article is known here
        if (r.contains("ARTICLE_NO") && r["ZA_NMAX"].get<double>() >= std::round(r["ZA_N"].get<double>())) ++delivering;
      }
      EXPECT_GE(delivering, 1);
    }
    // Specific fan power of the supply and extract pair at the nominal flow, 450 Pa each.
    double best = 1e9;
    for (const auto &fan : fans) {
      json r = send(select(fan.number, size.nominal() * 3600, 450, fan.count));
      if (r.contains("ARTICLE_NO")) best = std::min(best, 2 * r["ZA_PSYS"].get<double>() / 1000 / size.nominal());
    }
    std::cout << "size " << size.name << ": SFPv " << best << " kW/(m3/s) at the nominal flow\n";
    EXPECT_GE(best, 1.2);
    EXPECT_LE(best, 2.5);
  }
  EXPECT_EQ(checkedSizes, 5);
}

} // namespace
