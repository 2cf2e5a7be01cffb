#include "fanchart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace fanmodel {
namespace {

constexpr const char *kCurveColour = "#1f4e9c";
constexpr const char *kDutyColour = "#c8361b";
constexpr const char *kSystemColour = "#7a7a7a";
constexpr double kSpeedRatios[] = {1.0, 0.8, 0.6, 0.4};

double displayFlow(double m3s, FlowUnit unit) {
  switch (unit) {
  case FlowUnit::CubicMetresPerHour: return m3s * 3600;
  case FlowUnit::LitresPerSecond: return m3s * 1000;
  case FlowUnit::CubicMetresPerSecond: break;
  }
  return m3s;
}

const char *unitText(FlowUnit unit) {
  switch (unit) {
  case FlowUnit::CubicMetresPerHour: return "m³/h";
  case FlowUnit::LitresPerSecond: return "l/s";
  case FlowUnit::CubicMetresPerSecond: break;
  }
  return "m³/s";
}

// Tick spacing of 1, 2 or 5 times a power of ten giving about `ticks` intervals.
double niceStep(double range, int ticks) {
  double raw = range / ticks;
  double magnitude = std::pow(10, std::floor(std::log10(raw)));
  double unit = raw / magnitude;
  return magnitude * (unit <= 1 ? 1 : unit <= 2 ? 2 : unit <= 5 ? 5 : 10);
}

int stepDecimals(double step) { return std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9))); }

std::string escaped(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string num(double v) { return formatNumber(v, 1); }

// The chart's words in the language asked for; Swedish and Danish write a decimal comma.
struct Words {
  const char *flow, *pressure, *rpm, *outside, *parallel, *model;
  bool comma;
};

const Words &wordsFor(const std::string &language) {
  static const Words en{"Air flow qV", "Static pressure psf [Pa]", "rpm", "outside the fan's range", "in parallel",
                        "reference model", false};
  static const Words sv{"Luftflöde qV", "Statiskt tryck psf [Pa]", "r/min", "utanför fläktens område", "parallellt",
                        "referensmodell", true};
  static const Words da{"Luftmængde qV", "Statisk tryk psf [Pa]", "o/min", "uden for ventilatorens område",
                        "parallelt", "referencemodel", true};
  return language == "SV" ? sv : language == "DA" ? da : en;
}

// A number for the reader: the language's decimal separator.
std::string shown(double value, int decimals, const Words &w) {
  std::string text = formatNumber(value, decimals);
  if (w.comma) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

struct Point {
  double x, y;
};

struct Box {
  double x, y, w, h;
  bool contains(Point p, double margin = 0) const {
    return p.x >= x - margin && p.x <= x + w + margin && p.y >= y - margin && p.y <= y + h + margin;
  }
};

// Whether a segment meets a box: sampled finely enough for lines drawn a few pixels apart.
bool crosses(const std::vector<Point> &line, const Box &b) {
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Point a = line[i], c = line[i + 1];
    const double length = std::hypot(c.x - a.x, c.y - a.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / 1.5)));
    for (int k = 0; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      if (b.contains({a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t}, 1)) return true;
    }
  }
  return false;
}

// Whether two segments cross.
bool segmentsCross(Point a, Point b, Point c, Point d) {
  const auto side = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The width of a text in a sans-serif face, a little generous: characters, not UTF-8 bytes.
double textWidth(const std::string &text, double size) {
  size_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  return static_cast<double>(characters) * size * 0.6;
}

struct Plot { // maps flow (display unit) and pressure (Pa) to pixels
  double left, top, right, bottom, xMax, yMax;
  double x(double flow) const { return left + (right - left) * flow / xMax; }
  double y(double pressure) const { return bottom - (bottom - top) * pressure / yMax; }
};

} // namespace

std::string chartSvg(const Article &fan, int fans, const ChartDuty &duty, const ChartStyle &style) {
  const double W = style.width, H = style.height, fl = style.labelSize, ft = style.textSize;
  const Words &w = wordsFor(style.language);
  const double free = fan.freeDelivery() * fans;
  const double densityRatio = duty.density / kCurveDensity;
  const Duty met = solveDuty(fan, fans, duty.flow, duty.pressure, duty.density);

  const double flowTop = std::max(displayFlow(free, style.unit), displayFlow(duty.flow, style.unit)) * 1.02;
  const double pressureTop = std::max(fan.shutOff() * densityRatio, duty.pressure) * 1.05;
  const double xStep = niceStep(flowTop, 7), yStep = niceStep(pressureTop, 6);
  const Plot plot{fl * 5.5,
                  ft * 2.6,
                  W - fl * 1.5,
                  H - fl * 3.6,
                  std::ceil(flowTop / xStep) * xStep,
                  std::ceil(pressureTop / yStep) * yStep};

  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << style.width << "\" height=\"" << style.height
      << "\" viewBox=\"0 0 " << style.width << ' ' << style.height << "\" font-family=\"sans-serif\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";

  // Grid, ticks and tick labels.
  svg << "<g stroke=\"#d9d9d9\" stroke-width=\"1\">\n";
  for (double v = xStep; v < plot.xMax - xStep / 2; v += xStep)
    svg << "<line x1=\"" << num(plot.x(v)) << "\" y1=\"" << num(plot.top) << "\" x2=\"" << num(plot.x(v)) << "\" y2=\""
        << num(plot.bottom) << "\"/>\n";
  for (double v = yStep; v < plot.yMax - yStep / 2; v += yStep)
    svg << "<line x1=\"" << num(plot.left) << "\" y1=\"" << num(plot.y(v)) << "\" x2=\"" << num(plot.right)
        << "\" y2=\"" << num(plot.y(v)) << "\"/>\n";
  svg << "</g>\n<g font-size=\"" << num(fl) << "\" fill=\"black\">\n";
  for (double v = 0; v <= plot.xMax + xStep / 2; v += xStep)
    svg << "<line x1=\"" << num(plot.x(v)) << "\" y1=\"" << num(plot.bottom) << "\" x2=\"" << num(plot.x(v))
        << "\" y2=\"" << num(plot.bottom + 4) << "\" stroke=\"black\"/><text x=\"" << num(plot.x(v)) << "\" y=\""
        << num(plot.bottom + 5 + fl) << "\" text-anchor=\"middle\">" << shown(v, stepDecimals(xStep), w)
        << "</text>\n";
  for (double v = 0; v <= plot.yMax + yStep / 2; v += yStep)
    svg << "<line x1=\"" << num(plot.left - 4) << "\" y1=\"" << num(plot.y(v)) << "\" x2=\"" << num(plot.left)
        << "\" y2=\"" << num(plot.y(v)) << "\" stroke=\"black\"/><text x=\"" << num(plot.left - 6) << "\" y=\""
        << num(plot.y(v) + fl * 0.35) << "\" text-anchor=\"end\">" << shown(v, stepDecimals(yStep), w)
        << "</text>\n";
  svg << "<text x=\"" << num((plot.left + plot.right) / 2) << "\" y=\"" << num(H - fl * 0.8)
      << "\" text-anchor=\"middle\">" << w.flow << " [" << unitText(style.unit) << "]</text>\n"
      << "<text transform=\"translate(" << num(fl * 1.2) << ' ' << num((plot.top + plot.bottom) / 2)
      << ") rotate(-90)\" text-anchor=\"middle\">" << w.pressure << "</text>\n</g>\n";
  svg << "<rect x=\"" << num(plot.left) << "\" y=\"" << num(plot.top) << "\" width=\"" << num(plot.right - plot.left)
      << "\" height=\"" << num(plot.bottom - plot.top) << "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>\n";

  // Every line drawn over the plot, in pixels: the duty point's label goes where none passes.
  std::vector<std::vector<Point>> drawn;
  // One curve per speed, cut where the motor reaches its rated input.
  auto curve = [&](double ratio, const char *colour, double width, const char *dash) {
    std::ostringstream pts;
    const int samples = 160;
    drawn.emplace_back();
    for (int i = 0; i <= samples; ++i) {
      double q = free * ratio * i / samples;
      const Point at{plot.x(displayFlow(q, style.unit)), plot.y(pressureAtSpeed(fan, fans, q, ratio, duty.density))};
      drawn.back().push_back(at);
      pts << num(at.x) << ',' << num(at.y) << ' ';
    }
    svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << num(width) << '"'
        << (*dash ? std::string(" stroke-dasharray=\"") + dash + '"' : std::string()) << " points=\"" << pts.str()
        << "\"/>\n";
  };
  std::vector<Box> speedLabels; // the duty label keeps clear of these too
  auto speedLabel = [&](double ratio, const char *colour) {
    double q = free * ratio * 0.08;
    const double x = plot.x(displayFlow(q, style.unit)) + 2, y = plot.y(pressureAtSpeed(fan, fans, q, ratio, duty.density)) - 4;
    const std::string text = "n = " + formatNumber(ratio * fan.maxSpeed, 0) + ' ' + w.rpm;
    speedLabels.push_back({x, y - ft, textWidth(text, ft), ft * 1.25});
    svg << "<text x=\"" << num(x) << "\" y=\"" << num(y) << "\" font-size=\"" << num(ft) << "\" fill=\"" << colour << "\">"
        << text << "</text>\n";
  };
  for (double r : kSpeedRatios) {
    curve(r, kCurveColour, r == 1.0 ? 2.2 : 1.2, "");
    speedLabel(r, kCurveColour);
  }

  // The duty point with its speed curve and the system curve p ~ Q^2 through it.
  double dx = plot.x(displayFlow(duty.flow, style.unit)), dy = plot.y(duty.pressure);
  if (met) {
    curve(met.point.speedRatio, kDutyColour, 1.4, "6 4");
    std::ostringstream pts;
    drawn.emplace_back();
    for (int i = 0; i <= 60; ++i) {
      double q = duty.flow * 1.25 * i / 60, p = duty.pressure * (q / duty.flow) * (q / duty.flow);
      if (p > plot.yMax) break;
      const Point at{plot.x(displayFlow(q, style.unit)), plot.y(p)};
      drawn.back().push_back(at);
      pts << num(at.x) << ',' << num(at.y) << ' ';
    }
    svg << "<polyline fill=\"none\" stroke=\"" << kSystemColour
        << "\" stroke-width=\"1\" stroke-dasharray=\"2 3\" points=\"" << pts.str() << "\"/>\n";
  }
  svg << "<circle cx=\"" << num(dx) << "\" cy=\"" << num(dy) << "\" r=\"4.5\" fill=\"" << kDutyColour
      << "\" stroke=\"white\" stroke-width=\"1\"/>\n";
  std::string note =
      shown(displayFlow(duty.flow, style.unit), style.unit == FlowUnit::CubicMetresPerSecond ? 3 : 0, w) + ' ' +
      unitText(style.unit) + ", psf " + formatNumber(duty.pressure, 0) + " Pa, " +
      (met ? "n = " + formatNumber(met.point.speed, 0) + ' ' + w.rpm : std::string(w.outside));
  // The label's box near the point where no line crosses it: the nearest such place in rings
  // around the point (the fewest lines when every place is crossed), inside the plot; a
  // leader joins a box set apart, and a white ground keeps the text readable in any case.
  const double boxW = textWidth(note, ft) + 6, boxH = ft * 1.35, gap = 7;
  std::vector<Box> candidates;
  for (int ix = 0; ix < 8; ++ix)
    for (int iy = 0; iy < 8; ++iy) {
      const double right = dx + gap + ix * 24, left = dx - gap - boxW - ix * 24;
      const double above = dy - gap - boxH - iy * (boxH + 4), below = dy + gap + iy * (boxH + 4);
      for (const double x : {right, left})
        for (const double y : {above, below}) candidates.push_back({x, y, boxW, boxH});
    }
  // The nearest place that no curve or speed label crosses; a leader across curves counts
  // against a place as distance does.
  const auto nearest = [&](const Box &b) {
    return Point{std::clamp(dx, b.x, b.x + b.w), std::clamp(dy, b.y, b.y + b.h)};
  };
  Box best{};
  double bestScore = 0;
  bool found = false;
  for (Box b : candidates) {
    b.x = std::clamp(b.x, plot.left + 2, std::max(plot.left + 2, plot.right - 2 - b.w));
    b.y = std::clamp(b.y, plot.top + 2, std::max(plot.top + 2, plot.bottom - 2 - b.h));
    if (b.contains({dx, dy}, 5)) continue; // never over the point itself
    int crossings = 0;
    for (const auto &line : drawn) crossings += crosses(line, b) ? 1 : 0;
    for (const Box &l : speedLabels)
      crossings += l.x < b.x + b.w && b.x < l.x + l.w && l.y < b.y + b.h && b.y < l.y + l.h ? 1 : 0;
    const Point end = nearest(b);
    const double length = std::hypot(end.x - dx, end.y - dy);
    int leaderCrossings = 0;
    if (length > 2.5 * gap) {
      // The leader's own crossings, away from the point where every curve through it meets it.
      const double t0 = 6 / length;
      const std::vector<Point> leader{{dx + (end.x - dx) * t0, dy + (end.y - dy) * t0}, end};
      for (const auto &line : drawn)
        for (size_t i = 0; i + 1 < line.size(); ++i)
          if (segmentsCross(leader[0], leader[1], line[i], line[i + 1])) {
            ++leaderCrossings;
            break;
          }
    }
    const double score = crossings * 1e6 + length + leaderCrossings * 150;
    if (!found || score < bestScore) {
      best = b;
      bestScore = score;
      found = true;
    }
  }
  // A box not beside the point gets a leader from the point to its nearest edge.
  const Point near{std::clamp(dx, best.x, best.x + best.w), std::clamp(dy, best.y, best.y + best.h)};
  if (std::hypot(near.x - dx, near.y - dy) > 2.5 * gap)
    svg << "<line x1=\"" << num(dx) << "\" y1=\"" << num(dy) << "\" x2=\"" << num(near.x) << "\" y2=\"" << num(near.y)
        << "\" stroke=\"" << kDutyColour << "\" stroke-width=\"0.8\"/>\n";
  svg << "<rect x=\"" << num(best.x) << "\" y=\"" << num(best.y) << "\" width=\"" << num(best.w) << "\" height=\""
      << num(best.h) << "\" fill=\"white\" fill-opacity=\"0.9\" stroke=\"none\"/>\n"
      << "<text x=\"" << num(best.x + 3) << "\" y=\"" << num(best.y + best.h - ft * 0.35) << "\" font-size=\""
      << num(ft) << "\" fill=\"" << kDutyColour << "\">" << escaped(note) << "</text>\n";

  // Title: type, article and how many fans work together.
  std::string title =
      fan.type + " (" + fan.number + ")" + (fans > 1 ? ", " + std::to_string(fans) + ' ' + w.parallel : "");
  svg << "<text x=\"" << num(plot.left) << "\" y=\"" << num(ft * 1.5) << "\" font-size=\"" << num(ft * 1.15)
      << "\" font-weight=\"bold\">" << escaped(title) << "</text>\n"
      << "<text x=\"" << num(plot.right) << "\" y=\"" << num(ft * 1.5) << "\" font-size=\"" << num(ft * 0.85)
      << "\" fill=\"#7a7a7a\" text-anchor=\"end\">ρ = " << shown(duty.density, 2, w) << " kg/m³, " << w.model
      << "</text>\n</svg>\n";
  return svg.str();
}

bool writeChart(const std::filesystem::path &file, const Article &fan, int fans, const ChartDuty &duty,
                const ChartStyle &style) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << chartSvg(fan, fans, duty, style);
  return static_cast<bool>(out.flush());
}

std::filesystem::path svgPathFor(const std::filesystem::path &requested) {
  std::string ext = requested.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".emf" || ext == ".wmf" || ext == ".png")
    return std::filesystem::path(requested).replace_extension(".svg");
  return requested;
}

} // namespace fanmodel
