// The dimension drawing and the 3D model it fills: metrics and scales, the solids of the
// model, and generated units of every kind drawn, written as SVG and DXF and read back by
// independent readers (rsvg-convert, ezdxf).
#include "data/datamodule.h"
#include "drawing/aggregatedrawing.h"
#include "editor/aggregateeditor.h"
#include "export/aggregatedxf.h"
#include "export/svgdrawing.h"
#include "project/projects.h"
#include "sys/debuglog.h"
#include "testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads a DXF file with ezdxf, audits it, and reports the entity counts and the extent of
// every coordinate written.
QJsonObject ReadDxf(const QString &path) {
  static const char *script = R"(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
msp = doc.modelspace()
counts = {}
points = []
for e in msp:
    counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
    t = e.dxftype()
    if t == "3DFACE":
        points += [e.dxf.get(k) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
    elif t == "LINE":
        points += [e.dxf.start, e.dxf.end]
    elif t == "POLYLINE":
        points += list(e.points())
    elif t in ("MTEXT", "ELLIPSE"):
        points.append(e.dxf.insert if t == "MTEXT" else e.dxf.center)
lo = [min(p[i] for p in points) for i in range(3)] if points else [0, 0, 0]
hi = [max(p[i] for p in points) for i in range(3)] if points else [0, 0, 0]
print(json.dumps({"errors": len(auditor.errors), "counts": counts, "min": lo, "max": hi}))
)";
  QProcess python;
  python.start("/usr/bin/python3", {"-c", script, path});
  EXPECT_TRUE(python.waitForFinished(120000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Renders an SVG file with librsvg; returns the PNG's size.
QSize RenderWithRsvg(const QString &svg, const QString &png) {
  QProcess rsvg;
  rsvg.start("rsvg-convert", {"--dpi-x", "96", "--dpi-y", "96", "-o", png, svg});
  EXPECT_TRUE(rsvg.waitForFinished(60000));
  EXPECT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();
  // The PNG header: width and height, big-endian, after the signature and "IHDR".
  QFile file(png);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray head = file.read(24);
  auto be32 = [&](int at) {
    return (uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) | (uchar(head[at + 2]) << 8) | uchar(head[at + 3]);
  };
  return head.size() == 24 && head.mid(12, 4) == "IHDR" ? QSize(be32(16), be32(20)) : QSize();
}

int Count(const QJsonObject &dxf, const char *kind) { return dxf["counts"].toObject()[kind].toInt(); }

int CountParts(const TAggregateModel &model, auto isKind) {
  int n = 0;
  for (int i = 0; i < model.PartCount(); ++i)
    n += isKind(model.GetParts(i)) ? 1 : 0;
  return n;
}

} // namespace

TEST(Drawing, MetricsFollowTheDepth) {
  struct Case {
    int depth, u, M, S, G, duct, T, X0;
  };
  const Case cases[] = {
      {1000, 65, 195, 130, 975, 97, 98, 390}, // T = 1.5 u = 97.5, rounded half away from zero
      {620, 49, 147, 98, 735, 73, 74, 294},
      {1700, 93, 279, 186, 1395, 139, 140, 558},
      {0, 25, 75, 50, 375, 37, 38, 150},
  };
  for (const Case &c : cases) {
    const TDrawingMetrics m = TDrawingMetrics::ForDepth(c.depth);
    EXPECT_EQ(m.u, c.u) << c.depth;
    EXPECT_EQ(m.M, c.M) << c.depth;
    EXPECT_EQ(m.S, c.S) << c.depth;
    EXPECT_EQ(m.G, c.G) << c.depth;
    EXPECT_EQ(m.DuctAllowance, c.duct) << c.depth;
    EXPECT_EQ(m.T, c.T) << c.depth;
    EXPECT_EQ(m.X0, c.X0) << c.depth;
    EXPECT_EQ(m.Y0, c.X0) << c.depth;
  }
}

TEST(Drawing, ScaleAndPictureSize) {
  EXPECT_EQ(PictureSizeHmm(4000, 1500, 0.05), QSize(20000, 7500));
  EXPECT_DOUBLE_EQ(AutoDrawingScale(800, 4000, 96), 800.0 / 4000 / (96 / 25.4));
  // At that scale the canvas is 800 pixels wide on the screen.
  EXPECT_NEAR(4000 * AutoDrawingScale(800, 4000, 96) / 25.4 * 96, 800, 1e-9);
}

TEST(Drawing, SymbolFileNames) {
  struct Case {
    const char *symbol;
    bool body;
    const char *dev, *size, *expected;
  };
  const Case cases[] = {
      {"body.wmf", true, "S", "550", "body_s_vb.svg"},
      {"body.wmf", true, "S", "110", "body_s_vb_110_200.svg"},
      {"body.wmf", true, "T", "200", "body_t_vb_110_200.svg"},
      {"body.wmf", true, "T", "1400", "body_t_vb.svg"},
      {"flakt.wmf", false, "T", "110", "flakt.svg"},
      {"C:\\Old\\spjall_top.WMF", false, "S", "700", "spjall_top.svg"},
  };
  for (const Case &c : cases) {
    const QString path = SymbolPath(c.symbol, c.body, c.dev, c.size);
    EXPECT_TRUE(path.endsWith("/Resources/Graphics/" + QString(c.expected))) << path.toStdString();
  }
  // Every name the drawing can ask for is delivered.
  for (const char *dev : {"T", "S"})
    for (const char *size : {"110", "200", "350", "550", "700", "1000", "1400"})
      EXPECT_TRUE(QFile::exists(SymbolPath("body.wmf", true, dev, size))) << dev << size;
}

// ---- the 3D model -------------------------------------------------------------------

TEST(AggregateModel, CylinderOfTwelveSegments) {
  const TCylinderPart capped(0, 0, 0, 0, 100, 0, 50, true);
  EXPECT_EQ(capped.VertexCount(), 26);
  int caps = 0, sides = 0;
  for (int i = 0; i < capped.FaceCount(); ++i)
    (capped.GetFace(i).FTag == -1 ? caps : sides)++;
  EXPECT_EQ(caps, 22);
  EXPECT_EQ(sides, 13);
  // The last pair of vertices coincides with the first: the closing face has no area.
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(capped.GetVertex(24)[axis], capped.GetVertex(0)[axis], 1e-9);
    EXPECT_NEAR(capped.GetVertex(25)[axis], capped.GetVertex(1)[axis], 1e-9);
  }
  for (int i = 0; i < 26; ++i) // every vertex lies on the radius round the axis
    EXPECT_NEAR(std::hypot(capped.GetVertex(i)[0], capped.GetVertex(i)[2]), 50, 1e-9);
  EXPECT_EQ(TCylinderPart(0, 0, 0, 0, 100, 0, 50, false).FaceCount(), 13);
}

TEST(AggregateModel, RoundConnectionsTakeTheirAxisFromTheirBox) {
  struct Case {
    double L, H;
    double radius;
    int axis; // along which the cylinder runs
  };
  const Case cases[] = {{400, 100, 200, 1}, {300, 500, 250, 0}};
  for (const Case &c : cases) {
    const TConnectionPart round(1000, 200, 300, c.L, c.H, c.L > c.H ? c.L : c.H, false, sTop, aseSupply);
    EXPECT_EQ(round.FGeometry, cgCircle);
    EXPECT_EQ(round.VertexCount(), 26);
    EXPECT_EQ(round.GetPosition(0), 1000); // the box is kept
    EXPECT_EQ(round.GetSize(1), c.H);
    // Every vertex lies on the radius round the axis, at one of the axis' two ends.
    const double centre[3] = {1000 + c.L / 2, 200 + c.H / 2, 300 + c.radius};
    for (int i = 0; i < round.VertexCount(); ++i) {
      const TVertex &v = round.GetVertex(i);
      const int a1 = c.axis == 1 ? 0 : 1;
      EXPECT_NEAR(std::hypot(v[a1] - centre[a1], v[2] - centre[2]), c.radius, 1e-6);
      const double end = c.axis == 1 ? (i % 2 ? 200 + c.H : 200) : (i % 2 ? 1000 + c.L : 1000);
      EXPECT_NEAR(v[c.axis], end, 1e-6);
    }
  }
}

TEST(AggregateModel, ConnectionMarkerLines) {
  struct Case {
    TSide side;
    TAirStreamExt air;
    int lines;
  };
  const Case cases[] = {{sTop, aseSupply, 2}, {sTop, aseOutdoor, 2}, {sLeft, aseExtract, 1},
                        {sRight, aseExhaust, 1}, {sNone, aseSupply, 0}};
  for (const Case &c : cases) {
    const TConnectionPart part(100, 200, 300, 400, 50, 600, true, c.side, c.air);
    EXPECT_EQ(part.LineCount(), c.lines) << c.side << c.air;
  }
  // On top: 0.5 above the face, corner to corner across it.
  const TConnectionPart top(100, 200, 300, 400, 50, 600, true, sTop, aseSupply);
  TVertex from, to;
  ASSERT_TRUE(top.GetLine(0, from, to));
  EXPECT_EQ(from.FVertex, (std::array<double, 3>{100, 199.5, 300}));
  EXPECT_EQ(to.FVertex, (std::array<double, 3>{500, 199.5, 900}));
  ASSERT_TRUE(top.GetLine(1, from, to));
  EXPECT_EQ(from.FVertex, (std::array<double, 3>{500, 199.5, 300}));
  EXPECT_FALSE(top.GetLine(2, from, to));
  // A round one on the right end: inset by a sixth of its depth, 0.5 beyond its end.
  const TConnectionPart side(100, 200, 300, 40, 600, 600, false, sRight, aseExtract);
  ASSERT_TRUE(side.GetLine(0, from, to));
  EXPECT_EQ(from.FVertex, (std::array<double, 3>{140.5, 700, 400}));
  EXPECT_EQ(to.FVertex, (std::array<double, 3>{140.5, 300, 800}));
}

TEST(AggregateModel, EndModelCentresInDepthAndCenterModel) {
  TAggregateModel model;
  model.AddPart(std::make_unique<TCubicPart>(2000, 0, 0, 1000, 100, 100, true));
  model.AddPart(std::make_unique<TFunctionPart>(0, 0, 0, 1000, 500, 500, "x.svg", false, false));
  TAggregatePart body;
  body.Rect = QRect(0, 0, 3000, 1000);
  body.Depth = 1000;
  model.AddPart(std::make_unique<TCasingPart>(body));
  model.EndModel();
  // Ordered by right edge: the symbol part (1000) first; the casing and the box end together.
  ASSERT_EQ(model.PartCount(), 3);
  EXPECT_NE(dynamic_cast<TFunctionPart *>(model.GetParts(0)), nullptr);
  EXPECT_EQ(model.GetParts(0)->GetPosition(2), 250);
  EXPECT_EQ(model.GetParts(3), nullptr);
  EXPECT_EQ(model.GetTotalWidth(), 3000);
  EXPECT_EQ(model.GetTotalDepth(), 1000);

  TModelPart *casing = nullptr;
  for (int i = 0; i < model.PartCount(); ++i)
    if (dynamic_cast<TCasingPart *>(model.GetParts(i)))
      casing = model.GetParts(i);
  ASSERT_NE(casing, nullptr);
  model.CenterModel();
  EXPECT_EQ(casing->GetPosition(0), -1500);
  EXPECT_EQ(casing->GetPosition(2), -500);
  model.CenterModel();
  EXPECT_EQ(casing->GetPosition(0), -1500);
  model.NormalizeModel();
  EXPECT_EQ(casing->GetPosition(0), 0);
  EXPECT_EQ(casing->GetPosition(1), 0);
}

TEST(AggregateModel, EmptyModelWritesTheBareFile) {
  QTemporaryDir dir;
  TAggregateModel model;
  EXPECT_EQ(model.GetTotalWidth(), 0);
  const QString path = dir.filePath("empty.dxf");
  ExportAggregateDxf(model, path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines.takeFirst(), "999");
  EXPECT_TRUE(lines.takeFirst().startsWith("Solvo, Autocad Export - "));
  EXPECT_EQ(lines, QStringList({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2",
                                "ENTITIES", "0", "ENDSEC", "0", "EOF", ""}));
  const QJsonObject dxf = ReadDxf(path);
  EXPECT_EQ(dxf["errors"].toInt(), 0);
  EXPECT_TRUE(dxf["counts"].toObject().isEmpty());
}

// ---- generated units ----------------------------------------------------------------

namespace {

struct TUnit {
  double flow;
  const char *size;
  int delivery;
  TSide side;
  bool dampers;
};

std::unique_ptr<TAggregateEditor> Generate(const TUnit &u, const QString &project) {
  TestEnv::NewProject(project);
  const int id = Projects::NewAggregate("LB 01");
  auto e = std::make_unique<TAggregateEditor>(id, 2, project, "LB 01");
  e->LeaveFlowField(AsIn, u.flow);
  e->LeaveFlowField(AsOut, u.flow);
  e->ChangeDelivery(u.delivery);
  e->ChangeInspectionSide(u.side);
  if (u.dampers)
    for (int acc = 41; acc <= 44; ++acc)
      e->ChangeDamper(acc, 2);
  return e;
}

QString Describe(const TUnit &u) {
  return QString("size %1 delivery %2 side %3 dampers %4")
      .arg(u.size).arg(u.delivery).arg(u.side == sLeft ? "left" : "right").arg(u.dampers);
}

} // namespace

TEST(Drawing, EveryKindOfUnitDrawsWithItsOverallMeasures) {
  const TUnit units[] = {
      {0.1, "110", 6, sLeft, false},  {0.1, "110", 7, sRight, true}, {0.1, "110", 7, sLeft, false},
      {0.5, "550", 6, sRight, true},  {0.5, "550", 7, sLeft, true},  {0.5, "550", 7, sRight, false},
      {2.0, "1400", 6, sLeft, true},  {2.0, "1400", 7, sRight, true},
  };
  QTemporaryDir dir;
  int n = 0;
  for (const TUnit &u : units) {
    SCOPED_TRACE(Describe(u).toStdString());
    auto editor = Generate(u, QString("Ritning %1").arg(++n));
    TAggregate &a = editor->Aggregate();
    ASSERT_EQ(a.Size(), u.size);
    TAggregateDrawing drawing(a);
    ASSERT_TRUE(drawing.GetDrawing(0));
    EXPECT_EQ(drawing.DrawingScale(), 0.05);

    // The overall length, height and depth stand in the drawing as the aggregate gives them.
    const QStringList texts = drawing.Picture().Texts();
    for (const int measure : {a.GetWidth(true, false), a.GetHeight(), a.GetDepth()})
      EXPECT_TRUE(texts.contains(QString::number(measure))) << measure << texts.join(' ').toStdString();
    if (u.delivery == 7 && QString(u.size) != "110")
      EXPECT_TRUE(texts.contains("Inspektionssida"));

    // The sections' rectangles, the duct allowance, and the model filled on the way.
    TAggregatePart *body = a.GetUnitBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Rect.size(), QSize(body->Width, body->Height));
    EXPECT_EQ(body->CasingRect, body->Rect.adjusted(30, 30, -30, -30));
    EXPECT_EQ(a.GetDepth() / 25 + 25, drawing.Metrics().u);
    TAggregateModel &model = drawing.Model();
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TCasingPart *>(p) != nullptr; }), 1);
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TFunctionPart *>(p) != nullptr; }), 1);
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TConnectionPart *>(p) != nullptr; }), 4);
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TSupport *>(p) != nullptr; }),
              QString(u.size) == "550" ? 3 : 2);
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TElectricalCasing *>(p) != nullptr; }),
              u.delivery == 7 ? 1 : 0);
    int symbols = 0;
    for (const TDrawItem &item : drawing.Picture().Items)
      symbols += item.Kind == TDrawItemKind::Symbol;
    EXPECT_EQ(symbols, u.dampers ? 5 : 1);

    // The SVG renders with librsvg to a picture of the canvas' proportions, at the scale.
    const QString svg = dir.filePath(QString("d%1.svg").arg(n));
    SaveDrawingSvg(drawing.Picture(), drawing.DrawingScale(), svg);
    const QSize png = RenderWithRsvg(svg, dir.filePath(QString("d%1.png").arg(n)));
    const double width = drawing.Picture().Width, height = drawing.Picture().Height;
    EXPECT_NEAR(png.width(), width * 0.05 / 25.4 * 96, 1.0);
    EXPECT_NEAR(double(png.width()) / png.height(), width / height, 0.01);
  }
}

TEST(Drawing, DxfOfGeneratedUnitsOpensInEzdxf) {
  const TUnit units[] = {{0.1, "110", 6, sLeft, true}, {0.5, "550", 7, sRight, true},
                         {2.0, "1400", 6, sRight, false}};
  QTemporaryDir dir;
  int n = 0;
  for (const TUnit &u : units) {
    SCOPED_TRACE(Describe(u).toStdString());
    auto editor = Generate(u, QString("Dxf %1").arg(++n));
    TAggregate &a = editor->Aggregate();
    TAggregateDrawing drawing(a);
    ASSERT_TRUE(drawing.GetDrawing(0));
    TAggregateModel &model = drawing.Model();
    const int width = model.GetTotalWidth(), height = model.GetTotalHeight(), depth = model.GetTotalDepth();
    const QString path = dir.filePath(QString("u%1.dxf").arg(n));
    ExportAggregateDxf(model, path);
    const QJsonObject dxf = ReadDxf(path);
    EXPECT_EQ(dxf["errors"].toInt(), 0);

    // Faces: six per box (casing, body symbol box, legs, roof box, rectangular stubs) and
    // 13 per round stub; the cylinders' caps are left out.
    const bool round = QString(u.size) != "550" && QString(u.size) != "1400";
    const int boxes = 2 + (QString(u.size) == "550" ? 3 : 2) + (u.delivery == 7 ? 1 : 0) + (round ? 0 : 4);
    EXPECT_EQ(Count(dxf, "3DFACE"), 6 * boxes + (round ? 4 * 13 : 0));
    // Marker lines: a cross on outdoor and supply air, one on extract and exhaust air; the
    // body's symbol adds its own lines, polylines (rectangles, pleats) and no texts.
    const TSvgPicture symbol = ReadSvgPrimitives(SymbolPath("body.wmf", true, a.GetDevCode(), a.Size()));
    int lines = 0, polylines = 0, texts = 0;
    for (const TSvgRecord &r : symbol.Records) {
      lines += r.Kind == TSvgRecordKind::LineTo;
      polylines += r.Kind == TSvgRecordKind::Rectangle || r.Kind == TSvgRecordKind::Polygon ||
                   r.Kind == TSvgRecordKind::Polyline || r.Kind == TSvgRecordKind::Image;
      texts += r.Kind == TSvgRecordKind::Text;
    }
    EXPECT_EQ(Count(dxf, "LINE"), 6 + lines);
    EXPECT_EQ(Count(dxf, "POLYLINE"), polylines);
    EXPECT_EQ(Count(dxf, "MTEXT"), texts);

    // Centred: every coordinate inside the model's box (DXF y is the depth, z the height).
    const QJsonArray lo = dxf["min"].toArray(), hi = dxf["max"].toArray();
    const double half[3] = {width / 2.0 + 1, depth / 2.0 + 1, height / 2.0 + 1};
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(lo[i].toDouble(), -half[i]) << i;
      EXPECT_LE(hi[i].toDouble(), half[i]) << i;
    }
    EXPECT_NEAR(hi[0].toDouble() - lo[0].toDouble(), width, 1.0);
  }
}

TEST(Drawing, MissingSymbolIsLoggedAndLeftOut) {
  auto editor = Generate({0.5, "550", 6, sLeft, false}, "Utan symbol");
  TAggregate &a = editor->Aggregate();
  a.GetUnitBody()->Symbol = "saknas.wmf";
  QTemporaryDir dir;
  TDebug &log = Debug();
  const QString oldFile = log.LogFileName();
  const bool oldToFile = log.LogToFile();
  log.SetLogFileName(dir.filePath("x.log"));
  log.SetLogToFile(true);
  TAggregateDrawing drawing(a);
  EXPECT_TRUE(drawing.GetDrawing(0.1));
  log.SetLogFileName(oldFile);
  log.SetLogToFile(oldToFile);

  QFile file(dir.filePath("x.log"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains("ERR File not found: ")) << text.toStdString();
  EXPECT_TRUE(text.contains("/Resources/Graphics/saknas_t_vb.svg")) << text.toStdString();
  for (const TDrawItem &item : drawing.Picture().Items)
    EXPECT_NE(item.Kind, TDrawItemKind::Symbol);
  EXPECT_EQ(CountParts(drawing.Model(), [](auto p) { return dynamic_cast<TFunctionPart *>(p) != nullptr; }), 0);
  EXPECT_EQ(CountParts(drawing.Model(), [](auto p) { return dynamic_cast<TCasingPart *>(p) != nullptr; }), 1);
}

TEST(Drawing, WithoutSizeNothingIsDrawn) {
  TAggregate a(0, 2);
  TAggregateDrawing drawing(a);
  EXPECT_FALSE(drawing.GetDrawing(0));
  EXPECT_EQ(drawing.GetDrawingAutoScale(800), 0);
  EXPECT_TRUE(drawing.Picture().Items.empty());
}

TEST(Drawing, AutoScaleFitsTheWidth) {
  auto editor = Generate({0.5, "550", 7, sLeft, true}, "Autoskala");
  TAggregateDrawing drawing(editor->Aggregate());
  const double scale = drawing.GetDrawingAutoScale(800, 96);
  EXPECT_DOUBLE_EQ(scale, AutoDrawingScale(800, drawing.Picture().Width, 96));
  EXPECT_EQ(drawing.DrawingScale(), scale);
  // A fixed scale afterwards forgets the fitting.
  ASSERT_TRUE(drawing.GetDrawing(0.02));
  EXPECT_EQ(drawing.DrawingScale(), 0.02);
  const QString report = drawing.WriteReportDrawing();
  EXPECT_TRUE(report.endsWith("/AggDrawing.svg"));
  EXPECT_EQ(drawing.DrawingScale(), 0.05);
  EXPECT_EQ(drawing.PictureSize().width(), qRound(drawing.Picture().Width * 5));
  QFile::remove(report);
}
