#pragma once
// The aggregate's dimension drawing: a two-view sketch of the unit in millimetres (front
// view, then the plan view of a top-connected unit or the end view of the others) with the
// unit body and its symbol, the base frame and legs, the roof box, the four duct
// connections with their air arrows and dampers, and measure lines. While it draws it sets
// the sections' Rect, CasingRect and DrawOnTop, keeps the aggregate's duct allowance, and
// fills the 3D model with the same geometry.
#include "drawing/aggregatemodel.h"
#include "drawing/drawingpicture.h"

#include <QLineF>
#include <QSize>
#include <QString>

class TAggregate;
class TAggregatePart;

// Sizes that follow from the unit's depth (integer arithmetic, as the drawing uses them).
struct TDrawingMetrics {
  int u = 0;             // text size, and the base of the others
  int M = 0;             // distance of a measure line from the measured edge
  int S = 0;             // air-arrow size
  int G = 0;             // gap between the two views
  int DuctAllowance = 0; // extra length per duct part
  int T = 0;             // tick length at the ends of a measure line
  int X0 = 0, Y0 = 0;    // top-left corner of the front view before the damper margins

  static TDrawingMetrics ForDepth(int depth);
};

// The scale at which a canvas canvasWidth wide fills fitToWidth pixels of a screen.
double AutoDrawingScale(int fitToWidth, double canvasWidth, double pixelsPerInch);
// A picture's size in hundredths of a millimetre at a scale.
QSize PictureSizeHmm(double canvasWidth, double canvasHeight, double scale);
// The symbol file of a section: the catalogue's name in the graphics folder, the unit body
// of a compact unit with "_<delivery>_vb" (and "_110_200" on small sizes) added, as SVG.
QString SymbolPath(const QString &symbol, bool compactUnitBody, const QString &devCode,
                   const QString &size);

class TAggregateDrawing {
public:
  static constexpr double ReportScale = 0.05;

  explicit TAggregateDrawing(TAggregate &aggregate);

  // Draws at a fixed scale (0: the report scale). False, with the picture left as it was,
  // when the aggregate has no size.
  bool GetDrawing(double Scale = 0);
  // Draws, and returns the scale at which the picture is FitToWidth pixels wide on a screen
  // of pixelsPerInch (0 when nothing was drawn).
  double GetDrawingAutoScale(int FitToWidth, double pixelsPerInch = 96);
  // Draws at the report scale and writes "AggDrawing.svg" into the temporary folder;
  // returns its path, empty when nothing was drawn.
  QString WriteReportDrawing();

  bool ShowMeasure = true;
  const TDrawingPicture &Picture() const { return FPicture; }
  double DrawingScale() const { return FDrawingScale; }
  QSize PictureSize() const { return PictureSizeHmm(FPicture.Width, FPicture.Height, FDrawingScale); }
  const TDrawingMetrics &Metrics() const { return FMetrics; }
  TAggregateModel &Model() { return FModel; }

private:
  struct TConnection {
    int X = 0, Y = 0, Width = 0, Height = 0, Depth = 0;
    bool Round = false;
  };
  struct TRoofBox {
    int L = 0, H = 0, D = 0, X = 0, Z = 0;
  };
  enum TArrowDir { adLeft, adRight, adUp, adDown };
  enum TMeasureSide { msLeft, msRight, msAbove, msBelow };

  bool Draw();
  void LoadConnectionData();
  void WidenMargins();
  void LayoutSections();
  void DrawSection(TAggregatePart &part);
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

  void Measure(TMeasureSide side, double from, double to, double edge, double extra,
               const QString &text = QString());
  // Consecutive measures between the given coordinates, leaving out empty ones.
  void ChainMeasure(TMeasureSide side, std::vector<double> stops, double edge);
  void LeaderMeasure(double from, double to, double edge, double extra, const QString &text);
  void ArrowHead(QPointF tip, QPointF from);
  void AirArrow(QPointF topLeft, TArrowDir dir, TAirStreamExt air);

  QRectF BodyRect() const;
  double BaseBottom() const;
  TAggregatePart *Damper(TAirStreamExt air) const;
  int WidestDamper() const;

  TAggregate &FAgg;
  TAggregatePart *FBody = nullptr;
  TDrawingPicture FPicture;
  TAggregateModel FModel;
  TDrawingMetrics FMetrics;
  double FDrawingScale = 0;
  int FFitDrawingToWidth = 0;
  double FPixelsPerInch = 96;

  // Per drawing.
  int FX0 = 0, FY0 = 0;
  bool FSmall = false;
  QString FDevCode;
  int FBaseHeight = 0;
  TConnection FConn[5]; // 1 supply, 2 extract, 3 exhaust, 4 outdoor air
  bool FEstimated = false;
  TRoofBox FRoofBox;
  std::vector<std::pair<QLineF, QString>> FMeasured; // measures drawn, so none is drawn twice
};
