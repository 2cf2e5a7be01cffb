/*
 * Walks an SVG document once with a pull parser and flattens its shapes into a list of records.
 * The accumulated transform travels down TReader's recursion as a parameter, and points are mapped
 * just before they are stored, so records hold picture coordinates. The parser's position is
 * shared by all methods: each branch of ReadChildren must leave it at the end tag of its element
 * before the next sibling is asked for. Parse errors stay in the parser until Read turns them into
 * an EError, which the file overload logs and rewords.
 */
#include "export/svgprimitives.h"
#include "sys/systemerror.h"
#include "sys/debuglog.h"

#include "sys/errors.h"
#include "sys/translate.h"

#include <QFile>
#include <QRectF>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

namespace {

// x' = a x + c y + e, y' = b x + d y + f: SVG's matrix(a b c d e f).
struct TAffine {
  // The defaults are the identity, so a missing or unknown transform changes nothing.
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  QPointF Map(const QPointF &p) const { return {a * p.x() + c * p.y() + e, b * p.x() + d * p.y() + f}; }
  // Maps axis-parallel rectangles onto axis-parallel rectangles.
  bool KeepsAxes() const {
    // The first pair covers scaling and mirroring, the second quarter turns. The tolerance is
    // needed because cos(90°) comes out near 6e-17, not 0.
    return (std::abs(b) < 1e-12 && std::abs(c) < 1e-12) || (std::abs(a) < 1e-12 && std::abs(d) < 1e-12);
  }
};

// `inner` acts first, then `outer`.
TAffine Then(const TAffine &inner, const TAffine &outer) {
  // The matrix product outer x inner. With inner translate(10, 0) and outer scale(2), e becomes
  // 20, so x = 1 goes to 22, which is (1 + 10) * 2.
  return {outer.a * inner.a + outer.c * inner.b,           outer.b * inner.a + outer.d * inner.b,
          outer.a * inner.c + outer.c * inner.d,           outer.b * inner.c + outer.d * inner.d,
          outer.a * inner.e + outer.c * inner.f + outer.e, outer.b * inner.e + outer.d * inner.f + outer.f};
}

// Numbers need no separator between them: "10-5.5.5" is read as 10, -5.5 and .5.
const QRegularExpression &NumberPattern() {
  static const QRegularExpression re(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)");
  return re;
}

std::vector<double> Numbers(QStringView text) {
  std::vector<double> result;
  auto it = NumberPattern().globalMatch(text);
  while (it.hasNext()) result.push_back(it.next().captured().toDouble());
  return result;
}

// A length attribute; units are ignored (the symbols are drawn in user units).
double Length(const QXmlStreamAttributes &attributes, const char *name, double def = 0) {
  // Takes the first number found, so "24mm" gives 24; a missing attribute gives def.
  const auto match = NumberPattern().match(attributes.value(QLatin1String(name)));
  return match.hasMatch() ? match.captured().toDouble() : def;
}

// Folds the whole list into one matrix. For "translate(10,0) scale(2)", x = 1 is first doubled to
// 2 and then moved to 12.
TAffine ParseTransform(QStringView text) {
  static const QRegularExpression item(R"(([a-zA-Z]+)\s*\(([^)]*)\))");
  TAffine result;
  auto it = item.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    const QString name = m.captured(1);
    const std::vector<double> v = Numbers(m.capturedView(2));
    // Left-out arguments take their default: translate(5) moves by (5, 0).
    auto arg = [&](size_t i, double def) { return i < v.size() ? v[i] : def; };
    TAffine t;
    // A matrix without exactly six numbers matches no branch and stays the identity.
    if (name == "matrix" && v.size() == 6) {
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate") {
      t.e = arg(0, 0);
      t.f = arg(1, 0);
    } else if (name == "scale") {
      t.a = arg(0, 1);
      // scale(2) scales both axes, as y falls back on the x factor.
      t.d = arg(1, t.a);
    } else if (name == "rotate") {
      const double angle = arg(0, 0) * M_PI / 180, cx = arg(1, 0), cy = arg(2, 0);
      const TAffine r{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
      // Moves the centre to the origin, turns, and moves it back. rotate(90 10 0) leaves (10, 0)
      // in place and takes (11, 0) to (10, 1).
      t = Then(Then(TAffine{1, 0, 0, 1, -cx, -cy}, r), TAffine{1, 0, 0, 1, cx, cy});
    } else if (name == "skewX") {
      t.c = std::tan(arg(0, 0) * M_PI / 180);
    } else if (name == "skewY") {
      t.b = std::tan(arg(0, 0) * M_PI / 180);
    }
    // The list reads left to right from the outside in: the last one acts first.
    result = Then(t, result);
  }
  return result;
}

// The root's viewBox onto its width and height, as preserveAspectRatio says.
TAffine ViewBoxTransform(const std::vector<double> &box, QSizeF size, QStringView aspect) {
  // Without a usable viewBox the coordinates are kept as they are, and the divisions below never
  // see a zero.
  if (box.size() != 4 || box[2] <= 0 || box[3] <= 0) return {};
  double sx = size.width() / box[2], sy = size.height() / box[3];
  double tx = -box[0] * sx, ty = -box[1] * sy;
  if (!aspect.trimmed().startsWith(u"none")) {
    const bool slice = aspect.contains(u"slice");
    // One factor for both axes keeps the proportions: the smaller fits the whole box, the larger
    // ("slice") fills the area. Box 0 0 100 50 in 200 x 200 has factors 2 and 4; 2 is used, which
    // leaves 100 of the height free, and the centred alignment makes ty 50.
    sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
    // xMidYMid unless the attribute names another alignment.
    const double ax = aspect.contains(u"xMin") ? 0 : aspect.contains(u"xMax") ? 1 : 0.5;
    const double ay = aspect.contains(u"YMin") ? 0 : aspect.contains(u"YMax") ? 1 : 0.5;
    tx = -box[0] * sx + ax * (size.width() - box[2] * sx);
    ty = -box[1] * sy + ay * (size.height() - box[3] * sy);
  }
  return {sx, 0, 0, sy, tx, ty};
}

// Looks at the element's own attribute and style; the caller skips the whole subtree, so children
// need no check. The anchor at the start or a semicolon keeps longer property names that end in
// "display" from matching.
bool IsHidden(const QXmlStreamAttributes &attributes) {
  static const QRegularExpression hidden(R"((^|;)\s*display\s*:\s*none)");
  return attributes.value(QLatin1String("display")).trimmed() == u"none" ||
         hidden.match(attributes.value(QLatin1String("style"))).hasMatch();
}

std::vector<QPointF> PointList(QStringView text) {
  const std::vector<double> v = Numbers(text);
  std::vector<QPointF> points;
  // An odd last number is dropped. Comparing i + 1 rather than size - 1 keeps an empty list from
  // wrapping round in unsigned arithmetic.
  for (size_t i = 0; i + 1 < v.size(); i += 2) points.emplace_back(v[i], v[i + 1]);
  return points;
}

// Good for one Read: that call uses up the device and moves the picture out.
class TReader {
public:
  explicit TReader(QIODevice &device) : FXml(&device) {}

  TSvgPicture Read() {
    while (!FXml.atEnd() && !FXml.isStartElement()) FXml.readNext();
    // A wrong root is raised as a parser error so that it takes the same way out as malformed XML;
    // the hasError test keeps the parser's own message when there already is one.
    if (FXml.name() != u"svg" && !FXml.hasError()) FXml.raiseError(QStringLiteral("no <svg> root element"));
    if (!FXml.hasError()) ReadRoot();
    if (FXml.hasError()) throw EError(QStringLiteral("%1 (line %2)").arg(FXml.errorString()).arg(FXml.lineNumber()));
    return std::move(FPicture);
  }

private:
  void ReadRoot() {
    const QXmlStreamAttributes attributes = FXml.attributes();
    const std::vector<double> box = Numbers(attributes.value(QLatin1String("viewBox")));
    const bool hasBox = box.size() == 4;
    // A missing width or height is taken from the viewBox, which gives a scale of 1.
    FPicture.Size =
        QSizeF(Length(attributes, "width", hasBox ? box[2] : 0), Length(attributes, "height", hasBox ? box[3] : 0));
    TAffine root = ViewBoxTransform(box, FPicture.Size, attributes.value(QLatin1String("preserveAspectRatio")));
    root = Then(ParseTransform(attributes.value(QLatin1String("transform"))), root);
    ReadChildren(root);
  }

  // Reads up to the end of the current element.
  void ReadChildren(const TAffine &ctm) {
    // False at the parent's end tag, which ends this level, and also on a parse error, so the
    // recursion unwinds by itself.
    while (FXml.readNextStartElement()) {
      const QXmlStreamAttributes attributes = FXml.attributes();
      if (IsHidden(attributes)) {
        FXml.skipCurrentElement();
        continue;
      }
      const TAffine local = Then(ParseTransform(attributes.value(QLatin1String("transform"))), ctm);
      // A view into the parser's current token, so it must not be used once the parser has moved
      // on.
      const QStringView name = FXml.name();
      if (name == u"g" || name == u"a" || name == u"switch") {
        ReadChildren(local);
      } else if (name == u"svg") { // nested picture: only its position is honoured
        ReadChildren(Then(TAffine{1, 0, 0, 1, Length(attributes, "x"), Length(attributes, "y")}, local));
      } else if (name == u"text") {
        ReadText(attributes, local); // reads to its end element
      } else {
        ReadShape(name, attributes, local);
        // ReadShape looks at attributes only. This moves to the end tag past any children, and is
        // also what drops the contents of defs and other elements that are not drawn.
        FXml.skipCurrentElement();
      }
    }
  }

  // Takes the points by value and maps that copy, so the caller's list stays in local coordinates.
  void Add(TSvgRecordKind kind, std::vector<QPointF> points, const TAffine &ctm) {
    for (QPointF &p : points) p = ctm.Map(p);
    FPicture.Records.push_back({kind, std::move(points), {}});
  }

  // Two corners cannot describe a turned or skewed box, so it is stored as its four mapped
  // corners, whichever kind was asked for.
  void AddBox(TSvgRecordKind kind, const QRectF &box, const TAffine &ctm) {
    if (!ctm.KeepsAxes()) {
      Add(TSvgRecordKind::Polygon, {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}, ctm);
      return;
    }
    // Mirroring swaps corners: under scale(-1, 1) a box from 0 to 10 maps to 0 and -10, and
    // normalized() puts the left and top edges first again.
    const QRectF mapped = QRectF(ctm.Map(box.topLeft()), ctm.Map(box.bottomRight())).normalized();
    FPicture.Records.push_back({kind, {mapped.topLeft(), mapped.bottomRight()}, {}});
  }

  void ReadShape(QStringView name, const QXmlStreamAttributes &at, const TAffine &ctm) {
    auto length = [&](const char *attribute) { return Length(at, attribute); };
    if (name == u"line") {
      // A line is two records, and the LineTo relies on following its MoveTo directly.
      Add(TSvgRecordKind::MoveTo, {{length("x1"), length("y1")}}, ctm);
      Add(TSvgRecordKind::LineTo, {{length("x2"), length("y2")}}, ctm);
    } else if (name == u"rect" || name == u"image") {
      const QRectF box(length("x"), length("y"), length("width"), length("height"));
      if (box.width() > 0 && box.height() > 0)
        AddBox(name == u"rect" ? TSvgRecordKind::Rectangle : TSvgRecordKind::Image, box, ctm);
    } else if (name == u"circle" || name == u"ellipse") {
      const bool circle = name == u"circle";
      const double rx = length(circle ? "r" : "rx"), ry = length(circle ? "r" : "ry");
      const QPointF c(length("cx"), length("cy"));
      // Mapping three points works for any transform: a circle of radius 5 at the origin under
      // scale(2, 1) gives (0, 0), (10, 0) and (0, 5).
      if (rx > 0 && ry > 0) Add(TSvgRecordKind::Ellipse, {c, c + QPointF(rx, 0), c + QPointF(0, ry)}, ctm);
    } else if (name == u"polyline" || name == u"polygon") {
      std::vector<QPointF> points = PointList(at.value(QLatin1String("points")));
      if (points.size() >= 2)
        Add(name == u"polygon" ? TSvgRecordKind::Polygon : TSvgRecordKind::Polyline, std::move(points), ctm);
    } else if (name == u"path") {
      ReadPath(at.value(QLatin1String("d")), ctm);
    }
    // Everything else (defs, style, metadata, use, ...) draws nothing here.
  }

  void ReadText(const QXmlStreamAttributes &at, const TAffine &ctm) {
    const std::vector<double> x = Numbers(at.value(QLatin1String("x")));
    const std::vector<double> y = Numbers(at.value(QLatin1String("y")));
    // x and y may be lists with one entry per character; the first places the whole text, and a
    // missing one counts as 0.
    const QPointF anchor(x.empty() ? 0 : x[0], y.empty() ? 0 : y[0]);
    // Without IncludeChildElements a tspan inside the text would be a parse error.
    const QString text = FXml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    if (!text.isEmpty()) FPicture.Records.push_back({TSvgRecordKind::Text, {ctm.Map(anchor)}, text});
  }

  // Path data: each subpath becomes a polyline, or a polygon when it is closed.
  void ReadPath(QStringView data, const TAffine &ctm) {
    static const QRegularExpression token(R"([MmLlHhVvZzCcSsQqTtAa]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)");
    std::vector<QString> tokens;
    auto it = token.globalMatch(data);
    while (it.hasNext()) tokens.push_back(it.next().captured());

    // The open subpath, in local coordinates; they are mapped when flush hands it to Add.
    std::vector<QPointF> sub;
    // The pen, the point Z returns to, and the last curve's control point, which counts only when
    // previous is a matching curve command.
    QPointF current, start, lastControl;
    QChar command, previous;
    size_t i = 0;
    // Ends the subpath. Fewer than two points draw nothing, so a lone M leaves no record.
    auto flush = [&](bool closed) {
      if (sub.size() >= 2) Add(closed ? TSvgRecordKind::Polygon : TSvgRecordKind::Polyline, sub, ctm);
      sub.clear();
    };
    // Stops at a letter without consuming it, so a command that lacks arguments does not swallow
    // the next one.
    auto number = [&]() -> std::optional<double> {
      if (i < tokens.size() && !tokens[i][0].isLetter()) return tokens[i++].toDouble();
      return std::nullopt;
    };
    // Relative points add to the pen, which does not move until lineTo. All points of a relative
    // curve are therefore measured from the curve's start.
    auto point = [&](bool relative) -> std::optional<QPointF> {
      const auto x = number();
      const auto y = number();
      if (!x || !y) return std::nullopt;
      return relative ? current + QPointF(*x, *y) : QPointF(*x, *y);
    };
    auto lineTo = [&](QPointF p) {
      // The start point is added only when something is drawn. After Z a new line thus begins at
      // the closed subpath's start: in "M0 0 L10 0 Z L5 5" the second one runs from (0, 0).
      if (sub.empty()) sub.push_back(current);
      sub.push_back(p);
      current = p;
    };
    auto curveTo = [&](QPointF c1, QPointF c2, QPointF end) {
      // Kept apart because lineTo moves current at each step.
      const QPointF p0 = current;
      for (int k = 1; k <= 8; ++k) {
        const double t = k / 8.0, u = 1 - t;
        // The cubic Bézier formula at t = 1/8 to 1; the last step lands on end. Points (0, 0), (0,
        // 8), (8, 8), (8, 0) give (4, 6) at t = 0.5.
        lineTo(u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end);
      }
      lastControl = c2;
    };
    auto quadTo = [&](QPointF c, QPointF end) {
      const QPointF p0 = current;
      for (int k = 1; k <= 8; ++k) {
        const double t = k / 8.0, u = 1 - t;
        // The quadratic formula, with weights 1/4, 1/2 and 1/4 at t = 0.5.
        lineTo(u * u * p0 + 2 * u * t * c + t * t * end);
      }
      lastControl = c;
    };

    while (i < tokens.size()) {
      // A number here repeats the last command with new arguments: "L1 1 2 2" draws two lines.
      if (tokens[i][0].isLetter()) {
        command = tokens[i++][0];
      } else if (command.isNull() || command == 'Z' || command == 'z') {
        break; // numbers without a command: bad data ends the path, as renderers do
      }
      const bool rel = command.isLower();
      const QChar c = command.toUpper();
      // Both must be read before previous is overwritten.
      const bool smoothAfterCubic = previous == 'C' || previous == 'S';
      const bool smoothAfterQuad = previous == 'Q' || previous == 'T';
      previous = c;
      if (c == 'Z') {
        flush(true);
        // Z has no end point, so it skips the test at the foot of the loop.
        current = start;
        continue;
      }
      if (c == 'M') {
        // Read before flush: if the point is incomplete, the loop ends and the earlier subpath is
        // still written by the last flush.
        const auto p = point(rel);
        if (!p) break;
        flush(false);
        current = start = *p;
        command = rel ? 'l' : 'L'; // further pairs are line-tos
        continue;
      }
      std::optional<QPointF> end;
      if (c == 'L') {
        end = point(rel);
        if (end) lineTo(*end);
      } else if (c == 'H' || c == 'V') {
        const auto v = number();
        if (v) {
          QPointF p = current;
          if (c == 'H')
            p.setX(rel ? p.x() + *v : *v);
          else
            p.setY(rel ? p.y() + *v : *v);
          // Also sets end, which tells the test below that the command was complete. "h5" from
          // (10, 20) goes to (15, 20).
          lineTo(*(end = p));
        }
      } else if (c == 'C') {
        const auto c1 = point(rel), c2 = point(rel);
        end = point(rel);
        if (c1 && c2 && end) curveTo(*c1, *c2, *end);
      } else if (c == 'S') {
        // Mirrors the last control point in the pen for a smooth join: pen (10, 0) and control (8,
        // 4) give (12, -4). Without a cubic before it, the pen itself serves.
        const QPointF c1 = smoothAfterCubic ? 2 * current - lastControl : current;
        const auto c2 = point(rel);
        end = point(rel);
        if (c2 && end) curveTo(c1, *c2, *end);
      } else if (c == 'Q') {
        const auto c1 = point(rel);
        end = point(rel);
        if (c1 && end) quadTo(*c1, *end);
      } else if (c == 'T') {
        // quadTo stores this mirrored point as lastControl, so a run of T commands keeps
        // mirroring.
        const QPointF c1 = smoothAfterQuad ? 2 * current - lastControl : current;
        end = point(rel);
        if (end) quadTo(c1, *end);
      } else if (c == 'A') { // rx ry rotation large-arc sweep x y: drawn as its chord
        for (int k = 0; k < 5; ++k) number();
        end = point(rel);
        if (end) lineTo(*end);
      }
      // Arguments were missing: the path ends here, and what was drawn so far is kept.
      if (!end) break;
    }
    // A path that ends without Z is an open polyline.
    flush(false);
  }

  QXmlStreamReader FXml;
  TSvgPicture FPicture;
};

} // namespace

TSvgPicture ReadSvgPrimitives(QIODevice &device) { return TReader(device).Read(); }

// Opens the file and leaves the reading to the device overload, whose error names a line but not
// the file.
TSvgPicture ReadSvgPrimitives(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EError(CannotReadPicture(fileName, file.errorString()));
  try {
    return ReadSvgPrimitives(file);
  } catch (const EError &e) {
    // The parser's own (English) words go to the log; the person learns which file.
    Debug().Log(fileName + ": " + e.Message(), llError);
    throw EError(CannotReadPicture(fileName, Tr(NotAPictureText)));
  }
}
