#pragma once
// The primitives of an SVG picture (the drawing symbols), in drawing order and in the
// picture's own coordinates: the root's viewBox mapped onto its width and height, every
// transform applied, so (0, 0) is the picture's top-left corner and y points down. The kinds
// are those the DXF export converts: move/line, rectangle, image, polygon, polyline, text and
// ellipse. Styles are not kept: the export draws every primitive in one colour.
//
// Read: svg, g, line, rect, circle, ellipse, polyline, polygon, path, text (with its tspans)
// and image, with transform, viewBox and preserveAspectRatio. Paths become one polyline or
// polygon per subpath; curves are flattened into 8 straight segments each, arcs into one.
// Not drawn, so skipped: defs, symbol, clipPath, mask, marker, pattern, gradients, style,
// metadata, and elements with display="none"; <use> is not followed. Checked on the
// delivered symbols against their renderings by librsvg (rsvg-convert) and QtSvg.
#include <QIODevice>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <vector>

enum class TSvgRecordKind { MoveTo, LineTo, Rectangle, Image, Polygon, Polyline, Text, Ellipse };

struct TSvgRecord {
  TSvgRecordKind Kind;
  // MoveTo, LineTo: the point. Rectangle, Image: the top-left and bottom-right corners (a
  // rotated one comes as a polygon). Polygon (closed), Polyline (open): every point. Text: the
  // start of the baseline. Ellipse: the centre, then the ends of two conjugate semi-axes
  // (for an ellipse that is not rotated: centre + (rx, 0) and centre + (0, ry)).
  std::vector<QPointF> Points;
  QString Text; // Text only: the characters, white space collapsed
};

struct TSvgPicture {
  QSizeF Size; // width and height of the picture
  std::vector<TSvgRecord> Records;
};

// Both throw EError with the reader's message when the picture cannot be read.
TSvgPicture ReadSvgPrimitives(QIODevice &device);
TSvgPicture ReadSvgPrimitives(const QString &fileName);
