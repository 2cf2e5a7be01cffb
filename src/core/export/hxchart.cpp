#include "export/hxchart.h"
#include "sys/systemerror.h"

#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include "sys/outputfile.h"
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double Width = 180, Height = 125;                                          // mm
constexpr double LeftMargin = 16, RightMargin = 6, TopMargin = 6, BottomMargin = 14; // mm
constexpr const char *WinterColour = "#1f5fbf", *SummerColour = "#c8401a";
constexpr const char *Font = "DejaVu Sans, Arial, sans-serif";

QString N(double v) { return QString::number(v, 'f', 2); }

// Points of a curve s -> (x, t) over [a, b] that lie in the region, from the first run inside;
// the ends found by halving to 0.01 of a step, so a curve meets the frame exactly.
using TCurve = std::function<QPointF(double)>; // (x, t)
using TInside = std::function<bool(const QPointF &)>;

std::vector<QPointF> ClippedCurve(const TCurve &curve, const TInside &inside, double a, double b, int steps) {
  std::vector<QPointF> points;
  const double step = (b - a) / steps;
  auto edge = [&](double in, double out) {
    for (int i = 0; i < 12; ++i) {
      const double mid = (in + out) / 2;
      (inside(curve(mid)) ? in : out) = mid;
    }
    return curve(in);
  };
  bool started = false;
  double previous = a;
  for (int i = 0; i <= steps; ++i) {
    const double s = a + i * step;
    const bool in = inside(curve(s));
    if (in && !started) {
      started = true;
      points.push_back(i == 0 ? curve(s) : edge(s, previous));
    } else if (in) {
      points.push_back(curve(s));
    } else if (started) {
      points.push_back(edge(previous, s));
      break;
    }
    previous = s;
  }
  return points;
}

class TWriter {
public:
  TWriter(QXmlStreamWriter &xml, const THxChartFrame &frame) : X(xml), F(frame) {}

  void Line(QPointF a, QPointF b, const QString &colour, double width, const QString &dash = QString()) {
    X.writeStartElement("line");
    X.writeAttribute("x1", N(a.x()));
    X.writeAttribute("y1", N(a.y()));
    X.writeAttribute("x2", N(b.x()));
    X.writeAttribute("y2", N(b.y()));
    Stroke(colour, width, dash);
    X.writeEndElement();
  }

  void Polyline(const std::vector<QPointF> &chartPoints, const QString &colour, double width,
                const QString &dash = QString()) {
    if (chartPoints.size() < 2) return;
    QString list;
    for (const QPointF &p : chartPoints) {
      const QPointF m = F.Map(p.x(), p.y());
      list += N(m.x()) + "," + N(m.y()) + " ";
    }
    X.writeStartElement("polyline");
    X.writeAttribute("points", list.trimmed());
    X.writeAttribute("fill", "none");
    Stroke(colour, width, dash);
    X.writeEndElement();
  }

  void Text(QPointF at, const QString &text, double size, const QString &colour, const QString &anchor = "start",
            double rotate = 0) {
    X.writeStartElement("text");
    X.writeAttribute("x", N(at.x()));
    X.writeAttribute("y", N(at.y()));
    X.writeAttribute("font-family", Font);
    X.writeAttribute("font-size", N(size));
    X.writeAttribute("fill", colour);
    X.writeAttribute("text-anchor", anchor);
    if (rotate != 0) X.writeAttribute("transform", QString("rotate(%1 %2 %3)").arg(N(rotate), N(at.x()), N(at.y())));
    X.writeCharacters(text);
    X.writeEndElement();
  }

  void Circle(QPointF c, double r, const QString &colour) {
    X.writeStartElement("circle");
    X.writeAttribute("cx", N(c.x()));
    X.writeAttribute("cy", N(c.y()));
    X.writeAttribute("r", N(r));
    X.writeAttribute("fill", colour);
    X.writeEndElement();
  }

  void Polygon(const std::vector<QPointF> &points, const QString &colour) {
    QString list;
    for (const QPointF &p : points) list += N(p.x()) + "," + N(p.y()) + " ";
    X.writeStartElement("polygon");
    X.writeAttribute("points", list.trimmed());
    X.writeAttribute("fill", colour);
    X.writeEndElement();
  }

private:
  void Stroke(const QString &colour, double width, const QString &dash) {
    X.writeAttribute("stroke", colour);
    X.writeAttribute("stroke-width", N(width));
    if (!dash.isEmpty()) X.writeAttribute("stroke-dasharray", dash);
  }

  QXmlStreamWriter &X;
  const THxChartFrame &F;
};

// The numbers of a season's points; points of one air path drawn (nearly) on the same spot
// share one label ("2,3"), and a label moves up until it is clear of those already placed.
void Labels(TWriter &w, const THxChartFrame &f, const TSeasonStates &season, const QString &colour,
            std::vector<QRectF> &placed) {
  constexpr double Size = 2.8, CharWidth = 1.75;
  // Points by their place in the air path; the number is that place.
  std::vector<bool> done(StatePointCount, false);
  for (int i = 0; i < StatePointCount; ++i) {
    const TStatePoint point = season.Order[i];
    const bool extract = point == spExtract || point == spExhaust;
    if (done[i] || !IsShown(season, point)) continue;
    const QPointF c = f.Map(season.Points[point].X, season.Points[point].T);
    QString text = QString::number(i + 1);
    for (int j = i + 1; j < StatePointCount; ++j) {
      const TStatePoint other = season.Order[j];
      const bool otherExtract = other == spExtract || other == spExhaust;
      const QPointF o = f.Map(season.Points[other].X, season.Points[other].T);
      if (!done[j] && otherExtract == extract && std::hypot(o.x() - c.x(), o.y() - c.y()) < 1.5) {
        text += "," + QString::number(j + 1);
        done[j] = true;
      }
    }
    const double width = CharWidth * text.size();
    const double side = extract ? -1 : 1;
    QRectF box;
    for (const double dy : {-1.2, -4.4, -7.6, -10.8, 2.6}) {
      const QPointF at = c + QPointF(side * 1.3, dy);
      box = QRectF(extract ? at.x() - width : at.x(), at.y() - Size * 0.8, width, Size);
      if (std::none_of(placed.begin(), placed.end(), [&](const QRectF &r) { return r.intersects(box); })) break;
    }
    placed.push_back(box);
    w.Text(QPointF(extract ? box.right() : box.left(), box.top() + Size * 0.8), text, Size, colour,
           extract ? "end" : "start");
  }
}

void Season(TWriter &w, const THxChartFrame &f, const TSeasonStates &season, const QString &colour) {
  const auto &p = season.Points;
  auto at = [&](TStatePoint point) { return f.Map(p[point].X, p[point].T); };
  for (const THxSegment &s : HxSegments(season)) {
    const QPointF a = at(s.From), b = at(s.To);
    w.Line(a, b, colour, 0.5);
    // The arrow head shows the direction of the process.
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (length < 2.5) continue;
    const QPointF u = d / length, n(-u.y(), u.x());
    const QPointF tip = b - u * 1.0;
    w.Polygon({tip, tip - u * 2.2 + n * 0.8, tip - u * 2.2 - n * 0.8}, colour);
  }
  for (int i = 0; i < StatePointCount; ++i) {
    const auto point = TStatePoint(i);
    if (!IsShown(season, point)) continue;
    w.Circle(at(point), 0.9, colour);
  }
}

} // namespace

QPointF THxChartFrame::Map(double x, double t) const {
  return {Plot.left() + (x - XMin) / (XMax - XMin) * Plot.width(),
          Plot.top() + (TMax - t) / (TMax - TMin) * Plot.height()};
}

THxChartFrame HxChartFrame(const TAirStates &states) {
  THxChartFrame f;
  f.Size = QSizeF(Width, Height);
  f.Plot = QRectF(LeftMargin, TopMargin, Width - LeftMargin - RightMargin, Height - TopMargin - BottomMargin);
  for (const TSeasonStates *season : {&states.Winter, &states.Summer})
    for (const TAirState &s : season->Points) {
      if (!std::isfinite(s.T) || !std::isfinite(s.X)) continue;
      f.TMin = std::min(f.TMin, 5 * std::floor((s.T - 3) / 5));
      f.TMax = std::max(f.TMax, 5 * std::ceil((s.T + 3) / 5));
      f.XMax = std::max(f.XMax, 2 * std::ceil((s.X + 1) / 2));
    }
  f.TMin = std::max(f.TMin, -60.0);
  f.TMax = std::min(f.TMax, 80.0);
  f.XMax = std::min(f.XMax, 60.0);
  return f;
}

std::vector<THxSegment> HxSegments(const TSeasonStates &season) {
  // The supply air's processes, one per section in the order the air passes them.
  std::vector<THxSegment> all;
  const std::vector<TStatePoint> path = SupplyPath(season);
  for (size_t i = 1; i < path.size(); ++i) all.push_back({path[i - 1], path[i]});
  if (season.HasExtract) all.push_back({spExtract, spExhaust});
  std::vector<THxSegment> drawn;
  for (const THxSegment &s : all) {
    const TAirState &a = season.Points[s.From], &b = season.Points[s.To];
    if (std::abs(a.T - b.T) > 0.05 || std::abs(a.X - b.X) > 0.005) drawn.push_back(s);
  }
  return drawn;
}

void WriteHxChart(const TAirStates &states, const QString &fileName) {
  const THxChartFrame f = HxChartFrame(states);
  const double p = states.Pressure;
  TOutputFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EError(CannotWriteFile(fileName, file.errorString()));
  QXmlStreamWriter xml(&file);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("svg");
  xml.writeDefaultNamespace("http://www.w3.org/2000/svg");
  xml.writeAttribute("width", N(Width) + "mm");
  xml.writeAttribute("height", N(Height) + "mm");
  xml.writeAttribute("viewBox", QString("0 0 %1 %2").arg(N(Width), N(Height)));
  TWriter w(xml, f);
  const QRectF &r = f.Plot;
  const QString grid = "#c8c8c8", text = "#303030";

  // Isotherms and lines of equal moisture content, with their scales.
  for (double t = f.TMin; t <= f.TMax + 1e-9; t += 5) {
    const QPointF a = f.Map(f.XMin, t), b = f.Map(f.XMax, t);
    w.Line(a, b, t == 0 ? "#909090" : grid, t == 0 ? 0.3 : 0.15);
    w.Text(a + QPointF(-1.5, 1.0), FormatNumber(t, 0), 2.8, text, "end");
  }
  const double xStep = f.XMax > 30 ? 5 : 2;
  for (double x = f.XMin; x <= f.XMax + 1e-9; x += xStep) {
    const QPointF a = f.Map(x, f.TMin), b = f.Map(x, f.TMax);
    w.Line(a, b, grid, 0.15);
    w.Text(a + QPointF(0, 4.0), FormatNumber(x, 0), 2.8, text, "middle");
  }
  w.Text(QPointF(r.center().x(), Height - 2.5), Tr("Fukthalt x, g/kg torr luft"), 3.2, text, "middle");
  w.Text(QPointF(4.5, r.center().y()), Tr("Temperatur t, °C"), 3.2, text, "middle", -90);

  auto saturated = [&](double x, double t) { return x > MoistureContent(t, 100, p) + 1e-9; };
  auto inFrame = [&](const QPointF &c) {
    return c.x() >= f.XMin - 1e-9 && c.x() <= f.XMax + 1e-9 && c.y() >= f.TMin - 1e-9 && c.y() <= f.TMax + 1e-9;
  };
  // Lines of equal enthalpy, from the left edge (or the top) down to the saturation curve,
  // their values written just past it.
  const double hStep = 10;
  for (double h = hStep * std::ceil(Enthalpy(f.TMin, 0) / hStep); h <= Enthalpy(f.TMax, f.XMax); h += hStep) {
    const auto line =
        ClippedCurve([&](double x) { return QPointF(x, TemperatureAtEnthalpy(h, x)); },
                     [&](const QPointF &c) { return inFrame(c) && !saturated(c.x(), c.y()); }, f.XMin, f.XMax, 200);
    w.Polyline(line, "#8aa0b8", 0.15, "1.2,0.8");
    const double past = line.empty() ? 0 : line.back().x() + 0.05;
    if (line.size() >= 2 && past < f.XMax && saturated(past, TemperatureAtEnthalpy(h, past)) &&
        line.back().y() > f.TMin + 2)
      w.Text(f.Map(line.back().x(), line.back().y()) + QPointF(0.6, 2.6), FormatNumber(h, 0), 2.2, "#6a819c");
  }
  w.Text(f.Map(f.XMax, f.TMin) + QPointF(-2, -12), Tr("Entalpi h, kJ/kg"), 2.6, "#6a819c", "end");

  // Relative humidity 10..100 %, the saturation curve drawn strongest.
  for (int rh = 10; rh <= 100; rh += 10) {
    const auto curve =
        ClippedCurve([&](double t) { return QPointF(MoistureContent(t, rh, p), t); }, inFrame, f.TMin, f.TMax, 260);
    w.Polyline(curve, rh == 100 ? "#202020" : "#707070", rh == 100 ? 0.45 : 0.2);
    if (curve.size() < 2) continue;
    const QPointF end = f.Map(curve.back().x(), curve.back().y());
    const bool top = std::abs(end.y() - r.top()) < 0.5;
    w.Text(end + (top ? QPointF(0, 3.2) : QPointF(-1.0, 1.0)), QString::number(rh) + " %", 2.4, "#505050",
           top ? "middle" : "end");
  }

  // The frame last but the processes.
  xml.writeStartElement("rect");
  xml.writeAttribute("x", N(r.x()));
  xml.writeAttribute("y", N(r.y()));
  xml.writeAttribute("width", N(r.width()));
  xml.writeAttribute("height", N(r.height()));
  xml.writeAttribute("fill", "none");
  xml.writeAttribute("stroke", "#202020");
  xml.writeAttribute("stroke-width", "0.3");
  xml.writeEndElement();

  Season(w, f, states.Winter, WinterColour);
  Season(w, f, states.Summer, SummerColour);
  std::vector<QRectF> labels;
  Labels(w, f, states.Winter, WinterColour, labels);
  Labels(w, f, states.Summer, SummerColour, labels);

  // Legend in the empty corner below the saturation curve.
  const QPointF legend(r.right() - 46, r.bottom() - 9);
  w.Line(legend, legend + QPointF(6, 0), WinterColour, 0.6);
  w.Text(legend + QPointF(7.5, 1.0), Tr("Vinter"), 2.8, text);
  w.Line(legend + QPointF(20, 0), legend + QPointF(26, 0), SummerColour, 0.6);
  w.Text(legend + QPointF(27.5, 1.0), Tr("Sommar"), 2.8, text);
  w.Text(legend + QPointF(44, 5.5), Format(Tr("Lufttryck %s kPa"), {FormatNumber(p / 1000, 1)}), 2.4, text, "end");

  xml.writeEndElement();
  xml.writeEndDocument();
  if (xml.hasError() || !file.commit())
    throw EError(CannotWriteFile(fileName, file.errorString()));
}
