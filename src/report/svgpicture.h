#pragma once
// An SVG picture painted with its labels as text. Qt SVG draws every <text> as filled glyph
// outlines: a page of labels then weighs a megabyte, and a reader can neither search nor copy
// them. Here the shapes are drawn by Qt SVG from the file without its <text> elements, and
// each label is painted on top with QPainter::drawText at the place, size, colour, anchor and
// transform the file gives it, so that a PDF holds it as text in the embedded font.
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QSvgRenderer>
#include <QTransform>
#include <memory>
#include <vector>

class QPainter;

struct TSvgLabel {
  QString Text;
  QPointF At;           // the baseline point, in the element's own coordinates
  QTransform Transform; // the element's and its groups' transforms, to the picture's
  double Size = 16;     // user units
  QString Family;
  bool Bold = false;
  QColor Fill = Qt::black;
  int Anchor = 0; // 0 start, 1 middle, 2 end
};

class TSvgPicture {
public:
  explicit TSvgPicture(const QString &fileName);
  bool IsValid() const { return FRenderer && FRenderer->isValid(); }
  QSizeF DefaultSize() const { return IsValid() ? QSizeF(FRenderer->defaultSize()) : QSizeF(); }
  const std::vector<TSvgLabel> &Labels() const { return FLabels; }
  // Draws into target keeping the aspect ratio, centred, as QSvgRenderer does.
  void Render(QPainter &painter, const QRectF &target) const;

private:
  std::unique_ptr<QSvgRenderer> FRenderer;
  std::vector<TSvgLabel> FLabels;
};

// An SVG transform list ("translate(10 20) rotate(-90)") as one transform; unknown parts are
// left out.
QTransform ParseSvgTransform(const QString &text);
