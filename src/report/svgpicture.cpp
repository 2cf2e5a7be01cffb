/*
 * Splits an SVG in two when the object is built: an XML reader walks the source with a stack of
 * inherited styles, cuts the text elements out as labels and hands the remaining markup to a
 * QSvgRenderer. Rendering draws the shapes first, then the labels, mapped from the view box into
 * the target by the same fit. A file that cannot be opened leaves an invalid renderer, and
 * rendering then draws nothing.
 */
#include "svgpicture.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace {

// The face every report page embeds; a label asking for another sans-serif gets this one.
const char *const LabelFamily = "DejaVu Sans";

// The style in force at one depth of the element tree; a child starts from a copy of its parent's.
struct TStyle {
  QTransform Transform;
  double Size = 16;
  bool Bold = false;
  QColor Fill = Qt::black;
  int Anchor = 0;
};

// Takes a plain or px number above zero: "12px" gives 12, while "1.5em", "0" and "inf" give the
// fallback.
double Length(QString text, double fallback) {
  text = text.trimmed();
  if (text.endsWith("px")) text.chop(2);
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok && v > 0 && std::isfinite(v) ? v : fallback;
}

void Apply(TStyle &s, const QString &name, const QString &value) {
  if (name == "font-size") {
    s.Size = Length(value, s.Size);
  } else if (name == "font-weight") {
    s.Bold = value == "bold" || value == "bolder" || value.toInt() >= 600;
  } else if (name == "fill") {
    const QColor c(value.trimmed());
    // "none" becomes transparent, which makes the constructor drop the label. A value QColor
    // cannot read, such as "url(#g)", keeps the inherited fill.
    s.Fill = value.trimmed() == "none" ? QColor(Qt::transparent) : c.isValid() ? c : s.Fill;
  } else if (name == "text-anchor") {
    s.Anchor = value == "middle" ? 1 : value == "end" ? 2 : 0;
  }
}

void ApplyAttributes(TStyle &s, const QXmlStreamAttributes &attributes) {
  for (const QXmlStreamAttribute &a : attributes) {
    const QString name = a.name().toString(), value = a.value().toString();
    if (name == "transform") {
      // Qt transforms row vectors, so the left factor acts first: the element's own transform,
      // then its groups'. Inside translate(10 0), scale(2) takes x = 1 to 2 and then to 12.
      s.Transform = ParseSvgTransform(value) * s.Transform;
    } else if (name == "style") {
      for (const QString &decl : value.split(';', Qt::SkipEmptyParts)) {
        const qsizetype colon = decl.indexOf(':');
        if (colon > 0) Apply(s, decl.left(colon).trimmed(), decl.mid(colon + 1).trimmed());
      }
    } else {
      Apply(s, name, value);
    }
  }
}

} // namespace

// For "translate(10 20) rotate(-90)" the point (1, 0) is first turned to (0, -1), then moved to
// (10, 19).
QTransform ParseSvgTransform(const QString &text) {
  static const QRegularExpression operation("([A-Za-z]+)\\s*\\(([^)]*)\\)");
  static const QRegularExpression separators("[\\s,]+");
  QTransform result;
  for (auto it = operation.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const QString name = m.captured(1);
    std::vector<double> v;
    for (const QString &n : m.captured(2).split(separators, Qt::SkipEmptyParts)) v.push_back(n.toDouble());
    QTransform op;
    if (name == "translate" && !v.empty()) {
      op.translate(v[0], v.size() > 1 ? v[1] : 0);
    } else if (name == "scale" && !v.empty()) {
      op.scale(v[0], v.size() > 1 ? v[1] : v[0]);
    } else if (name == "rotate" && !v.empty()) {
      const double cx = v.size() > 2 ? v[1] : 0, cy = v.size() > 2 ? v[2] : 0;
      // The call made last acts first on a point, so the centre goes to the origin, the turn
      // happens there, and the centre goes back: rotate(90 10 0) takes (11, 0) to (10, 1).
      op.translate(cx, cy);
      op.rotate(v[0]);
      op.translate(-cx, -cy);
    } else if (name == "matrix" && v.size() == 6) {
      op = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else {
      continue;
    }
    // The list's first operation is the outermost: it acts last on a point.
    result = op * result;
  }
  return result;
}

TSvgPicture::TSvgPicture(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    FRenderer = std::make_unique<QSvgRenderer>();
    return;
  }
  const QByteArray bytes = file.readAll();
  const QString source = QString::fromUtf8(bytes);
  // The file without its <text> elements; their labels kept with the style they inherit.
  QString shapes;
  // What lies before this index in source has been either copied to shapes or cut out.
  qsizetype copied = 0;
  std::vector<TStyle> styles{TStyle()};
  QXmlStreamReader r(source);
  while (!r.atEnd()) {
    const qsizetype before = r.characterOffset();
    r.readNext();
    if (r.isStartElement()) {
      TStyle s = styles.back();
      ApplyAttributes(s, r.attributes());
      if (r.name() != QLatin1String("text")) {
        // Text elements push nothing, because their end tag is consumed below; pushes and pops
        // stay paired.
        styles.push_back(s);
        continue;
      }
      TSvgLabel label;
      label.At = QPointF(Length(r.attributes().value("x").toString(), 0), 0);
      bool yOk = false;
      label.At.setY(r.attributes().value("y").toString().toDouble(&yOk));
      label.Transform = s.Transform;
      label.Size = s.Size;
      label.Family = LabelFamily;
      label.Bold = s.Bold;
      label.Fill = s.Fill;
      label.Anchor = s.Anchor;
      QString text;
      // Reads on to the matching end tag, so text in nested elements joins the same label. The
      // atEnd test ends the loop when the XML breaks off inside the element.
      for (int depth = 1; depth > 0 && !r.atEnd();) {
        r.readNext();
        if (r.isStartElement()) ++depth;
        if (r.isEndElement()) --depth;
        if (r.isCharacters()) text += r.text();
      }
      label.Text = text.simplified();
      // The reader may have taken the element's "<" with the token before it.
      const qsizetype start = source.indexOf('<', std::max<qsizetype>(copied, before - 1));
      shapes += QStringView(source).mid(copied, start - copied);
      // In "<g><text>A</text></g>" the cut runs from 3 to 17 and leaves "<g></g>".
      copied = r.characterOffset();
      if (!label.Text.isEmpty() && label.Fill.alpha() > 0) FLabels.push_back(label);
    } else if (r.isEndElement() && styles.size() > 1) {
      styles.pop_back();
    }
  }
  if (r.hasError()) { // drawn as Qt SVG draws it, labels as outlines
    // Labels gathered before the error must go, or they would be painted over the outlines Qt
    // draws for them.
    FLabels.clear();
    FRenderer = std::make_unique<QSvgRenderer>(bytes);
    return;
  }
  shapes += QStringView(source).mid(copied);
  FRenderer = std::make_unique<QSvgRenderer>(shapes.toUtf8());
}

void TSvgPicture::Render(QPainter &painter, const QRectF &target) const {
  if (!IsValid()) return;
  FRenderer->setAspectRatioMode(Qt::KeepAspectRatio);
  FRenderer->render(&painter, target);
  const QRectF view = FRenderer->viewBoxF();
  if (view.isEmpty() || FLabels.empty()) return;
  // The view box into the target as QSvgRenderer maps it: scaled to fit, centred.
  QSizeF size = view.size();
  // A 200 by 100 view box in a 300 by 300 target becomes 300 by 150: scale 1.5, moved down by 75.
  size.scale(target.size(), Qt::KeepAspectRatio);
  QTransform map;
  map.translate(target.x() + (target.width() - size.width()) / 2, target.y() + (target.height() - size.height()) / 2);
  map.scale(size.width() / view.width(), size.height() / view.height());
  map.translate(-view.x(), -view.y());
  const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
  for (const TSvgLabel &label : FLabels) {
    QFont font(label.Family);
    // A size in the picture's units: the painter's transform makes it the printed size.
    font.setPointSizeF(label.Size * 72.0 / dpi);
    font.setBold(label.Bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.save();
    painter.setTransform(label.Transform * map, true);
    painter.setFont(font);
    painter.setPen(label.Fill);
    QPointF at = label.At;
    if (label.Anchor != 0) {
      // Measured for the same device as the drawing, so the dpi agrees. A label 40 wide at x = 100
      // starts at 80 for middle and at 60 for end.
      const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(label.Text);
      at.rx() -= label.Anchor == 1 ? width / 2 : width;
    }
    painter.drawText(at, label.Text);
    painter.restore();
  }
}
