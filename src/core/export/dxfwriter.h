#pragma once
// ASCII DXF of the aggregate's 3D model, for CAD programs: box and cylinder surfaces as
// 3DFACE, each symbol picture converted into flat LINE, POLYLINE/VERTEX/SEQEND, MTEXT and
// ELLIPSE entities on the front of its part, and the marker lines of the air connections.
// Checked by reading the files back with ezdxf 0.18 (strict reader and audit).
//
// Axes: model x (along the unit) is written with the codes 10-13, model y (height, pointing
// down) with 30-33 (DXF Z) and model z (depth) with 20-23 (DXF Y), so the unit stands upright;
// a false PosX/PosY/PosZ negates that model axis. Each point is written in DXF's order
// (10, 20, 30), which strict readers require.
//
// Numbers: "%g" (15 significant digits) for faces, "%4.4g" (4 significant digits, at least 4
// characters wide, "1.235E4" beyond four integer digits) for everything else; the decimal
// separator is always "." whatever the interface language. Lines end in CR LF; text is
// Windows-1252, other characters as \U+XXXX.
//
// Circles and ellipses of a symbol become ELLIPSE entities (a circle with ratio 1) in the
// symbol's plane; MTEXT and ELLIPSE carry the subclass markers readers need.
#include "export/svgprimitives.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// The 3D model as the export needs it: points in model millimetres (x along the unit, y down,
// z in depth from the front).
struct TDxfPoint {
  double x = 0, y = 0, z = 0;
};

// Decides the layer, colour and whether the symbol is placed.
enum class TDxfPartKind { Other, Function, Casing, Connection, Special };

struct TDxfFace {
  std::vector<int> VertexIndices; // into the part's vertices, in drawing order
  int Tag = 0;                    // -1: left out (cylinder end caps)
};

struct TDxfLine {
  TDxfPoint From, To;
};

struct TDxfPart {
  TDxfPartKind Kind = TDxfPartKind::Other;
  std::vector<TDxfPoint> Vertices;
  std::vector<TDxfFace> Faces;
  TDxfPoint Position, Size;    // the part's box; the symbol covers its front
  QString Symbol;              // SVG file of a function or special part; empty for none
  bool HFlip = false;          // function parts: symbol mirrored left-right
  bool VFlip = false;          // function parts: symbol mirrored top-bottom
  std::vector<TDxfLine> Lines; // connection parts: the marker lines
};

struct TDxfModel {
  std::vector<TDxfPart> Parts; // in model order
};

// "%W.Pg" as the export writes numbers: P significant digits, trailing zeros dropped, fixed
// notation unless the value has more than P integer digits or is below 0.00001 in magnitude,
// then "<mantissa>E<exponent>"; right-aligned in W characters.
QString FormatGeneral(double value, int width, int precision);

// Which model axes keep their direction in the file (false: mirrored).
struct TDxfAxes {
  bool PosX = true, PosY = true, PosZ = true;
};

class TDXFExporter {
public:
  // The exporter borrows the model, which must outlive it.
  explicit TDXFExporter(const TDxfModel &model);
  explicit TDXFExporter(TDxfModel &&) = delete;

  // The time in the file's comment; the current time unless set.
  void SetTimeStamp(const QDateTime &when) { FTimeStamp = when; }

  // Builds the whole file first, then saves it, so a failure leaves no file. Throws EError
  // when a symbol cannot be read or the file cannot be written.
  void MakeFile(const QString &aPath, TDxfAxes axes);
  // The same file written to a stream.
  void Write(QIODevice &out, TDxfAxes axes);

private:
  QStringList Build(TDxfAxes axes);
  const TSvgPicture &Symbol(const QString &fileName);
  // The symbol on a part's front: X and Y its centre and Z its front, already signed; the
  // part's width and height unsigned.
  void PlaceSymbol(QStringList &lines, const TSvgPicture &picture, double X, double Y, double Z, double SizeX,
                   double SizeY, bool VFlip, bool HFlip, double frontNormal);

  const TDxfModel &FAggModel;
  QDateTime FTimeStamp;
  std::map<QString, TSvgPicture> FSymbols; // read once per export
};
