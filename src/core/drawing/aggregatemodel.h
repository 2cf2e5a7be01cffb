#pragma once
// The aggregate's 3D model: simple solids (boxes and 12-segment cylinders) for the casing
// sections, the components inside them, the air connections, the supports and the
// electrical cabinet. The dimension drawing fills it while it draws, in the drawing's
// millimetres: x along the unit to the right, y downwards, z in depth from the front (0).
// The DXF export writes it; the 3D preview shows it.
#include "sys/systypes.h"

#include <QRect>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class TAggregatePart;

struct TVertex {
  std::array<double, 3> FVertex{};   // x, y, z
  std::array<double, 2> FUVCoords{}; // texture coordinates u, v

  TVertex() = default;
  TVertex(double X, double Y, double Z, double U = 0, double V = 0, double Scale = 1)
      : FVertex{X * Scale, Y * Scale, Z * Scale}, FUVCoords{U, V} {}
  double operator[](int i) const { return FVertex[i]; }
  double &operator[](int i) { return FVertex[i]; }
  const double *PVertexArray() const { return FVertex.data(); }
};

struct TFace {
  std::vector<int> FVertexIndices; // into the part's vertices, in drawing order
  int FTag = 0;                    // -1: left out of the DXF export (cylinder end caps)
};

class TModelPart {
public:
  TModelPart() = default;
  virtual ~TModelPart() = default;
  TModelPart(const TModelPart &) = delete;
  TModelPart &operator=(const TModelPart &) = delete;

  const TVertex &GetVertex(int i) const { return FVertices.at(i); }
  TVertex &GetVertex(int i) { return FVertices.at(i); }
  int VertexCount() const { return int(FVertices.size()); }
  const TFace &GetFace(int i) const { return FFaces.at(i); }
  int FaceCount() const { return int(FFaces.size()); }

  // Adds the offset to every vertex and to the position; the size stays.
  void Move(double X, double Y, double Z);
  // Per axis (0 x, 1 y, 2 z): the box when the part has one, else the vertices' extent.
  double GetPosition(int axis) const;
  double GetSize(int axis) const;
  void AddVertex(double X, double Y, double Z, double U = 0, double V = 0);
  void AddFace(const std::vector<int> &indices, bool reversed = false);

protected:
  std::optional<TVertex> FPosition;
  std::optional<TVertex> FSize;
  std::vector<TVertex> FVertices;
  std::vector<TFace> FFaces;
  friend class TConnectionPart;
};

// An axis-aligned box; Caped adds the two end faces.
class TCubicPart : public TModelPart {
public:
  TCubicPart(double X, double Y, double Z, double L, double H, double D, bool Caped);
};

class TCylinderPart : public TModelPart {
public:
  static constexpr int Segments = 12;
  TCylinderPart(double AtopX, double AtopY, double AtopZ, double AbottomX, double AbottomY, double AbottomZ,
                double ARadius, bool Caped);
  double FRadius;
};

// A component inside its section, showing its symbol on the front.
class TFunctionPart : public TCubicPart {
public:
  TFunctionPart(const TAggregatePart &AggPart, const QString &SymbolFile, bool FlipHori, bool FlipVert);
  TFunctionPart(double X, double Y, double Z, double L, double H, double D, const QString &SymbolFile, bool FlipHori,
                bool FlipVert);
  // The part's name, or the symbol file's base name when the part has none.
  QString DisplayName() const;

  QString FSymbol;
  bool FHFlip = false;
  bool FVFlip = false;
  QString FDisplayName;
};

class TCasingPart : public TCubicPart {
public:
  explicit TCasingPart(const TAggregatePart &AggPart);
  // The casing of a section laid out at Rect (front view), Depth deep.
  TCasingPart(const QRect &Rect, int Depth);
};

enum TConnectorGeometry { cgRect, cgCircle };

class TConnectionPart : public TCubicPart {
public:
  TConnectionPart(double X, double Y, double Z, double L, double H, double D, bool IsRectGeom, TSide PlacedOnSide,
                  TAirStreamExt Air);
  // The marker lines on the face the connection sits on: a cross on the supply side
  // (outdoor and supply air), one diagonal on the extract side, none when not placed.
  int LineCount() const;
  bool GetLine(int i, TVertex &from, TVertex &to) const;

  TConnectorGeometry FGeometry;
  TSide FPlacement;
  TAirStreamExt FAir;
};

// A box that may carry a symbol.
class TSpecPart : public TCubicPart {
public:
  TSpecPart(double X, double Y, double Z, double L, double H, double D, const QString &SymbolFile);
  QString FSymbol;
};

class TSupport : public TSpecPart {
public:
  TSupport(int X, int Y, int Z, int L, int H, int D) : TSpecPart(X, Y, Z, L, H, D, QString()) {}
};

class TElectricalCasing : public TSpecPart {
public:
  TElectricalCasing(int X, int Y, int Z, int L, int H, int D) : TSpecPart(X, Y, Z, L, H, D, QString()) {}
};

enum TSupportType { stFrame, stBalkFrontToBack, stBalkSideToSide };

class TAggregateModel {
public:
  // Removes every part.
  void BeginModel();
  TModelPart &AddPart(std::unique_ptr<TModelPart> ModelPart);
  void AddSupport(TSupportType SupportType, int XPos, int YPos, int ZPos, int Length, int Height, int Depth);
  void AddElectricalCasing(bool IsBox, int XPos, int YPos, int ZPos, int Length, int Height, int Depth);
  // Centres the casings' contents in depth and orders the parts by their right edge.
  void EndModel();

  // None when i is not below the count.
  TModelPart *GetParts(int i) const;
  int PartCount() const { return int(FParts.size()); }
  // Rounded extent of all parts; 0 for an empty model.
  int GetTotalWidth() const { return TotalExtent(0); }
  int GetTotalHeight() const { return TotalExtent(1); }
  int GetTotalDepth() const { return TotalExtent(2); }
  void CenterModel();
  void NormalizeModel();

private:
  int TotalExtent(int axis) const;
  double MinPosition(int axis) const;

  std::vector<std::unique_ptr<TModelPart>> FParts;
};

struct TAggregateLayout;
// Fills the model from the layout of the dimension drawing (drawing/aggregatelayout.h): the
// same solids whether or not a drawing was made.
void BuildAggregateModel(const TAggregateLayout &layout, TAggregateModel &model);
