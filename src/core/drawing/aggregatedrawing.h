#pragma once
// The aggregate's dimension drawing: a two-view sketch of the unit in millimetres (front
// view, then the plan view of a top-connected unit or the end view of the others) with the
// unit body and its symbol, the heater, the base frame and legs, the roof box, the four duct
// connections with their codes, air arrows and dampers, measure lines and a title line.
// It draws the layout of drawing/aggregatelayout.h and builds the 3D model from the same
// layout; the aggregate is only read.
#include "drawing/aggregatelayout.h"
#include "drawing/aggregatemodel.h"
#include "drawing/drawingpicture.h"

#include <QLineF>
#include <QSize>
#include <QString>
#include <vector>

class TAggregate;
class TAggregatePart;

// The scale at which a canvas canvasWidth wide fills fitToWidth pixels of a screen.
double AutoDrawingScale(int fitToWidth, double canvasWidth, double pixelsPerInch);
// A picture's size in hundredths of a millimetre at a scale.
QSize PictureSizeHmm(double canvasWidth, double canvasHeight, double scale);

class TAggregateDrawing {
public:
  static constexpr double ReportScale = 0.05;

  explicit TAggregateDrawing(const TAggregate &aggregate);

  // Draws at a fixed scale (0: the report scale). False, with the picture left as it was,
  // when the aggregate has no size.
  bool GetDrawing(double Scale = 0);
  // Draws, and returns the scale at which the picture is FitToWidth pixels wide on a screen
  // of pixelsPerInch (0 when nothing was drawn).
  double GetDrawingAutoScale(int FitToWidth, double pixelsPerInch = 96);

  bool ShowMeasure = true;
  const TDrawingPicture &Picture() const { return FPicture; }
  double DrawingScale() const { return FDrawingScale; }
  QSize PictureSize() const { return PictureSizeHmm(FPicture.Width, FPicture.Height, FDrawingScale); }
  const TDrawingMetrics &Metrics() const { return FLayout.Metrics; }
  const TAggregateLayout &Layout() const { return FLayout; }
  // The 3D model built from the drawing's layout.
  TAggregateModel &Model() { return FModel; }

  // A duct connection as the second view shows it (plan view of a top-connected unit, end
  // view of the others), in mm from the view's left and top edges to the connection's edges
  // (a round one: to its centre).
  struct TConnectionPlace {
    TAirStreamExt Air = aseUnknown;
    bool Round = false;
    int Width = 0, Height = 0; // a round one: the diameter twice
    int FromLeft = 0, FromTop = 0;
  };
  const std::vector<TConnectionPlace> &Connections() const { return FConnections; }
  // True when the second view looks down on the roof (top-connected), false for the end view.
  bool ConnectionsFromAbove() const { return FConnectionsFromAbove; }

private:
  enum TArrowDir { adLeft, adRight, adUp, adDown };
  enum TMeasureSide { msLeft, msRight, msAbove, msBelow };

  bool Draw();
  void DrawSection(const TSectionLayout &section);
  void DrawHeaterAndShafts();
  void DrawTitle();
  void DrawBaseFrame();
  void DrawRoofBox();
  void DrawConnections();
  void DrawTopConnection(int n);
  void DrawSideConnection(int n);
  void DrawPlanView(double x, double y);
  void DrawEndView(double x, double y);
  // A connection of the second view: outline, and the diagonals of its air.
  void DrawConnectionFace(const QRectF &r, bool round, TAirStreamExt air);
  void DrawCasingFrame(const QRectF &r, TRgb colour, double wall);

  void Measure(TMeasureSide side, double from, double to, double edge, double extra, const QString &text = QString());
  // Consecutive measures between the given coordinates, leaving out empty ones.
  void ChainMeasure(TMeasureSide side, std::vector<double> stops, double edge);
  void LeaderMeasure(double from, double to, double edge, double extra, const QString &text);
  void ArrowHead(QPointF tip, QPointF from);
  void AirArrow(QPointF topLeft, TArrowDir dir, TAirStreamExt air);

  void DrawSymbol(const QString &file, const QRectF &dest, bool hflip, bool vflip);

  const TAggregate &FAgg;
  TAggregateLayout FLayout;
  TDrawingPicture FPicture;
  TAggregateModel FModel;
  std::vector<TConnectionPlace> FConnections;
  bool FConnectionsFromAbove = false;
  void Place(TAirStreamExt air, const TConnectionLayout &c, const QRectF &r, const QRectF &view);
  double FDrawingScale = 0;
  int FFitDrawingToWidth = 0;
  double FPixelsPerInch = 96;

  // Per drawing.
  std::vector<std::pair<QLineF, QString>> FMeasured; // measures drawn, so none is drawn twice
};
