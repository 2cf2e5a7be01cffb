/*
 * Copies the 3D model into the plain structure the DXF writer takes and has it written. DxfModelOf
 * takes the geometry from every part first and then adds what the part's kind calls for.
 */
#include "export/aggregatedxf.h"

namespace {
TDxfPoint Point(const TVertex &v) { return {v[0], v[1], v[2]}; }
} // namespace

TDxfModel DxfModelOf(const TAggregateModel &model) {
  TDxfModel dxf;
  for (int i = 0; i < model.PartCount(); ++i) {
    const TModelPart &part = *model.GetParts(i);
    TDxfPart out;
    for (int v = 0; v < part.VertexCount(); ++v) out.Vertices.push_back(Point(part.GetVertex(v)));
    for (int f = 0; f < part.FaceCount(); ++f)
      out.Faces.push_back({part.GetFace(f).FVertexIndices, part.GetFace(f).FTag});
    out.Position = {part.GetPosition(0), part.GetPosition(1), part.GetPosition(2)};
    out.Size = {part.GetSize(0), part.GetSize(1), part.GetSize(2)};

    // The first cast that matches decides the kind. A part that matches none keeps the default
    // Kind of TDxfPart but still goes out with its geometry.
    if (const auto *function = dynamic_cast<const TFunctionPart *>(&part)) {
      out.Kind = TDxfPartKind::Function;
      out.Symbol = function->FSymbol;
      out.HFlip = function->FHFlip;
      out.VFlip = function->FVFlip;
    } else if (dynamic_cast<const TCasingPart *>(&part)) {
      out.Kind = TDxfPartKind::Casing;
    } else if (const auto *connection = dynamic_cast<const TConnectionPart *>(&part)) {
      out.Kind = TDxfPartKind::Connection;
      for (int l = 0; l < connection->LineCount(); ++l) {
        TVertex from, to;
        if (connection->GetLine(l, from, to)) out.Lines.push_back({Point(from), Point(to)});
      }
    } else if (const auto *special = dynamic_cast<const TSpecPart *>(&part)) {
      out.Kind = TDxfPartKind::Special;
      out.Symbol = special->FSymbol;
    }
    dxf.Parts.push_back(std::move(out));
  }
  return dxf;
}

void ExportAggregateDxf(TAggregateModel &model, const QString &path) {
  // Changes the caller's model, and has to come before DxfModelOf, which copies the coordinates:
  // centring later would not reach the file.
  model.CenterModel();
  const TDxfModel dxf = DxfModelOf(model);
  TDXFExporter(dxf).MakeFile(path, {.PosX = true, .PosY = false, .PosZ = true});
}
