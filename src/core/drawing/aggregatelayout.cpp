#include "drawing/aggregatelayout.h"

#include "data/connection.h"
#include "data/datamodule.h"
#include "model/aggregate.h"
#include "sys/paths.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int Wall = 30; // casing wall drawn as a frame
constexpr int LegLength = 110;
constexpr int LegInset = 40;

// Connection n of the system table and the air it carries.
constexpr TAirStreamExt ConnectionAir[5] = {aseUnknown, aseSupply, aseExtract, aseExhaust, aseOutdoor};

// Where the body symbols (drawn for side left, supply in the lower deck) keep the heater's
// place and the wheel, as fractions of the symbol: x, y, width, height.
struct TFraction {
  double X, Y, W, H;
};
TFraction HeaterPlace(bool top, bool small) {
  if (top)
    return small ? TFraction{285 / 1200.0, 370 / 700.0, 60 / 1200.0, 300 / 700.0}
                 : TFraction{490 / 2000.0, 640 / 1200.0, 100 / 2000.0, 520 / 1200.0};
  return small ? TFraction{110 / 1200.0, 370 / 700.0, 60 / 1200.0, 300 / 700.0}
               : TFraction{180 / 2000.0, 640 / 1200.0, 100 / 2000.0, 520 / 1200.0};
}
TFraction WheelPlace(bool small) {
  return small ? TFraction{520 / 1200.0, 0, 160 / 1200.0, 1} : TFraction{900 / 2000.0, 0, 200 / 2000.0, 1};
}

QRectF Place(const QRectF &in, TFraction f, bool hflip, bool vflip) {
  const double x = hflip ? 1 - f.X - f.W : f.X;
  const double y = vflip ? 1 - f.Y - f.H : f.Y;
  return QRectF(in.left() + x * in.width(), in.top() + y * in.height(), f.W * in.width(), f.H * in.height());
}

TAggregatePart *Damper(const TAggregate &agg, TAirStreamExt air) { return agg.FindPart(ptDuctDamper, air); }

int WidestDamper(const TAggregate &agg) {
  int widest = 0;
  for (const auto &part : agg.Parts())
    if (part->IsPartType(ptDuctDamper)) widest = std::max(widest, part->Width);
  return widest;
}

void LoadConnections(const TAggregate &agg, TAggregateLayout &l) {
  if (!l.Series2) return;
  IDBQuery handle = dmData().GetSysQuery();
  QSqlQuery &q = handle->Query();
  // A missing row leaves zero sizes: nothing to see.
  Exec(q, "select * from QVA_CONN_PART where AGG_SIZE = ? and DEV_CODE = ?", {agg.Size(), l.DevCode});
  if (q.next()) {
    for (int n = 1; n <= 4; ++n) {
      TConnectionLayout &c = l.Conn[n];
      c.X = q.value(QString("X%1").arg(n)).toInt();
      c.Y = q.value(QString("Y%1").arg(n)).toInt();
      c.Width = q.value(QString("WIDTH%1").arg(n)).toInt();
      c.Height = q.value(QString("HEIGHT%1").arg(n)).toInt();
      c.Depth = q.value(QString("DEPTH%1").arg(n)).toInt();
      if (c.Width > 0 && c.Height == 0) { // round: the width is the diameter
        c.Round = true;
        c.Height = c.Width;
      }
    }
    l.Estimated = q.value("ESTIMATED").toInt() != 0;
  }
  Exec(q, "select L, H, D, X, Z from roofbox where agg_size = ? and dev_code = ?", {agg.Size(), l.DevCode});
  if (q.next())
    l.RoofBox = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                 q.value(3).toInt(), q.value(4).toInt(), QRectF()};
}

void WidenMargins(const TAggregate &agg, TAggregateLayout &l) {
  l.X0 = l.Metrics.X0;
  l.Y0 = l.Metrics.Y0;
  const bool sideLeft = agg.InspSide() == sLeft;
  const bool type3 = agg.IsCompactUnit();
  const bool leftDamper =
      sideLeft ? Damper(agg, aseSupply) || Damper(agg, aseExtract) : Damper(agg, aseOutdoor) || Damper(agg, aseExhaust);
  if (type3 && agg.IsSideConnected() && leftDamper) {
    l.X0 += WidestDamper(agg) + 30;
    // The damper stands beyond the stub and the arrow: keep a measure offset clear of the
    // canvas edge.
    int stub = 0;
    for (int n = 1; n <= 4; ++n) stub = std::max(stub, l.Conn[n].Depth);
    l.X0 = std::max(l.X0, int(std::ceil(stub + 2.8 * l.Metrics.S + WidestDamper(agg) + l.Metrics.M)));
  } else {
    // The dampers at the left corners: outdoor and exhaust air with side right, supply and
    // extract air with side left; the upper one is where the supply leaves at the top.
    const bool supplyTop = agg.SAPlacement() == sTop;
    const TAirStreamExt upper = sideLeft ? (supplyTop ? aseSupply : aseExtract) : (supplyTop ? aseOutdoor : aseExhaust);
    const TAirStreamExt lower = sideLeft ? (supplyTop ? aseExtract : aseSupply) : (supplyTop ? aseExhaust : aseOutdoor);
    TAggregatePart *corner = Damper(agg, upper) ? Damper(agg, upper) : Damper(agg, lower);
    if (corner) l.X0 += corner->Width;
  }
  if (type3 && agg.IsTopConnected()) l.Y0 += WidestDamper(agg) + 30;
}

void LayoutSections(const TAggregate &agg, TAggregateLayout &l) {
  const bool sideLeft = agg.InspSide() == sLeft;
  const bool type3 = agg.IsCompactUnit();
  const int allowance = l.Metrics.DuctAllowance;
  // The stand-alone single-height sections at the left end push the double-height ones right.
  int totals[2] = {0, 0};
  const TAirStreamExt leftEnd[2] = {sideLeft ? aseSupply : aseOutdoor, sideLeft ? aseExtract : aseExhaust};
  for (const auto &part : agg.Parts()) {
    if (part->PART_IS_INKL || part->Is2H != 0) continue;
    for (int i = 0; i < 2; ++i)
      if (part->GetAirStreamExt() == leftEnd[i]) totals[i] += part->Width + (part->IsChanPart ? allowance : 0);
  }
  int x2h = l.X0 + std::max(totals[0], totals[1]);
  // Single-height sections (other series only) stand one after another from the left end.
  int x1h = l.X0;
  const auto &parts = agg.Parts();
  for (size_t i = 0; i < parts.size(); ++i) {
    TAggregatePart &part = *parts[i];
    TSectionLayout s;
    s.Part = &part;
    // Numbered by list position, as the list is renumbered after every change; included
    // dampers keep their number (they are weighed and priced on their own).
    if (!part.PART_IS_INKL || part.Agg_Part_Id == idDuctDamper || part.Agg_Part_Id == idDuctDamper2) s.Number = int(i);
    if (!part.PART_IS_INKL) {
      if (part.Is2H != 0) {
        s.Rect = QRect(x2h, l.Y0, part.Width, part.Height);
        x2h += part.Width;
      } else {
        s.Rect = QRect(x1h, l.Y0, part.Width, part.Height);
        x1h += part.Width + (part.IsChanPart ? allowance : 0);
      }
      if (part.HasCasing == 1) {
        if (part.IsChanPart) // a stand-alone duct part stands above the damper margin
          s.Rect.moveTop(l.Metrics.Y0);
        s.CasingRect = s.Rect.adjusted(Wall, Wall, -Wall, -Wall);
      }
      if (!part.Symbol.isEmpty()) {
        s.SymbolFile = SymbolPath(part.Symbol, type3 && part.Agg_Part_Id == idUnitBody, l.DevCode, agg.Size());
        s.SymbolFound = QFileInfo::exists(s.SymbolFile);
        s.HFlip = part.Flip_Image_Hori && (type3 ? !sideLeft : sideLeft);
        s.VFlip = type3 && agg.IsSideConnected() && agg.SAPlacement() == sTop;
      }
    }
    l.Sections.push_back(std::move(s));
  }
  TAggregatePart *body = agg.GetUnitBody();
  for (size_t i = 0; i < l.Sections.size() && l.Body < 0; ++i)
    if (body ? l.Sections[i].Part == body : !l.Sections[i].Part->PART_IS_INKL && l.Sections[i].Part->Is2H != 0)
      l.Body = int(i);
}

void LayoutConnections(const TAggregate &agg, TAggregateLayout &l) {
  const QRectF body = l.BodyRect();
  const TAggregatePart &bodyPart = *l.BodySection()->Part;
  const bool sideLeft = agg.InspSide() == sLeft;
  const bool side = l.DevCode == "S";
  const int S = l.Metrics.S;
  for (int n = 1; n <= 4; ++n) {
    TConnectionLayout &c = l.Conn[n];
    c.Air = ConnectionAir[n];
    c.Damper = Damper(agg, c.Air);
    if (!side) {
      const double left = sideLeft ? body.left() + c.X : body.right() - c.X - c.Width;
      c.Placement = sTop;
      c.Stub = QRectF(left, body.top() - c.Depth, c.Width, c.Depth);
      c.Z = bodyPart.Depth - c.Y - c.Height;
      c.ModelDepth = c.Height;
      if (c.Damper) // seen from above, standing across the duct
        c.DamperRect = QRectF(c.Stub.center().x() - c.Damper->Height / 2.0, c.Stub.top() - 1.8 * S - c.Damper->Width,
                              c.Damper->Height, c.Damper->Width);
    } else {
      // Outdoor and exhaust air leave at the right end with side left, supply and extract
      // air with side right.
      const bool rightEnd = sideLeft == (n == 3 || n == 4);
      const double top = agg.SAPlacement() == sTop ? body.bottom() - c.Y - c.Height : body.top() + c.Y;
      c.Placement = rightEnd ? sRight : sLeft;
      c.Stub = QRectF(rightEnd ? body.right() : body.left() - c.Depth, top, c.Depth, c.Height);
      c.Z = bodyPart.Depth - c.X - c.Width;
      c.ModelDepth = c.Width;
      if (c.Damper) {
        const double x = rightEnd ? c.Stub.right() + 2.8 * S : c.Stub.left() - 2.8 * S - c.Damper->Width;
        c.DamperRect = QRectF(x, c.Stub.center().y() - c.Damper->Height / 2.0, c.Damper->Width, c.Damper->Height);
      }
    }
  }
}

// The body symbol leaves the heater and, on top-connected units, the shafts to the drawing,
// so that they follow the chosen heater and the connections of each size.
void LayoutHeaterAndShafts(const TAggregate &agg, TAggregateLayout &l) {
  const TSectionLayout &body = *l.BodySection();
  const QRectF inner(body.SymbolRect());
  const bool top = l.DevCode != "S";
  TAggregatePart *heater = agg.FindPart(ptHeater);
  if (heater && agg.HeaterType() > 1 && agg.IsCompactUnit()) {
    l.Heater = heater->IsPartType(ptWaterHeater) ? THeaterKind::Water : THeaterKind::Electric;
    l.HeaterPart = heater;
    const QString symbol = heater->Symbol.isEmpty() ? QString("varmare.wmf") : heater->Symbol;
    l.HeaterSymbol =
        SymbolPath(l.Heater == THeaterKind::Electric ? QFileInfo(symbol).completeBaseName() + "_el.svg" : symbol, false,
                   l.DevCode, agg.Size());
    l.HeaterHFlip = body.HFlip;
    l.HeaterVFlip = body.VFlip;
    l.HeaterRect = Place(inner, HeaterPlace(top, l.Small), body.HFlip, body.VFlip);
  }
  if (!top) return;
  // The supply and outdoor air run in the lower deck and reach their stubs through shafts.
  const double deck = inner.center().y();
  std::vector<std::pair<double, double>> openings;
  for (const int n : {1, 4}) {
    const QRectF &stub = l.Conn[n].Stub;
    if (l.Conn[n].Width <= 0) continue;
    const double left = std::max(inner.left(), stub.left());
    const double right = std::min(inner.right(), stub.left() + l.Conn[n].Width);
    if (right <= left) continue;
    l.Shafts.emplace_back(left, inner.top(), right - left, deck - inner.top());
    openings.emplace_back(left, right);
  }
  const QRectF wheel = Place(inner, WheelPlace(l.Small), false, false);
  for (auto [from, to] : {std::pair{inner.left(), wheel.left()}, std::pair{wheel.right(), inner.right()}}) {
    std::vector<std::pair<double, double>> cuts;
    for (const auto &o : openings)
      if (o.second > from && o.first < to) cuts.push_back(o);
    std::sort(cuts.begin(), cuts.end());
    double x = from;
    for (const auto &cut : cuts) {
      if (cut.first > x) l.DeckDivider.push_back({QPointF(x, deck), QPointF(cut.first, deck)});
      x = std::max(x, cut.second);
    }
    if (to > x) l.DeckDivider.push_back({QPointF(x, deck), QPointF(to, deck)});
  }
}

} // namespace

TDrawingMetrics TDrawingMetrics::ForDepth(int depth) {
  TDrawingMetrics m;
  m.u = depth / 25 + 25;
  m.M = 3 * m.u;
  m.S = 2 * m.u;
  m.G = 15 * m.u;
  m.DuctAllowance = TAggregate::DuctAllowance(depth);
  m.T = int(std::lround(1.5 * m.u));
  m.X0 = m.Y0 = 2 * m.M;
  return m;
}

QString SymbolPath(const QString &symbol, bool compactUnitBody, const QString &devCode, const QString &size) {
  // The name part only, also of a path written with backslashes.
  const QFileInfo name(symbol.mid(std::max(symbol.lastIndexOf('/'), symbol.lastIndexOf('\\')) + 1));
  QString base = name.completeBaseName();
  if (compactUnitBody) {
    base += "_" + devCode.toLower() + "_vb";
    if (IsSmallSize(size)) base += "_110_200";
  }
  // The catalogue names the pictures of old with .wmf; ours are SVG.
  QString suffix = name.suffix();
  if (suffix.isEmpty() || suffix.compare("wmf", Qt::CaseInsensitive) == 0 ||
      suffix.compare("emf", Qt::CaseInsensitive) == 0)
    suffix = "svg";
  return Paths::ResourcesFolder() + "/Graphics/" + base + "." + suffix;
}

const TSectionLayout *TAggregateLayout::Find(const TAggregatePart *part) const {
  for (const TSectionLayout &s : Sections)
    if (s.Part == part) return &s;
  return nullptr;
}

TAggregateLayout LayoutAggregate(const TAggregate &agg) {
  TAggregateLayout l;
  if (agg.Size().isEmpty()) return l;
  l.Valid = true;
  l.Series2 = agg.IsCompactSeries();
  l.Metrics = TDrawingMetrics::ForDepth(agg.GetDepth());
  l.Small = agg.IsSmallSize();
  l.DevCode = agg.GetDevCode();
  l.BaseHeight = l.Series2 ? (l.Small ? 41 : 100) : 0;
  l.Length = agg.GetWidth(true, false);
  l.Height = agg.GetHeight();
  l.Depth = agg.GetDepth();
  LoadConnections(agg, l);
  WidenMargins(agg, l);
  LayoutSections(agg, l);

  const int M = l.Metrics.M;
  const int secondView = l.Series2 && agg.IsTopConnected() ? l.Length : l.Depth;
  // The end view's base-frame leader stands 3 M out: one M more keeps its value inside.
  const int rightMargin = l.Series2 && !agg.IsTopConnected() ? 4 * M : 3 * M;
  l.CanvasWidth = l.Length + l.X0 + l.Metrics.G + secondView + rightMargin;
  l.CanvasHeight = l.Height + l.Y0 + l.BaseHeight + 3 * M;
  if (l.Small) {
    l.CanvasWidth += M;
    l.CanvasHeight += M;
  }
  // The title line below everything else.
  l.TitleY = l.CanvasHeight + 1.5 * l.Metrics.u;
  l.CanvasHeight += 3 * l.Metrics.u;

  if (!l.Series2 || l.Body < 0) return l;
  LayoutConnections(agg, l);
  const QRectF body = l.BodyRect();
  if (l.BaseHeight > 0) {
    l.Legs = {body.left() + LegInset, body.right() - LegInset - LegLength};
    if (agg.Size() == "550") l.Legs.push_back(body.center().x() - LegLength / 2.0);
  }
  if (agg.IsCompactUnit() && agg.IsSideConnected() && l.RoofBox.L > 0) {
    const TRoofBoxLayout &b = l.RoofBox;
    const double left = agg.InspSide() == sLeft ? body.left() + b.X : body.right() - b.X - b.L;
    l.RoofBox.Rect = QRectF(left, body.top() - 1 - b.H, b.L, b.H);
  }
  if (agg.IsCompactUnit()) LayoutHeaterAndShafts(agg, l);
  return l;
}

std::vector<long> RoundChain(const std::vector<double> &lengths) {
  std::vector<long> rounded(lengths.size());
  if (lengths.empty()) return rounded;
  const double total = std::accumulate(lengths.begin(), lengths.end(), 0.0);
  long spare = std::lround(total);
  std::vector<size_t> order(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) {
    rounded[i] = long(std::floor(lengths[i]));
    spare -= rounded[i];
    order[i] = i;
  }
  // The largest remainders first; on equal remainders the earlier measure.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return lengths[a] - std::floor(lengths[a]) > lengths[b] - std::floor(lengths[b]);
  });
  for (size_t k = 0; k < order.size() && spare > 0; ++k, --spare) ++rounded[order[k]];
  return rounded;
}
