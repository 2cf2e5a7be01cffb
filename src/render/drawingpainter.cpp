#include "drawingpainter.h"

#include "sys/errors.h"
#include "sys/translate.h"
#include "sys/systemerror.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include "sys/outputfile.h"
#include <QSaveFile>
#include <QSvgRenderer>
#include <cmath>
#include <map>
#include <memory>

namespace {

QColor Colour(TRgb c) { return QColor(c.R, c.G, c.B); }

void SetPen(QPainter &p, const TDrawItem &item) {
  if (item.Stroked && item.PenWidth > 0)
    p.setPen(QPen(Colour(item.Pen), item.PenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  else
    p.setPen(Qt::NoPen);
}

} // namespace

QString DrawingFontFamily() {
  if (QFontDatabase::hasFamily("Arial")) return "Arial";
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void PaintDrawing(const TDrawingPicture &picture, QPainter &p) {
  std::map<QString, std::unique_ptr<QSvgRenderer>> symbols;
  const QString family = DrawingFontFamily();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  for (const TDrawItem &item : picture.Items) {
    switch (item.Kind) {
    case TDrawItemKind::Polygon:
    case TDrawItemKind::Polyline: {
      SetPen(p, item);
      const QPolygonF points(QList<QPointF>(item.Points.begin(), item.Points.end()));
      if (item.Kind == TDrawItemKind::Polyline) {
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(points);
      } else {
        p.setBrush(item.Filled ? QBrush(Colour(item.Fill)) : QBrush(Qt::NoBrush));
        p.drawPolygon(points);
      }
      break;
    }
    case TDrawItemKind::Ellipse:
      SetPen(p, item);
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(item.Dest);
      break;
    case TDrawItemKind::Text: {
      QFont font(family);
      font.setStyleHint(QFont::SansSerif);
      font.setPixelSize(std::max(1, int(std::lround(item.FontSize))));
      p.save();
      p.setFont(font);
      p.setPen(Colour(item.Pen));
      p.translate(item.Points.front());
      p.rotate(item.Angle);
      // Centred on its point, as the SVG writer places it.
      const QRectF box(-item.FontSize * 50, -item.FontSize, item.FontSize * 100, item.FontSize * 2);
      p.drawText(box, Qt::AlignCenter, item.Text);
      p.restore();
      break;
    }
    case TDrawItemKind::Symbol: {
      auto &renderer = symbols[item.File];
      if (!renderer) renderer = std::make_unique<QSvgRenderer>(item.File);
      if (!renderer->isValid()) throw EError(CannotReadPicture(item.File, Tr(NotAPictureText)));
      renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
      const QRectF &d = item.Dest;
      p.save();
      // Mirroring about the destination's centre lines.
      p.translate(d.center());
      p.scale(item.HFlip ? -1 : 1, item.VFlip ? -1 : 1);
      renderer->render(&p, QRectF(-d.width() / 2, -d.height() / 2, d.width(), d.height()));
      p.restore();
      break;
    }
    }
  }
}

QImage RenderDrawing(const TDrawingPicture &picture, double scale, double pixelsPerInch) {
  const double pixelsPerUnit = scale / 25.4 * pixelsPerInch;
  const QSize size(std::max(1, int(std::lround(picture.Width * pixelsPerUnit))),
                   std::max(1, int(std::lround(picture.Height * pixelsPerUnit))));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  const int dotsPerMetre = int(std::lround(pixelsPerInch / 0.0254));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  QPainter painter(&image);
  painter.scale(size.width() / picture.Width, size.height() / picture.Height);
  PaintDrawing(picture, painter);
  return image;
}

void SaveDrawingPng(const TDrawingPicture &picture, double scale, const QString &path, double pixelsPerInch) {
  const QImage image = RenderDrawing(picture, scale, pixelsPerInch);
  TOutputFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
    throw EError(CannotWriteFile(path, file.errorString()));
}
