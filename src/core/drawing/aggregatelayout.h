#pragma once
// Where everything of the dimension drawing stands, as a value computed from the aggregate
// and the connection tables: the metrics, the sections' rectangles and numbers, the duct
// connections with their stubs and dampers, the legs, the roof box, the heater and the
// shafts of a top-connected unit. The 2D drawing, the 3D model (and through it the DXF) read
// the same value; computing it changes nothing in the aggregate.
#include "sys/systypes.h"

#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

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

// The symbol file of a section: the catalogue's name in the graphics folder, the unit body
// of a compact unit with "_<delivery>_vb" (and "_110_200" on small sizes) added, as SVG.
QString SymbolPath(const QString &symbol, bool compactUnitBody, const QString &devCode, const QString &size);

struct TSectionLayout {
  TAggregatePart *Part = nullptr;
  int Number = -1;  // position in the list; -1 for an included component (not drawn)
  QRect Rect;       // front view
  QRect CasingRect; // inside the casing frame; empty without casing
  bool DrawOnTop = false;
  QString SymbolFile; // full path; empty when the part has no symbol
  bool SymbolFound = false;
  bool HFlip = false, VFlip = false;
  // The rectangle the symbol fills: the casing rectangle when there is one.
  QRect SymbolRect() const { return CasingRect.isEmpty() ? Rect : CasingRect; }
};

struct TConnectionLayout {
  // The table row (a round connection has its diameter as height too).
  int X = 0, Y = 0, Width = 0, Height = 0, Depth = 0;
  bool Round = false;
  TAirStreamExt Air = aseUnknown;
  TSide Placement = sNone; // sTop, or the end it leaves at (sLeft, sRight)
  QRectF Stub;             // front view; empty when the stub has no depth
  double Z = 0;            // the stub's front in depth (3D model)
  double ModelDepth = 0;   // the stub's extent in depth (3D model)
  TAggregatePart *Damper = nullptr;
  QRectF DamperRect; // front view
};

struct TRoofBoxLayout {
  int L = 0, H = 0, D = 0, X = 0, Z = 0; // the table row
  QRectF Rect;                           // front view; empty without a roof box
};

enum class THeaterKind { None, Water, Electric };

struct TAggregateLayout {
  bool Valid = false; // false: the aggregate has no size and nothing is drawn
  TDrawingMetrics Metrics;
  int X0 = 0, Y0 = 0; // top-left corner of the front view after the damper margins
  bool Series2 = false;
  bool Small = false;
  QString DevCode;
  int BaseHeight = 0;
  int Length = 0, Height = 0, Depth = 0; // GetWidth(true, false), GetHeight, GetDepth
  double CanvasWidth = 0, CanvasHeight = 0;
  double TitleY = 0; // the title line's centre

  std::vector<TSectionLayout> Sections; // every part, in list order
  int Body = -1;                        // index of the unit body in Sections
  TConnectionLayout Conn[5];            // 1 supply, 2 extract, 3 exhaust, 4 outdoor air
  bool Estimated = false;
  TRoofBoxLayout RoofBox;
  std::vector<double> Legs; // left edges of the legs under the body

  THeaterKind Heater = THeaterKind::None;
  TAggregatePart *HeaterPart = nullptr;
  QString HeaterSymbol; // full path
  QRectF HeaterRect;    // inside the body's symbol; empty without heater
  bool HeaterHFlip = false, HeaterVFlip = false;
  // Top-connected units: the shafts from the lower deck up to the stubs that feed it, and
  // the deck divider with the openings the shafts leave.
  std::vector<QRectF> Shafts;
  std::vector<std::pair<QPointF, QPointF>> DeckDivider;

  const TSectionLayout *BodySection() const { return Body >= 0 ? &Sections[Body] : nullptr; }
  QRectF BodyRect() const { return Body >= 0 ? QRectF(Sections[Body].Rect) : QRectF(); }
  double BaseBottom() const { return BodyRect().bottom() + BaseHeight; }
  const TSectionLayout *Find(const TAggregatePart *part) const;
};

// Lays the aggregate out. Reads the aggregate and the system tables of connections and roof
// boxes; writes nothing.
TAggregateLayout LayoutAggregate(const TAggregate &agg);

// Rounds the lengths of a chain of measures to whole millimetres so that they add up to the
// rounded total (largest remainders get the spare millimetres).
std::vector<long> RoundChain(const std::vector<double> &lengths);
