/*
 * Turns a finished layout into solids: vertices, faces that index into them, and for box parts a
 * stored corner and size. BuildAggregateModel empties the model, adds casings, symbol boxes,
 * heater, legs, roof box and duct connections in the layout's coordinates, and ends with EndModel,
 * which centres the contents of the casings and sorts the parts. Extents come from the stored box
 * where there is one, so shifting a single vertex changes the shape but not the reported size. An
 * index into the model is settled only after EndModel, because the sort reorders the parts.
 */
#include "drawing/aggregatemodel.h"

#include "drawing/aggregatelayout.h"
#include "geometry/transform.h"
#include "model/aggregatepart.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

// ---- TModelPart ---------------------------------------------------------------------

void TModelPart::Move(double X, double Y, double Z) {
  // Vertices and stored corner must shift together: GetPosition reads only the corner of a box
  // part, so moving one without the other would part the solid from its reported place.
  for (TVertex &v : FVertices) {
    v[0] += X;
    v[1] += Y;
    v[2] += Z;
  }
  if (FPosition) {
    (*FPosition)[0] += X;
    (*FPosition)[1] += Y;
    (*FPosition)[2] += Z;
  }
}

double TModelPart::GetPosition(int axis) const {
  // A stored size marks a box part, and its nominal box then answers for the vertices. A beam with
  // its lower edges drawn in, or a connection with a cylinder's surfaces, still reports the box it
  // was built with.
  if (FSize) return FPosition ? (*FPosition)[axis] : 0;
  if (FVertices.empty()) return 0;
  double least = FVertices.front()[axis];
  for (const TVertex &v : FVertices) least = std::min(least, v[axis]);
  return least;
}

double TModelPart::GetSize(int axis) const {
  if (FSize) return (*FSize)[axis];
  if (FVertices.empty()) return 0;
  double most = FVertices.front()[axis];
  for (const TVertex &v : FVertices) most = std::max(most, v[axis]);
  // Without a box the extent is the largest coordinate less the least: vertices from -50 to 150
  // give 200.
  return most - GetPosition(axis);
}

void TModelPart::AddVertex(double X, double Y, double Z, double U, double V) { FVertices.emplace_back(X, Y, Z, U, V); }

// The order of the indices sets which way the face looks, and reversed turns it round. The indices
// are not tested against the vertices here.
void TModelPart::AddFace(const std::vector<int> &indices, bool reversed) {
  TFace face;
  face.FVertexIndices = indices;
  if (reversed) std::reverse(face.FVertexIndices.begin(), face.FVertexIndices.end());
  FFaces.push_back(std::move(face));
}

// ---- boxes and cylinders ------------------------------------------------------------

TCubicPart::TCubicPart(double X, double Y, double Z, double L, double H, double D, bool Caped) {
  // Vertices 0 to 3 are the front (0 and 1 the top edge, as y points down, 2 and 3 the lower
  // edge), and 4 to 7 the back, with 4 behind 3, 5 behind 2, 6 behind 1 and 7 behind 0. AddSupport
  // and AddElectricalCasing move edges by these numbers, so the order must stay.
  FPosition = TVertex(X, Y, Z);
  FSize = TVertex(L, H, D);
  // The texture's v is 1 along the top edge and 0 along the lower one, on the front and the back
  // alike.
  AddVertex(X, Y, Z, 0, 1);
  AddVertex(X + L, Y, Z, 1, 1);
  AddVertex(X + L, Y + H, Z, 1, 0);
  AddVertex(X, Y + H, Z, 0, 0);
  AddVertex(X, Y + H, Z + D, 0, 0);
  AddVertex(X + L, Y + H, Z + D, 1, 0);
  AddVertex(X + L, Y, Z + D, 1, 1);
  AddVertex(X, Y, Z + D, 0, 1);
  // The front first: the preview puts the symbol on face 0.
  AddFace({0, 3, 2, 1});
  // After the front come the back, the underside and the top.
  AddFace({7, 6, 5, 4});
  AddFace({2, 3, 4, 5});
  AddFace({0, 1, 6, 7});
  if (Caped) {
    // The faces at X and X + L; without them the box is a tube open along x.
    AddFace({0, 7, 4, 3});
    AddFace({1, 2, 5, 6});
  }
}

// Carries a radius vector round the axis and drops a pair of vertices at each step: even indices
// lie on the ring at the top point, odd ones on the ring at the bottom point. The faces below
// depend on this pairing.
TCylinderPart::TCylinderPart(double AtopX, double AtopY, double AtopZ, double AbottomX, double AbottomY,
                             double AbottomZ, double ARadius, bool Caped)
    : FRadius(ARadius) {
  const int N = Segments;
  const CPoint top(AtopX, AtopY, AtopZ), bottom(AbottomX, AbottomY, AbottomZ);
  CPoint axis(top);
  axis.Subtract(bottom);
  TTransform R;
  R.Compute_Axis_Rotation_Transform(axis, 2 * M_PI / N);

  // The radius vector starts across the axis and the top point's position vector. A top
  // point on the axis line (the origin, say) gives no such direction: any other across the
  // axis serves as well.
  CPoint s(axis);
  s.Cross(top);
  // The length of a cross product grows with both vectors, so the limit is scaled by their lengths
  // and in effect tests the angle between them. The floor of 1.0 keeps the limit above zero when
  // top is the origin, where a plain 0 < 0 would miss the case.
  if (s.Len() < 1e-9 * std::max(1.0, axis.Len() * top.Len())) {
    s = axis;
    s.Cross(std::abs(axis.x) < std::abs(axis.y) ? CPoint(1, 0, 0) : CPoint(0, 0, 1));
  }
  s.Norm();
  s.MultiplyF(ARadius);

  // One step more than there are segments: with N = 12 each step is 30 degrees and 13 pairs are
  // made, the last falling on the first again. The side faces can then join pair i to pair i + 1
  // without wrapping round.
  for (int k = 0; k <= N; ++k) {
    R.ApplyDirection(s);
    AddVertex(top.x + s.x, top.y + s.y, top.z + s.z);
    AddVertex(bottom.x + s.x, bottom.y + s.y, bottom.z + s.z);
  }
  if (Caped) {
    // A fan of triangles from vertex 0 over the even vertices. The last index is repeated so that
    // a triangle has four indices like the other faces: c = 1 gives 0, 2, 4, 4.
    for (int c = 1; c <= N - 1; ++c) {
      AddFace({0, 2 * c, 2 * c + 2, 2 * c + 2});
      FFaces.back().FTag = -1;
    }
    for (int d = 1; d <= N - 1; ++d) {
      // The same fan over the odd vertices, taken in the opposite direction so that this cap faces
      // away from the other one.
      AddFace({1, 2 * d + 3, 2 * d + 1, 2 * d + 1});
      FFaces.back().FTag = -1;
    }
  }
  // Each quad joins two neighbouring pairs: i = 0 uses vertices 0, 1, 3, 2, and i = 22 the last
  // two pairs.
  for (int i = 0; i <= 2 * N - 2; i += 2) AddFace({i, i + 1, i + 3, i + 2});
  AddFace({2 * N, 2 * N + 1, 1, 0});
}

// ---- parts of the unit --------------------------------------------------------------

namespace {
// The casing rectangle when it has width, else the drawing rectangle.
QRect FunctionRect(const TAggregatePart &part) { return part.CasingRect.width() != 0 ? part.CasingRect : part.Rect; }
} // namespace

// The component sits inside the casing walls (30 mm) front and back.
TFunctionPart::TFunctionPart(const TAggregatePart &AggPart, const QString &SymbolFile, bool FlipHori, bool FlipVert)
    : TCubicPart(FunctionRect(AggPart).left(), FunctionRect(AggPart).top(), 30, std::abs(FunctionRect(AggPart).width()),
                 std::abs(FunctionRect(AggPart).height()), AggPart.Depth - 60, true),
      FSymbol(SymbolFile), FHFlip(FlipHori), FVFlip(FlipVert), FDisplayName(AggPart.Agg_Part_Name) {}

// Leaves FDisplayName empty, so DisplayName falls back on the symbol file until the caller sets a
// name, as BuildAggregateModel does.
TFunctionPart::TFunctionPart(double X, double Y, double Z, double L, double H, double D, const QString &SymbolFile,
                             bool FlipHori, bool FlipVert)
    : TCubicPart(X, Y, Z, L, H, D, true), FSymbol(SymbolFile), FHFlip(FlipHori), FVFlip(FlipVert) {}

QString TFunctionPart::DisplayName() const {
  // completeBaseName cuts only the last suffix: "a.b.svg" shows as "a.b".
  return FDisplayName.isEmpty() ? QFileInfo(FSymbol).completeBaseName() : FDisplayName;
}

// Takes the outer rectangle and the full depth from z = 0, whereas the component inside it starts
// 30 mm in.
TCasingPart::TCasingPart(const TAggregatePart &AggPart)
    : TCubicPart(AggPart.Rect.left(), AggPart.Rect.top(), 0, std::abs(AggPart.Rect.width()),
                 std::abs(AggPart.Rect.height()), AggPart.Depth, true) {}

TConnectionPart::TConnectionPart(double X, double Y, double Z, double L, double H, double D, bool IsRectGeom,
                                 TSide PlacedOnSide, TAirStreamExt Air)
    : TCubicPart(X, Y, Z, L, H, D, true), FGeometry(IsRectGeom ? cgRect : cgCircle), FPlacement(PlacedOnSide),
      FAir(Air) {
  // The shorter of L and H gives the cylinder's axis and the other one its diameter. L = 200 and H
  // = 50 make a cylinder along y with radius 100, its centre 100 behind Z; with H equal to L it
  // lies along x. D has no part in the cylinder.
  if (IsRectGeom) return;
  // A round spigot keeps its box but takes the surfaces of a cylinder along its length.
  const TCylinderPart cylinder = H < L
                                     ? TCylinderPart(X + L / 2, Y, Z + L / 2, X + L / 2, Y + H, Z + L / 2, L / 2, true)
                                     : TCylinderPart(X, Y + H / 2, Z + H / 2, X + L, Y + H / 2, Z + H / 2, H / 2, true);
  // Only the surfaces are replaced; corner and size stay those of the box, and GetLine measures
  // from them. Reading another part's protected lists needs the friend declaration in TModelPart.
  FVertices = cylinder.FVertices;
  FFaces = cylinder.FFaces;
}

int TConnectionPart::LineCount() const {
  if (FPlacement == sNone) return 0;
  return FAir == aseOutdoor || FAir == aseSupply ? 2 : 1;
}

// from and to are written only when the result is true, so a caller can count i up from 0 until it
// gets false.
bool TConnectionPart::GetLine(int i, TVertex &from, TVertex &to) const {
  if (i < 0 || i >= LineCount()) return false;
  const double px = GetPosition(0), py = GetPosition(1), pz = GetPosition(2);
  const double sx = GetSize(0), sy = GetSize(1), sz = GetSize(2);
  const bool onEnd = FPlacement == sLeft || FPlacement == sRight;
  // A round opening has its lines shortened by a sixth of the diameter at both ends to stay inside
  // the circle. With diameter 300 they run from 50 to 250, so an end lies about 141 from the
  // centre, within the radius of 150.
  const double c = FGeometry == cgRect ? 0 : (onEnd ? sz : sx) / 6;
  // Line 0 and line 1 as (a1, b1) -> (a2, b2) in the plane of the face, 0.5 mm outside it.
  struct TSegment {
    double a1, b1, a2, b2;
  };
  if (onEnd) {
    const double x = FPlacement == sLeft ? px - 0.5 : px + sx + 0.5;
    const TSegment rising{py + c, pz + c, py + sy - c, pz + sz - c};
    const TSegment falling{py + sy - c, pz + c, py + c, pz + sz - c};
    const TSegment &s = (FPlacement == sLeft) == (i == 0) ? rising : falling;
    from = TVertex(x, s.a1, s.b1);
    to = TVertex(x, s.a2, s.b2);
  } else {
    // A placement that is neither an end nor sTop is handled as the underside.
    const double y = FPlacement == sTop ? py - 0.5 : py + sy + 0.5;
    const TSegment rising{px + c, pz + c, px + sx - c, pz + sz - c};
    const TSegment falling{px + sx - c, pz + c, px + c, pz + sz - c};
    const TSegment &s = (FPlacement == sTop) == (i == 0) ? rising : falling;
    from = TVertex(s.a1, y, s.b1);
    to = TVertex(s.a2, y, s.b2);
  }
  return true;
}

TSpecPart::TSpecPart(double X, double Y, double Z, double L, double H, double D, const QString &SymbolFile)
    : TCubicPart(X, Y, Z, L, H, D, true), FSymbol(SymbolFile) {}

// ---- the model ----------------------------------------------------------------------

void TAggregateModel::BeginModel() { FParts.clear(); }

// The model owns the part, which must not be null. The returned reference outlives later additions
// and the sort in EndModel, since only the pointers move; BeginModel ends it.
TModelPart &TAggregateModel::AddPart(std::unique_ptr<TModelPart> ModelPart) {
  FParts.push_back(std::move(ModelPart));
  return *FParts.back();
}

void TAggregateModel::AddSupport(TSupportType SupportType, int XPos, int YPos, int ZPos, int Length, int Height,
                                 int Depth) {
  constexpr int W = 140; // profile width
  switch (SupportType) {
  case stFrame:
    // Front and back beams run the full length and the side beams fit between them. With Depth
    // 1000 the front one covers z 0 to 140, the back one 860 to 1000, and the sides 140 to 860.
    AddPart(std::make_unique<TSupport>(XPos, YPos, ZPos, Length, Height, W));
    AddPart(std::make_unique<TSupport>(XPos, YPos, ZPos + Depth - W, Length, Height, W));
    AddPart(std::make_unique<TSupport>(XPos, YPos, ZPos + W, W, Height, Depth - 2 * W));
    AddPart(std::make_unique<TSupport>(XPos + Length - W, YPos, ZPos + W, W, Height, Depth - 2 * W));
    break;
  case stBalkFrontToBack: { // lower edges drawn in along x
    TModelPart &beam = AddPart(std::make_unique<TSupport>(XPos, YPos, ZPos, Length, Height, Depth));
    // Vertices 3 and 4 are the lower left edge, 2 and 5 the lower right one. A height of 100 moves
    // each by 50, while GetSize goes on giving the full length of the upper side.
    const double v = 0.5 * Height;
    beam.GetVertex(3)[0] += v;
    beam.GetVertex(4)[0] += v;
    beam.GetVertex(2)[0] -= v;
    beam.GetVertex(5)[0] -= v;
    break;
  }
  case stBalkSideToSide: { // lower edges drawn in along z
    TModelPart &beam = AddPart(std::make_unique<TSupport>(XPos, YPos, ZPos, Length, Height, Depth));
    // Here the lower front edge (2, 3) goes back and the lower rear edge (4, 5) comes forward: a
    // height of 100 moves each by 40.
    const double v = 0.4 * Height;
    beam.GetVertex(2)[2] += v;
    beam.GetVertex(3)[2] += v;
    beam.GetVertex(4)[2] -= v;
    beam.GetVertex(5)[2] -= v;
    break;
  }
  }
}

void TAggregateModel::AddElectricalCasing(bool IsBox, int XPos, int YPos, int ZPos, int Length, int Height, int Depth) {
  TModelPart &cabinet = AddPart(std::make_unique<TElectricalCasing>(XPos, YPos, ZPos, Length, Height, Depth));
  if (!IsBox) { // a sloping front: the lower front edge comes forward
    // Smaller z is nearer the viewer. The stored box is untouched, so the 30 mm do not count in
    // the model's depth.
    cabinet.GetVertex(2)[2] -= 30;
    cabinet.GetVertex(3)[2] -= 30;
  }
}

// Call it once all parts are added: the depth to centre in is taken from all casings together, and
// the sort has to see every part.
void TAggregateModel::EndModel() {
  double front = std::numeric_limits<double>::max(), back = std::numeric_limits<double>::lowest();
  bool anyCasing = false;
  for (const auto &part : FParts)
    if (dynamic_cast<const TCasingPart *>(part.get())) {
      anyCasing = true;
      front = std::min(front, part->GetPosition(2));
      back = std::max(back, part->GetPosition(2) + part->GetSize(2));
    }
  if (anyCasing) {
    const double depth = std::round(back - front);
    for (const auto &part : FParts) {
      const bool inCasing =
          dynamic_cast<const TCasingPart *>(part.get()) || dynamic_cast<const TFunctionPart *>(part.get());
      // Moves the part's middle to the middle of the casings' range. With casings from 0 to 1000,
      // a part 800 deep at z = 30 moves by 500 - 30 - 400 = 70 and then fills 100 to 900. Parts as
      // deep as the range stay where they are.
      if (inCasing && part->GetSize(2) < depth)
        part->Move(0, 0, depth / 2 + front - part->GetPosition(2) - part->GetSize(2) / 2);
    }
  }
  // Parts with the same right edge keep the order they were added in, so the result does not vary
  // between runs.
  std::stable_sort(FParts.begin(), FParts.end(), [](const auto &a, const auto &b) {
    return a->GetPosition(0) + a->GetSize(0) < b->GetPosition(0) + b->GetSize(0);
  });
}

TModelPart *TAggregateModel::GetParts(int i) const { return i >= 0 && i < PartCount() ? FParts[i].get() : nullptr; }

double TAggregateModel::MinPosition(int axis) const {
  double least = std::numeric_limits<double>::max();
  for (const auto &part : FParts) least = std::min(least, part->GetPosition(axis));
  return FParts.empty() ? 0 : least;
}

int TAggregateModel::TotalExtent(int axis) const {
  if (FParts.empty()) return 0;
  double most = std::numeric_limits<double>::lowest();
  for (const auto &part : FParts) most = std::max(most, part->GetPosition(axis) + part->GetSize(axis));
  // The distance is rounded once, not its two ends: from -0.4 to 1200.2 gives 1200.6, hence 1201.
  return int(std::lround(most - MinPosition(axis)));
}

void TAggregateModel::CenterModel() {
  // All three offsets are computed before the first part moves, because they depend on the
  // positions. A model from x = 100 to 700 gets dx = -100 - 300 = -400 and then spans -300 to 300.
  const double dx = -MinPosition(0) - GetTotalWidth() / 2.0;
  const double dy = -MinPosition(1) - GetTotalHeight() / 2.0;
  const double dz = -MinPosition(2) - GetTotalDepth() / 2.0;
  for (const auto &part : FParts) part->Move(dx, dy, dz);
}

// Brings the least corner of the whole model to the origin, keeping the distances between the
// parts.
void TAggregateModel::NormalizeModel() {
  const double dx = MinPosition(0), dy = MinPosition(1), dz = MinPosition(2);
  if (dx == 0 && dy == 0 && dz == 0) return;
  for (const auto &part : FParts) part->Move(-dx, -dy, -dz);
}

// ---- the unit's model from its layout -----------------------------------------------

TCasingPart::TCasingPart(const QRect &Rect, int Depth)
    : TCubicPart(Rect.left(), Rect.top(), 0, std::abs(Rect.width()), std::abs(Rect.height()), Depth, true) {}

// The layout holds plain pointers to the aggregate's parts and they are followed here, so those
// parts must still exist. An invalid layout leaves the model empty rather than with its former
// parts.
void BuildAggregateModel(const TAggregateLayout &layout, TAggregateModel &model) {
  model.BeginModel();
  if (!layout.Valid) return;
  for (const TSectionLayout &s : layout.Sections) {
    if (s.Part->PART_IS_INKL) continue;
    if (!s.CasingRect.isEmpty()) model.AddPart(std::make_unique<TCasingPart>(s.Rect, s.Part->Depth));
    if (s.SymbolFound) {
      const QRect r = s.SymbolRect();
      auto part = std::make_unique<TFunctionPart>(r.left(), r.top(), 30, std::abs(r.width()), std::abs(r.height()),
                                                  s.Part->Depth - 60, s.SymbolFile, s.HFlip, s.VFlip);
      part->FDisplayName = s.Part->Agg_Part_Name;
      model.AddPart(std::move(part));
    }
  }
  const TSectionLayout *body = layout.BodySection();
  if (body && !layout.HeaterRect.isEmpty() && QFileInfo::exists(layout.HeaterSymbol)) {
    // Just in front of the body's own symbol, so the two faces do not coincide.
    const QRectF &r = layout.HeaterRect;
    // For a body 1000 deep the heater fills z 29 to 971 and the body's symbol 30 to 970. Both have
    // the same middle, so the centring in EndModel keeps the 1 mm between the faces.
    auto part = std::make_unique<TFunctionPart>(r.left(), r.top(), 29, r.width(), r.height(), body->Part->Depth - 58,
                                                layout.HeaterSymbol, layout.HeaterHFlip, layout.HeaterVFlip);
    // Relies on the layout setting HeaterPart whenever HeaterRect is not empty.
    part->FDisplayName = layout.HeaterPart->Agg_Part_Name;
    model.AddPart(std::move(part));
  }
  if (layout.Series2 && body) {
    const double bottom = layout.BodyRect().bottom();
    for (const double x : layout.Legs)
      model.AddSupport(stBalkFrontToBack, int(x), int(bottom), 0, 110, layout.BaseHeight, layout.Depth);
    const TRoofBoxLayout &b = layout.RoofBox;
    if (!b.Rect.isEmpty()) model.AddElectricalCasing(true, int(b.Rect.left()), int(b.Rect.top()), b.Z, b.L, b.H, b.D);
    for (int n = 1; n <= 4; ++n) {
      const TConnectionLayout &c = layout.Conn[n];
      // A top stub has its opening's width along x and rises by Depth in y; one at an end reaches
      // out by Depth in x and keeps its height. A side opening 400 high with depth 50 becomes 50
      // by 400.
      const double length = c.Placement == sTop ? c.Width : c.Depth;
      const double height = c.Placement == sTop ? c.Depth : c.Height;
      model.AddPart(std::make_unique<TConnectionPart>(c.Stub.left(), c.Stub.top(), c.Z, length, height, c.ModelDepth,
                                                      !c.Round, c.Placement, c.Air));
    }
  }
  model.EndModel();
}
