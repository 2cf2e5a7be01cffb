/*
 * Builds the picture as a flat list of items, where the order of the calls is the drawing order.
 * Lines, rectangles and fills all end in Polyline, which appends the item, and the wrappers then
 * adjust that same item. Each call returns a reference into the vector so that the caller can set
 * further fields; it holds only until the next item is added, which may move the storage.
 */
#include "drawing/drawingpicture.h"

#include <QStringList>

TDrawItem &TDrawingPicture::Line(QPointF from, QPointF to, double penWidth, TRgb pen) {
  return Polyline({from, to}, penWidth, pen);
}

TDrawItem &TDrawingPicture::Polyline(std::vector<QPointF> points, double penWidth, TRgb pen) {
  TDrawItem item;
  item.Kind = TDrawItemKind::Polyline;
  item.Points = std::move(points);
  item.PenWidth = penWidth;
  item.Pen = pen;
  Items.push_back(std::move(item));
  return Items.back();
}

TDrawItem &TDrawingPicture::Polygon(std::vector<QPointF> points, const TRgb *fill, double penWidth, TRgb pen) {
  // The item is already in the list, so kind and fill are set in place through the reference. A
  // null fill leaves just the outline.
  TDrawItem &item = Polyline(std::move(points), penWidth, pen);
  item.Kind = TDrawItemKind::Polygon;
  if (fill) {
    item.Filled = true;
    item.Fill = *fill;
  }
  return item;
}

TDrawItem &TDrawingPicture::Rectangle(const QRectF &r, const TRgb *fill, double penWidth, TRgb pen) {
  return Polygon({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, fill, penWidth, pen);
}

TDrawItem &TDrawingPicture::FillRect(const QRectF &r, TRgb fill) {
  TDrawItem &item = Rectangle(r, &fill, 0);
  // The outline is switched off by this flag, which the width of 0 passed above does not touch.
  item.Stroked = false;
  return item;
}

TDrawItem &TDrawingPicture::Ellipse(const QRectF &r, double penWidth, TRgb pen) {
  TDrawItem item;
  item.Kind = TDrawItemKind::Ellipse;
  item.Dest = r;
  item.PenWidth = penWidth;
  item.Pen = pen;
  Items.push_back(std::move(item));
  return Items.back();
}

TDrawItem &TDrawingPicture::Text(QPointF centre, const QString &text, double fontSize, int angle) {
  TDrawItem item;
  item.Kind = TDrawItemKind::Text;
  item.Points = {centre};
  item.Text = text;
  item.FontSize = fontSize;
  item.Angle = angle;
  Items.push_back(std::move(item));
  return Items.back();
}

TDrawItem &TDrawingPicture::Symbol(const QString &file, const QRectF &dest, bool hflip, bool vflip) {
  TDrawItem item;
  item.Kind = TDrawItemKind::Symbol;
  item.File = file;
  item.Dest = dest;
  item.HFlip = hflip;
  item.VFlip = vflip;
  Items.push_back(std::move(item));
  return Items.back();
}

QStringList TDrawingPicture::Texts() const {
  QStringList texts;
  for (const TDrawItem &item : Items)
    if (item.Kind == TDrawItemKind::Text) texts << item.Text;
  return texts;
}
