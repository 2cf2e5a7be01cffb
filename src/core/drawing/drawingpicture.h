#pragma once
// A vector picture in drawing units (millimetres of the real unit, y pointing down): the
// dimension drawing as the core builds it, before it becomes an SVG file (export/svgdrawing.h)
// or a raster image (render/drawingpainter.h). Each item keeps its own pen, so both writers
// draw it the same way without a drawing state.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

struct TRgb {
  int R = 0, G = 0, B = 0;
  bool operator==(const TRgb &) const = default;
};

namespace DrawingColours {
constexpr TRgb White{255, 255, 255};
constexpr TRgb Black{0, 0, 0};
constexpr TRgb Grey{128, 128, 128};
constexpr TRgb Silver{192, 192, 192};
} // namespace DrawingColours

enum class TDrawItemKind { Polygon, Polyline, Ellipse, Text, Symbol };

struct TDrawItem {
  TDrawItemKind Kind = TDrawItemKind::Polyline;
  // Polygon (closed) and Polyline (open): the points. Text: the centre of the text.
  std::vector<QPointF> Points;
  bool Stroked = true;
  TRgb Pen = DrawingColours::Black;
  double PenWidth = 4;
  bool Filled = false; // polygons only
  TRgb Fill = DrawingColours::White;

  // Text: the characters, the font's size and its turn in degrees (clockwise, as on the
  // screen: -90 reads upwards, 90 downwards).
  QString Text;
  double FontSize = 0;
  int Angle = 0;

  // Ellipse: the ellipse inscribed in Dest. Symbol: the picture file stretched into Dest,
  // mirrored as asked.
  QString File;
  QRectF Dest;
  bool HFlip = false;
  bool VFlip = false;
};

class TDrawingPicture {
public:
  double Width = 0, Height = 0; // the canvas
  QString Description;
  QString Creator;
  std::vector<TDrawItem> Items;

  void Clear() { *this = TDrawingPicture(); }
  TDrawItem &Line(QPointF from, QPointF to, double penWidth = 4, TRgb pen = DrawingColours::Black);
  TDrawItem &Polyline(std::vector<QPointF> points, double penWidth = 4, TRgb pen = DrawingColours::Black);
  // A closed outline, filled when fill is given.
  TDrawItem &Polygon(std::vector<QPointF> points, const TRgb *fill, double penWidth = 4,
                     TRgb pen = DrawingColours::Black);
  TDrawItem &Rectangle(const QRectF &r, const TRgb *fill, double penWidth = 4, TRgb pen = DrawingColours::Black);
  TDrawItem &FillRect(const QRectF &r, TRgb fill); // no outline
  TDrawItem &Ellipse(const QRectF &r, double penWidth = 4, TRgb pen = DrawingColours::Black);
  TDrawItem &Text(QPointF centre, const QString &text, double fontSize, int angle = 0);
  TDrawItem &Symbol(const QString &file, const QRectF &dest, bool hflip, bool vflip);

  // The texts in drawing order (what a reader of the drawing sees).
  QStringList Texts() const;
};
