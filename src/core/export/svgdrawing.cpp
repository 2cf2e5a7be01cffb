/*
 * Turns a picture's items into an SVG document through one QXmlStreamWriter, in list order, so
 * later items paint over earlier ones. WriteDrawingSvg opens the root and a styled group, then
 * writes each item; a symbol is parsed from its own file and its elements are copied into the same
 * stream. SaveDrawingSvg wraps that in an output file that is committed only after the whole
 * document is written, and WriteReportDrawing draws at the report scale before saving. Failures
 * leave as EError.
 */
#include "export/svgdrawing.h"

#include "sys/errors.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"
#include "sys/systemerror.h"

#include <QFile>
#include "sys/outputfile.h"
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <cmath>
#include <QXmlStreamWriter>

namespace {

// Ten significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3. The decimal mark is a
// point in every locale, as SVG needs.
QString N(double v) { return QString::number(v, 'g', 10); }

QString Colour(TRgb c) { return QString::asprintf("#%02x%02x%02x", c.R, c.G, c.B); }

// Pairs are parted by blanks: (0, 0) and (10, 5) give "0,0 10,5".
QString Points(const std::vector<QPointF> &points) {
  QStringList list;
  for (const QPointF &p : points) list << N(p.x()) + "," + N(p.y());
  return list.join(' ');
}

// Writes attributes, so it must run straight after writeStartElement, before text or a child. A
// width of zero counts as no line.
void Stroke(QXmlStreamWriter &w, const TDrawItem &item) {
  if (item.Stroked && item.PenWidth > 0) {
    w.writeAttribute("stroke", Colour(item.Pen));
    w.writeAttribute("stroke-width", N(item.PenWidth));
  } else {
    w.writeAttribute("stroke", "none");
  }
}

// The symbol's own elements in a group that maps its viewBox onto dest (stretched, not
// clipped). A group rather than a nested svg element: QtSvg, which paints the drawing into
// the PDF reports, does not place nested svg elements.
// A viewBox's numbers are parted by blanks or commas.
const QRegularExpression Separators("[\\s,]+");

// Replaces the symbol's root element by two nested groups: the outer one mirrors, the inner one
// fits the viewBox onto Dest. The end tag of the symbol's root closes the inner group, and the
// last line closes the outer one.
void WriteSymbol(QXmlStreamWriter &w, const TDrawItem &item) {
  QFile file(item.File);
  if (!file.open(QIODevice::ReadOnly))
    throw EError(CannotReadPicture(item.File, file.errorString()));
  QXmlStreamReader r(&file);
  const QRectF &d = item.Dest;
  // Mirroring about the destination's centre lines.
  const double sx = item.HFlip ? -1 : 1, sy = item.VFlip ? -1 : 1;
  w.writeStartElement("g");
  // A mirrored x becomes 2 * left + width - x: with left 10 and width 20, 10 goes to 30 and 30 to
  // 10.
  if (item.HFlip || item.VFlip)
    w.writeAttribute("transform", QString("matrix(%1 0 0 %2 %3 %4)")
                                      .arg(N(sx), N(sy), N(item.HFlip ? 2 * d.left() + d.width() : 0),
                                           N(item.VFlip ? 2 * d.top() + d.height() : 0)));
  // Number of the symbol's elements now open; 1 is its root.
  int depth = 0;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      if (++depth == 1) {
        QStringList box =
            r.attributes().value("viewBox").toString().split(Separators, Qt::SkipEmptyParts);
        if (box.size() != 4)
          box = QStringList{"0", "0", r.attributes().value("width").toString(),
                            r.attributes().value("height").toString()};
        const double bx = box[0].toDouble(), by = box[1].toDouble();
        const double bw = box[2].toDouble(), bh = box[3].toDouble();
        // The negated comparisons also catch NaN, and zero must not reach the divisions below.
        if (!(bw > 0) || !(bh > 0) || !std::isfinite(bw) || !std::isfinite(bh))
          throw EError(Format(Tr("Kan inte läsa bilden %s: %s"), {item.File, "viewBox"}));
        w.writeStartElement("g");
        // The rightmost step acts first. With viewBox "10 0 50 100" and Dest from x = 100, 25
        // wide, the scale is 0.5 and x = 60 goes to 50, 25, then 125, the right edge.
        w.writeAttribute("transform",
                         QString("translate(%1 %2) scale(%3 %4) translate(%5 %6)")
                             .arg(N(d.left()), N(d.top()), N(d.width() / bw), N(d.height() / bh), N(-bx), N(-by)));
        continue;
      }
      // Elements are written by local name and so fall under the output's default namespace;
      // attributes that have a namespace are left out, since their prefixes are not declared here.
      w.writeStartElement(r.name().toString());
      for (const QXmlStreamAttribute &a : r.attributes())
        if (a.namespaceUri().isEmpty()) w.writeAttribute(a.name().toString(), a.value().toString());
    } else if (r.isEndElement()) {
      --depth;
      w.writeEndElement();
    } else if (r.isCharacters() && !r.isWhitespace() && depth > 1) {
      w.writeCharacters(r.text().toString());
    }
  }
  // An error also ends the loop, so it is tested afterwards. By then part of the symbol is in the
  // output, which the caller must not keep.
  if (r.hasError()) throw EError(CannotReadPicture(item.File, Tr(NotAPictureText)));
  w.writeEndElement(); // g
}

} // namespace

void WriteDrawingSvg(const TDrawingPicture &picture, double scale, QIODevice &out) {
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(1);
  w.writeStartDocument();
  w.writeStartElement("svg");
  w.writeAttribute("xmlns", "http://www.w3.org/2000/svg");
  w.writeAttribute("version", "1.1");
  // Only the outer size is scaled: a picture 1000 wide at scale 0.1 gets width "100mm" and a
  // viewBox 1000 wide, so the items keep their own coordinates.
  w.writeAttribute("width", N(picture.Width * scale) + "mm");
  w.writeAttribute("height", N(picture.Height * scale) + "mm");
  w.writeAttribute("viewBox", QString("0 0 %1 %2").arg(N(picture.Width), N(picture.Height)));
  w.writeTextElement("desc", picture.Description);
  w.writeStartElement("metadata");
  w.writeTextElement("creator", picture.Creator);
  w.writeEndElement();
  // Copied symbols inherit these line joins and caps too, unless they set their own.
  w.writeStartElement("g");
  w.writeAttribute("stroke-linejoin", "miter");
  w.writeAttribute("stroke-linecap", "square");

  for (const TDrawItem &item : picture.Items) {
    switch (item.Kind) {
    case TDrawItemKind::Polygon:
    case TDrawItemKind::Polyline:
      w.writeStartElement(item.Kind == TDrawItemKind::Polygon ? "polygon" : "polyline");
      w.writeAttribute("points", Points(item.Points));
      w.writeAttribute("fill", item.Filled ? Colour(item.Fill) : "none");
      Stroke(w, item);
      w.writeEndElement();
      break;
    case TDrawItemKind::Ellipse:
      w.writeStartElement("ellipse");
      // Dest is the bounding box: (10, 20) with size 40 x 10 gives centre (30, 25) and radii 20
      // and 5.
      w.writeAttribute("cx", N(item.Dest.center().x()));
      w.writeAttribute("cy", N(item.Dest.center().y()));
      w.writeAttribute("rx", N(item.Dest.width() / 2));
      w.writeAttribute("ry", N(item.Dest.height() / 2));
      w.writeAttribute("fill", "none");
      Stroke(w, item);
      w.writeEndElement();
      break;
    case TDrawItemKind::Text: {
      // Centred on its point; the baseline lies a third of the size below the centre.
      const QPointF c = item.Points.front();
      w.writeStartElement("text");
      w.writeAttribute("x", N(c.x()));
      // Size 10 centred on y = 50 puts the baseline at 53.5. The rotation below still turns about
      // the centre, not the baseline.
      w.writeAttribute("y", N(c.y() + item.FontSize * 0.35));
      if (item.Angle != 0)
        w.writeAttribute("transform", QString("rotate(%1 %2 %3)").arg(item.Angle).arg(N(c.x()), N(c.y())));
      w.writeAttribute("font-family", "Arial, Helvetica, sans-serif");
      w.writeAttribute("font-size", N(item.FontSize));
      w.writeAttribute("text-anchor", "middle");
      w.writeAttribute("fill", Colour(item.Pen));
      w.writeCharacters(item.Text);
      w.writeEndElement();
      break;
    }
    case TDrawItemKind::Symbol: WriteSymbol(w, item); break;
    }
  }
  w.writeEndElement(); // g
  w.writeEndElement(); // svg
  w.writeEndDocument();
}

// A failed open and a failed commit both reach the throw at the end; an error from a symbol leaves
// before commit is called.
void SaveDrawingSvg(const TDrawingPicture &picture, double scale, const QString &path) {
  TOutputFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    WriteDrawingSvg(picture, scale, file);
    if (file.commit()) return;
  }
  throw EError(CannotWriteFile(path, file.errorString()));
}

QString WriteReportDrawing(TAggregateDrawing &drawing) {
  if (!drawing.GetDrawing(TAggregateDrawing::ReportScale)) return QString();
  // Joined without a separator, so the folder's path must end in one.
  const QString path = GetTempFolder() + "AggDrawing.svg";
  SaveDrawingSvg(drawing.Picture(), drawing.DrawingScale(), path);
  return path;
}
