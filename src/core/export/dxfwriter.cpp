#include "export/dxfwriter.h"

#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/translate.h"
#include "sys/systemerror.h"

#include "sys/outputfile.h"
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

const QString Layer = QStringLiteral("v-5721-");
const QString CasingLayer = QStringLiteral("v-5721-CASING");
const QString ConnectionLayer = QStringLiteral("LAYER_NAME");
const QString SymbolColour = QStringLiteral("1");

QString G(double value) { return FormatGeneral(value, 0, 15); }
QString G44(double value) { return FormatGeneral(value, 4, 4); }

QString Colour(TDxfPartKind kind) {
  switch (kind) {
  case TDxfPartKind::Function: return QStringLiteral("0");
  case TDxfPartKind::Connection: return QStringLiteral("1");
  default: return QStringLiteral("8");
  }
}

// One point with the group code of its x; model y (height) goes to code + 20 and model z
// (depth) to code + 10.
void Point(QStringList &lines, int code, const TDxfPoint &p, QString (*format)(double)) {
  lines << QString::number(code) << format(p.x) << QString::number(code + 10) << format(p.z)
        << QString::number(code + 20) << format(p.y);
}

TDxfPoint Signed(const TDxfPoint &p, const TDxfPoint &sign) { return {p.x * sign.x, p.y * sign.y, p.z * sign.z}; }

void Face(QStringList &lines, const QString &layer, const QString &colour, const std::vector<TDxfPoint> &corners) {
  lines << "0"
        << "3DFACE"
        << "8" << layer << "62" << colour;
  for (int i = 0; i < 4; ++i) // a triangle repeats its last corner
    Point(lines, 10 + i, corners[std::min<size_t>(i, corners.size() - 1)], G);
}

void Line(QStringList &lines, const QString &layer, const TDxfPoint &from, const TDxfPoint &to, const QString &colour) {
  lines << "0"
        << "LINE"
        << "8" << layer;
  Point(lines, 10, from, G44);
  Point(lines, 11, to, G44);
  lines << "62" << colour;
}

void Polyline(QStringList &lines, const std::vector<TDxfPoint> &points, bool closed) {
  lines << "0"
        << "POLYLINE"
        << "8" << Layer << "10"
        << "0.0"
        << "20"
        << "0.0"
        << "30"
        << "0.0"
        << "66"
        << "1"
        << "70" << (closed ? "9" : "8") << "62" << SymbolColour;
  for (const TDxfPoint &p : points) {
    lines << "0"
          << "VERTEX"
          << "8" << Layer;
    Point(lines, 10, p, G44);
    lines << "70"
          << "32";
  }
  lines << "0"
        << "SEQEND";
}

// MTEXT takes backslash and braces as formatting codes.
QString MTextEscaped(QString text) { return text.replace('\\', "\\\\").replace('{', "\\{").replace('}', "\\}"); }

void MText(QStringList &lines, const TDxfPoint &at, const QString &text) {
  lines << "0"
        << "MTEXT"
        << "8" << Layer << "100"
        << "AcDbEntity"
        << "100"
        << "AcDbMText";
  Point(lines, 10, at, G44);
  lines << "40"
        << "20"
        << "41" << QString::number(text.size() * 10) << "71"
        << "7"
        << "72"
        << "1"
        << "1" << MTextEscaped(text) << "11"
        << "1"
        << "21"
        << "0"
        << "31"
        << "0";
}

// The ellipse centre + u cos t + v sin t (u, v conjugate semi-axes in the symbol's plane, as
// (model x, model y)) written with its principal axes.
void Ellipse(QStringList &lines, const TDxfPoint &centre, QPointF u, QPointF v, double frontNormal) {
  // Principal axes: eigenvectors of [u v][u v]^T.
  const double p = u.x() * u.x() + v.x() * v.x(), r = u.y() * u.y() + v.y() * v.y();
  const double q = u.x() * u.y() + v.x() * v.y();
  const double root = std::hypot((p - r) / 2, q);
  const double major = std::sqrt((p + r) / 2 + root);
  const double minor = std::sqrt(std::max(0.0, (p + r) / 2 - root));
  if (!(major > 0) || !std::isfinite(major) || minor / major < 1e-6) return; // nothing to see
  QPointF axis = q != 0 ? QPointF((p + r) / 2 + root - r, q) : p >= r ? QPointF(1, 0) : QPointF(0, 1);
  axis *= major / std::hypot(axis.x(), axis.y());

  lines << "0"
        << "ELLIPSE"
        << "8" << Layer << "100"
        << "AcDbEntity"
        << "62" << SymbolColour << "100"
        << "AcDbEllipse";
  Point(lines, 10, centre, G44);
  Point(lines, 11, {axis.x(), axis.y(), 0}, G44);
  lines << "210"
        << "0"
        << "220" << G(frontNormal) << "230"
        << "0"
        << "40" << G(minor / major) << "41"
        << "0"
        << "42" << G(2 * M_PI);
}

// Windows-1252 up to U+00FF; any other character as DXF's \U+XXXX.
QByteArray Encoded(const QString &text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const char32_t c : text.toUcs4()) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
      bytes += char(c);
    else
      bytes += QStringLiteral("\\U+%1").arg(uint(c), 4, 16, QChar('0')).toUpper().toLatin1();
  }
  return bytes;
}

} // namespace

QString FormatGeneral(double value, int width, int precision) {
  QString text;
  if (std::isnan(value)) {
    text = QStringLiteral("NAN");
  } else if (std::isinf(value)) {
    text = value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  } else if (value == 0) {
    text = QStringLiteral("0");
  } else {
    // Rounded to `precision` digits: d.ddde±x, locale-free.
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific, precision - 1)
            .ptr;
    const QString scientific = QString::fromLatin1(buffer, end - buffer);
    const qsizetype e = scientific.indexOf('e');
    const int exponent = scientific.mid(e + 1).toInt();
    QString digits = scientific.left(e).remove('.');
    while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);

    if (exponent + 1 > precision || std::abs(value) < 0.00001) {
      text = digits.left(1) + (digits.size() > 1 ? "." + digits.mid(1) : QString()) + "E" + QString::number(exponent);
    } else if (exponent >= 0) {
      const QString integer = digits.left(exponent + 1).leftJustified(exponent + 1, '0');
      const QString fraction = digits.mid(exponent + 1);
      text = fraction.isEmpty() ? integer : integer + "." + fraction;
    } else {
      text = "0." + QString(-exponent - 1, '0') + digits;
    }
    if (value < 0) text.prepend('-');
  }
  return text.rightJustified(width, ' ');
}

TDXFExporter::TDXFExporter(const TDxfModel &model) : FAggModel(model) {}

const TSvgPicture &TDXFExporter::Symbol(const QString &fileName) {
  auto it = FSymbols.find(fileName);
  if (it == FSymbols.end()) it = FSymbols.emplace(fileName, ReadSvgPrimitives(fileName)).first;
  return it->second;
}

QStringList TDXFExporter::Build(TDxfAxes axes) {
  const TDxfPoint sign{axes.PosX ? 1.0 : -1.0, axes.PosY ? 1.0 : -1.0, axes.PosZ ? 1.0 : -1.0};
  const QDateTime when = FTimeStamp.isValid() ? FTimeStamp : QDateTime::currentDateTime();

  QStringList lines;
  lines << "999"
        << "Solvo, Autocad Export - " + FormatShortDate(when) + ", " + when.toString("hh:mm");
  lines << "0"
        << "SECTION"
        << "2"
        << "HEADER"
        << "0"
        << "ENDSEC";
  lines << "0"
        << "SECTION"
        << "2"
        << "ENTITIES";

  for (const TDxfPart &part : FAggModel.Parts) {
    const QString colour = Colour(part.Kind);
    const QString &layer = part.Kind == TDxfPartKind::Casing ? CasingLayer : Layer;

    for (const TDxfFace &face : part.Faces) {
      const std::vector<int> &index = face.VertexIndices;
      if (face.Tag == -1 || index.size() < 3) continue;
      auto corner = [&](size_t i) { return Signed(part.Vertices.at(index[i]), sign); };
      if (index.size() <= 4) {
        std::vector<TDxfPoint> corners;
        for (size_t i = 0; i < index.size(); ++i) corners.push_back(corner(i));
        Face(lines, layer, colour, corners);
      } else { // 3DFACE takes four corners at most: a fan of triangles
        for (size_t i = 1; i + 1 < index.size(); ++i) Face(lines, layer, colour, {corner(0), corner(i), corner(i + 1)});
      }
    }

    const bool function = part.Kind == TDxfPartKind::Function;
    if ((function || part.Kind == TDxfPartKind::Special) && !part.Symbol.isEmpty())
      PlaceSymbol(lines, Symbol(part.Symbol), sign.x * (part.Position.x + part.Size.x / 2),
                  sign.y * (part.Position.y + part.Size.y / 2), sign.z * part.Position.z, part.Size.x, part.Size.y,
                  function && part.VFlip, function && part.HFlip, -sign.z);

    if (part.Kind == TDxfPartKind::Connection)
      for (const TDxfLine &line : part.Lines)
        Line(lines, ConnectionLayer, Signed(line.From, sign), Signed(line.To, sign), colour);
  }

  lines << "0"
        << "ENDSEC"
        << "0"
        << "EOF";
  return lines;
}

void TDXFExporter::PlaceSymbol(QStringList &lines, const TSvgPicture &picture, double X, double Y, double Z,
                               double SizeX, double SizeY, bool VFlip, bool HFlip, double frontNormal) {
  // Unflipped, the picture spans the part from its left to its right edge with its top row
  // at the part's top (for heights written upwards); each flip mirrors it.
  double fposX = X + SizeX / 2, fposY = Y + SizeY / 2, fsizeX = SizeX, fsizeY = SizeY;
  const double fposZ = Z;
  if (VFlip) {
    fposY = Y - SizeY / 2;
    fsizeY = -SizeY;
  }
  if (!HFlip) {
    fposX = X - SizeX / 2;
    fsizeX = -SizeX;
  }

  // The extent of the drawn points; text and ellipses do not count.
  constexpr double inf = std::numeric_limits<double>::infinity();
  double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
  for (const TSvgRecord &record : picture.Records) {
    if (record.Kind == TSvgRecordKind::Text || record.Kind == TSvgRecordKind::Ellipse) continue;
    for (const QPointF &p : record.Points) {
      minX = std::min(minX, p.x());
      maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y());
      maxY = std::max(maxY, p.y());
    }
  }
  // A picture without extent in a direction collapses onto its placement there instead of
  // running off to infinity.
  const double scaleX = maxX > minX ? fsizeX / (minX - maxX) : 0;
  const double scaleY = maxY > minY ? fsizeY / (minY - maxY) : 0;

  // Scaled from the picture's origin, not from the corner of its extent.
  auto place = [&](const QPointF &p) { return TDxfPoint{p.x() * scaleX + fposX, p.y() * scaleY + fposY, fposZ}; };
  auto placeAll = [&](const std::vector<QPointF> &points) {
    std::vector<TDxfPoint> placed;
    for (const QPointF &p : points) placed.push_back(place(p));
    return placed;
  };

  QPointF current(0, 0);
  for (const TSvgRecord &record : picture.Records) {
    const std::vector<QPointF> &p = record.Points;
    switch (record.Kind) {
    case TSvgRecordKind::MoveTo: current = p[0]; break;
    case TSvgRecordKind::LineTo:
      Line(lines, Layer, place(current), place(p[0]), SymbolColour);
      current = p[0];
      break;
    case TSvgRecordKind::Rectangle:
    case TSvgRecordKind::Image:
      Polyline(lines, placeAll({p[0], QPointF(p[1].x(), p[0].y()), p[1], QPointF(p[0].x(), p[1].y())}), true);
      break;
    case TSvgRecordKind::Polygon:
    case TSvgRecordKind::Polyline: Polyline(lines, placeAll(p), record.Kind == TSvgRecordKind::Polygon); break;
    case TSvgRecordKind::Text: MText(lines, place(p[0]), record.Text); break;
    case TSvgRecordKind::Ellipse: {
      const TDxfPoint c = place(p[0]), u = place(p[1]), v = place(p[2]);
      Ellipse(lines, c, QPointF(u.x - c.x, u.y - c.y), QPointF(v.x - c.x, v.y - c.y), frontNormal);
      break;
    }
    }
  }
}

void TDXFExporter::Write(QIODevice &out, TDxfAxes axes) {
  const QByteArray bytes = Encoded(Build(axes).join("\r\n") + "\r\n");
  if (out.write(bytes) != bytes.size()) throw EError(Tr("DXF-filen kan inte skrivas."));
}

void TDXFExporter::MakeFile(const QString &aPath, TDxfAxes axes) {
  const QByteArray bytes = Encoded(Build(axes).join("\r\n") + "\r\n");
  TOutputFile file(aPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw EError(CannotWriteFile(aPath, file.errorString()));
}
