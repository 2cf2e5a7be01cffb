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

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>
#include <typeinfo>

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
  for (int i = 0; i < model.PartCount(); ++i) n += isKind(model.GetParts(i)) ? 1 : 0;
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
  for (int i = 0; i < capped.FaceCount(); ++i) (capped.GetFace(i).FTag == -1 ? caps : sides)++;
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
  const Case cases[] = {{sTop, aseSupply, 2},
                        {sTop, aseOutdoor, 2},
                        {sLeft, aseExtract, 1},
                        {sRight, aseExhaust, 1},
                        {sNone, aseSupply, 0}};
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
    if (dynamic_cast<TCasingPart *>(model.GetParts(i))) casing = model.GetParts(i);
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
  EXPECT_EQ(lines, QStringList({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0",
                                "ENDSEC", "0", "EOF", ""}));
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
    for (int acc = 41; acc <= 44; ++acc) e->ChangeDamper(acc, 2);
  return e;
}

QString Describe(const TUnit &u) {
  return QString("size %1 delivery %2 side %3 dampers %4")
      .arg(u.size)
      .arg(u.delivery)
      .arg(u.side == sLeft ? "left" : "right")
      .arg(u.dampers);
}

} // namespace

TEST(Drawing, EveryKindOfUnitDrawsWithItsOverallMeasures) {
  const TUnit units[] = {
      {0.1, "110", 6, sLeft, false}, {0.1, "110", 7, sRight, true},  {0.1, "110", 7, sLeft, false},
      {0.5, "550", 6, sRight, true}, {0.5, "550", 7, sLeft, true},   {0.5, "550", 7, sRight, false},
      {2.0, "1400", 6, sLeft, true}, {2.0, "1400", 7, sRight, true},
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
    if (u.delivery == 7 && QString(u.size) != "110") EXPECT_TRUE(texts.contains("Inspektionssida"));

    // The sections' rectangles and the model come from the layout.
    TAggregatePart *body = a.GetUnitBody();
    ASSERT_NE(body, nullptr);
    const TSectionLayout *bodyLayout = drawing.Layout().Find(body);
    ASSERT_NE(bodyLayout, nullptr);
    EXPECT_EQ(bodyLayout->Rect.size(), QSize(body->Width, body->Height));
    EXPECT_EQ(bodyLayout->CasingRect, bodyLayout->Rect.adjusted(30, 30, -30, -30));
    EXPECT_EQ(a.GetDepth() / 25 + 25, drawing.Metrics().u);
    TAggregateModel &model = drawing.Model();
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TCasingPart *>(p) != nullptr; }), 1);
    // The body's symbol and the heater's (an electric heater by default).
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TFunctionPart *>(p) != nullptr; }), 2);
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TConnectionPart *>(p) != nullptr; }), 4);
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TSupport *>(p) != nullptr; }),
              QString(u.size) == "550" ? 3 : 2);
    EXPECT_EQ(CountParts(model, [](auto p) { return dynamic_cast<TElectricalCasing *>(p) != nullptr; }),
              u.delivery == 7 ? 1 : 0);
    int symbols = 0;
    for (const TDrawItem &item : drawing.Picture().Items) symbols += item.Kind == TDrawItemKind::Symbol;
    EXPECT_EQ(symbols, u.dampers ? 6 : 2);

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
  const TUnit units[] = {{0.1, "110", 6, sLeft, true}, {0.5, "550", 7, sRight, true}, {2.0, "1400", 6, sRight, false}};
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

    // Faces: six per box (casing, body and heater symbol boxes, legs, roof box, rectangular
    // stubs) and 13 per round stub; the cylinders' caps are left out.
    const bool round = QString(u.size) != "550" && QString(u.size) != "1400";
    const int boxes = 3 + (QString(u.size) == "550" ? 3 : 2) + (u.delivery == 7 ? 1 : 0) + (round ? 0 : 4);
    EXPECT_EQ(Count(dxf, "3DFACE"), 6 * boxes + (round ? 4 * 13 : 0));
    // Marker lines: a cross on outdoor and supply air, one on extract and exhaust air; the
    // body's symbol adds its own lines, polylines (rectangles, pleats) and no texts.
    int lines = 0, polylines = 0, texts = 0;
    for (const QString &file : {SymbolPath("body.wmf", true, a.GetDevCode(), a.Size()),
                                SymbolPath("varmare_el.svg", false, a.GetDevCode(), a.Size())}) {
      const TSvgPicture symbol = ReadSvgPrimitives(file);
      for (const TSvgRecord &r : symbol.Records) {
        lines += r.Kind == TSvgRecordKind::LineTo;
        polylines += r.Kind == TSvgRecordKind::Rectangle || r.Kind == TSvgRecordKind::Polygon ||
                     r.Kind == TSvgRecordKind::Polyline || r.Kind == TSvgRecordKind::Image;
        texts += r.Kind == TSvgRecordKind::Text;
      }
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
  // Only the heater's symbol is left.
  for (const TDrawItem &item : drawing.Picture().Items)
    if (item.Kind == TDrawItemKind::Symbol) EXPECT_EQ(QFileInfo(item.File).fileName(), "varmare_el.svg");
  EXPECT_EQ(CountParts(drawing.Model(), [](auto p) { return dynamic_cast<TFunctionPart *>(p) != nullptr; }), 1);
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
  const QString report = WriteReportDrawing(drawing);
  EXPECT_TRUE(report.endsWith("/AggDrawing.svg"));
  EXPECT_EQ(drawing.DrawingScale(), 0.05);
  EXPECT_EQ(drawing.PictureSize().width(), qRound(drawing.Picture().Width * 5));
  QFile::remove(report);
}

// ---- the layout as a value ------------------------------------------------------------

namespace {

// Everything a reader of the aggregate sees of its dimensions and sections, and every solid
// of a model, so two states can be compared.
QStringList Dimensions(const TAggregate &a) {
  QStringList out{QString("width %1 %2 %3 %4")
                      .arg(a.GetWidth(true, false))
                      .arg(a.GetWidth(false, false))
                      .arg(a.GetWidth(true, true))
                      .arg(a.GetWidth(false, true)),
                  QString("height %1 depth %2 weight %3").arg(a.GetHeight()).arg(a.GetDepth()).arg(a.GetWeight())};
  for (const auto &p : a.Parts()) {
    const QRect r = p->Rect, c = p->CasingRect;
    out << QString("part %1 id %2 rect %3 %4 %5 %6 casing %7 %8 %9 %10 top %11")
               .arg(p->Agg_Part_Id)
               .arg(p->Internal_Id)
               .arg(r.x())
               .arg(r.y())
               .arg(r.width())
               .arg(r.height())
               .arg(c.x())
               .arg(c.y())
               .arg(c.width())
               .arg(c.height())
               .arg(p->DrawOnTop);
  }
  return out;
}

QStringList Solids(const TAggregateModel &model) {
  QStringList out{
      QString("total %1 %2 %3").arg(model.GetTotalWidth()).arg(model.GetTotalHeight()).arg(model.GetTotalDepth())};
  for (int i = 0; i < model.PartCount(); ++i) {
    const TModelPart &p = *model.GetParts(i);
    QString line = typeid(p).name();
    for (int axis = 0; axis < 3; ++axis) line += QString(" %1/%2").arg(p.GetPosition(axis)).arg(p.GetSize(axis));
    out << line;
  }
  out.sort(); // parts with equal right edges keep no particular order
  return out;
}

} // namespace

TEST(Drawing, LayoutIsAValueThatDrawingDoesNotChange) {
  const TUnit units[] = {{0.5, "550", 6, sLeft, true}, {0.5, "550", 7, sRight, true}, {0.1, "110", 7, sLeft, false}};
  int n = 0;
  for (const TUnit &u : units) {
    SCOPED_TRACE(Describe(u).toStdString());
    const QString project = QString("Layout %1").arg(++n);
    int id = 0;
    {
      auto editor = Generate(u, project);
      id = editor->Aggregate().UsrAggId();
      editor->Save();
    }
    // Freshly loaded: nothing has been drawn yet.
    TAggregateEditor loaded(id, 2, project, "LB 01");
    TAggregate &a = loaded.Aggregate();
    ASSERT_EQ(a.Size(), u.size);
    const QStringList before = Dimensions(a);
    TAggregateModel model;
    BuildAggregateModel(LayoutAggregate(a), model);
    const QStringList solidsBefore = Solids(model);
    EXPECT_GT(model.PartCount(), 6);

    TAggregateDrawing drawing(a);
    ASSERT_TRUE(drawing.GetDrawing(0));
    EXPECT_EQ(Dimensions(a), before) << "drawing wrote into the aggregate";
    EXPECT_EQ(Solids(drawing.Model()), solidsBefore) << "the drawing's model differs from the layout's";
    TAggregateModel again;
    BuildAggregateModel(LayoutAggregate(a), again);
    EXPECT_EQ(Solids(again), solidsBefore);
    // The drawing states the layout's length.
    EXPECT_EQ(drawing.Layout().Length, a.GetWidth(true, false));
  }
}

TEST(Drawing, DuctAllowanceIsKnownWithoutADrawing) {
  // A modular unit of an older project: a stand-alone duct damper beside a double-height
  // section. Its allowance follows the depth, drawn or not.
  TestEnv::NewProject("Kanaldel");
  TAggregate a(0, 3);
  a.SetSize("M10");
  a.SetAggType(3);
  auto section = a.CreateCatalogPart(idUnitBody);
  section->Width = 2000;
  section->Height = 1200;
  section->Depth = 1000;
  section->Is2H = 1;
  a.AddPart(std::move(section), true);
  auto damper = a.CreateCatalogPart(idDuctDamper);
  damper->Width = 250;
  damper->Height = 300;
  damper->Depth = 600;
  damper->IsChanPart = true;
  damper->AirStream = AsIn;
  a.AddPart(std::move(damper), true, 0);

  const int allowance = TAggregate::DuctAllowance(1000);
  EXPECT_EQ(allowance, 97);
  EXPECT_EQ(a.GetWidth(true, false), 2000 + 250 + allowance);
  EXPECT_EQ(a.GetWidth(false, false), 2000);
  const QStringList before = Dimensions(a);
  const TAggregateLayout layout = LayoutAggregate(a);
  EXPECT_EQ(layout.Metrics.DuctAllowance, allowance);
  EXPECT_EQ(layout.Length, a.GetWidth(true, false));
  // The double-height section stands right of the damper and its allowance.
  const TSectionLayout *body = layout.Find(a.GetAggregatePartByID(idUnitBody));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Rect.left(), layout.X0 + 250 + allowance);
  TAggregateDrawing drawing(a);
  ASSERT_TRUE(drawing.GetDrawing(0));
  EXPECT_EQ(Dimensions(a), before);
}

TEST(Drawing, HeaterOnlyWhenChosenAndByKind) {
  struct Case {
    const char *size;
    int delivery;
    TSide side;
    int heater; // 1 none, 2 water, 3 electric
    const char *symbol;
    bool supplyTop = false;
  };
  const Case cases[] = {{"550", 7, sLeft, 1, nullptr},
                        {"550", 7, sLeft, 2, "varmare.svg"},
                        {"550", 6, sRight, 3, "varmare_el.svg"},
                        {"110", 6, sLeft, 3, "varmare_el.svg"},
                        {"1400", 6, sRight, 2, "varmare.svg"},
                        {"350", 6, sLeft, 1, nullptr},
                        {"550", 7, sRight, 3, "varmare_el.svg", true},
                        {"110", 7, sLeft, 3, "varmare_el.svg", true}};
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(QString("size %1 delivery %2 heater %3").arg(c.size).arg(c.delivery).arg(c.heater).toStdString());
    const double flow = QString(c.size) == "110"   ? 0.1
                        : QString(c.size) == "350" ? 0.3
                        : QString(c.size) == "550" ? 0.5
                                                   : 2.0;
    auto editor = Generate({flow, c.size, c.delivery, c.side, false}, QString("Värmare %1").arg(++n));
    if (Offers(editor->OfferedHeaterTypes(), c.heater)) editor->ChangeHeater(c.heater);
    if (c.supplyTop) editor->ChangeSupplyPlacement(sTop);
    TAggregate &a = editor->Aggregate();
    ASSERT_EQ(a.SAPlacement() == sTop, c.supplyTop);
    ASSERT_EQ(a.HeaterType(), c.heater);
    TAggregateDrawing drawing(a);
    ASSERT_TRUE(drawing.GetDrawing(0));
    QStringList heaterSymbols;
    for (const TDrawItem &item : drawing.Picture().Items)
      if (item.Kind == TDrawItemKind::Symbol && QFileInfo(item.File).fileName().startsWith("varmare"))
        heaterSymbols << QFileInfo(item.File).fileName();
    const TAggregateLayout &l = drawing.Layout();
    if (!c.symbol) {
      EXPECT_TRUE(heaterSymbols.isEmpty());
      EXPECT_EQ(l.Heater, THeaterKind::None);
      EXPECT_TRUE(l.HeaterRect.isEmpty());
      continue;
    }
    EXPECT_EQ(heaterSymbols, QStringList{c.symbol});
    EXPECT_EQ(l.Heater, c.heater == 2 ? THeaterKind::Water : THeaterKind::Electric);
    // In the supply deck (the lower one unless the supply leaves at the top), on the supply
    // side of the wheel: the left half with side left, the right half with side right.
    const QRectF inner(l.BodySection()->SymbolRect());
    EXPECT_TRUE(inner.contains(l.HeaterRect));
    if (c.supplyTop)
      EXPECT_LT(l.HeaterRect.bottom(), inner.center().y());
    else
      EXPECT_GT(l.HeaterRect.top(), inner.center().y());
    if (c.side == sLeft)
      EXPECT_LT(l.HeaterRect.right(), inner.center().x());
    else
      EXPECT_GT(l.HeaterRect.left(), inner.center().x());
    // The 3D model has it too.
    int heaters = 0;
    for (int i = 0; i < drawing.Model().PartCount(); ++i)
      if (const auto *f = dynamic_cast<TFunctionPart *>(drawing.Model().GetParts(i)))
        heaters += QFileInfo(f->FSymbol).fileName() == c.symbol;
    EXPECT_EQ(heaters, 1);
  }
}

TEST(Drawing, TopConnectedShaftsLineUpWithTheirStubsInEverySize) {
  const TUnit units[] = {{0.1, "110", 6, sLeft, false},  {0.2, "200", 6, sRight, false},
                         {0.3, "350", 6, sLeft, false},  {0.5, "550", 6, sRight, false},
                         {0.9, "700", 6, sLeft, false},  {1.2, "1000", 6, sRight, false},
                         {1.2, "1000", 6, sLeft, false}, {2.0, "1400", 6, sLeft, false}};
  int n = 0;
  for (const TUnit &u : units) {
    SCOPED_TRACE(Describe(u).toStdString());
    auto editor = Generate(u, QString("Schakt %1").arg(++n));
    TAggregate &a = editor->Aggregate();
    ASSERT_EQ(a.Size(), u.size);
    const TAggregateLayout l = LayoutAggregate(a);
    const QRectF inner(l.BodySection()->SymbolRect());
    ASSERT_EQ(l.Shafts.size(), 2u);
    // The supply and the outdoor air reach the lower deck through a shaft under their own
    // stub, and the extract-side stubs open into the upper deck beside the shafts.
    for (int i = 0; i < 2; ++i) {
      const QRectF &stub = l.Conn[i == 0 ? 1 : 4].Stub;
      const QRectF &shaft = l.Shafts[i];
      EXPECT_NEAR(shaft.left(), std::max(stub.left(), inner.left()), 0.01);
      EXPECT_NEAR(shaft.right(), std::min(stub.right(), inner.right()), 0.01);
      EXPECT_NEAR(shaft.top(), inner.top(), 0.01);
      EXPECT_NEAR(shaft.bottom(), inner.center().y(), 0.01);
      for (const int other : {2, 3}) {
        const QRectF &o = l.Conn[other].Stub;
        EXPECT_TRUE(o.right() <= shaft.left() || o.left() >= shaft.right()) << other;
      }
      // The deck divider leaves the shaft open.
      for (const auto &[from, to] : l.DeckDivider)
        EXPECT_TRUE(to.x() <= shaft.left() + 0.01 || from.x() >= shaft.right() - 0.01);
    }
    // The supply stub is at the left end with side left and at the right end with side right.
    const bool supplyLeft = l.Conn[1].Stub.center().x() < l.BodyRect().center().x();
    EXPECT_EQ(supplyLeft, u.side == sLeft);
  }
}

TEST(Drawing, ConnectionCodesAndTitleLine) {
  struct Case {
    TUnit unit;
    const char *title;
  };
  const Case cases[] = {{{0.5, "550", 6, sLeft, false}, "LB 01   QVA 550 TE   Storlek 550   Skala 1:20"},
                        {{0.5, "550", 7, sRight, true}, "LB 01   QVA 550 SE   Storlek 550   Skala 1:20"}};
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(Describe(c.unit).toStdString());
    auto editor = Generate(c.unit, QString("Koder %1").arg(++n));
    TAggregate &a = editor->Aggregate();
    a.AggregateName = "LB 01";
    TAggregateDrawing drawing(a);
    ASSERT_TRUE(drawing.GetDrawing(0));
    const TAggregateLayout &l = drawing.Layout();
    const double u = l.Metrics.u, S = l.Metrics.S;
    const char *codes[5] = {"", "TL", "FL", "AL", "UL"};
    for (int k = 1; k <= 4; ++k) {
      const TConnectionLayout &conn = l.Conn[k];
      int found = 0;
      int inSecondView = 0;
      for (const TDrawItem &item : drawing.Picture().Items) {
        if (item.Kind != TDrawItemKind::Text || item.Text != codes[k]) continue;
        if (item.Points.front().x() > l.BodyRect().right() + l.Metrics.G / 2) {
          ++inSecondView;
          continue;
        }
        ++found;
        // Beside its own stub's arrow: over the stub for top connections, beyond the stub's
        // end for side connections.
        const QPointF p = item.Points.front();
        if (conn.Placement == sTop) {
          EXPECT_GT(p.x(), conn.Stub.center().x()) << codes[k];
          EXPECT_LT(p.x(), conn.Stub.center().x() + S + 2 * u) << codes[k];
          EXPECT_LT(p.y(), conn.Stub.top()) << codes[k];
        } else if (conn.Placement == sRight) {
          EXPECT_GT(p.x(), conn.Stub.left()) << codes[k];
          EXPECT_LT(p.x(), l.BodyRect().right() + 2 * S) << codes[k];
        } else {
          EXPECT_LT(p.x(), conn.Stub.left()) << codes[k];
          EXPECT_GT(p.x(), conn.Stub.left() - 3 * S) << codes[k];
        }
      }
      EXPECT_EQ(found, 1) << codes[k];
      // The plan view shows all four connections, the end view those of one end (supply
      // and extract air with side left).
      const bool shown = conn.Placement == sTop || (c.unit.side == sLeft) == (k == 1 || k == 2);
      EXPECT_EQ(inSecondView, shown ? 1 : 0) << codes[k];
    }
    EXPECT_TRUE(drawing.Picture().Texts().contains(c.title)) << drawing.Picture().Texts().join('|').toStdString();
    // The title stands inside the canvas, below the measures.
    const TDrawItem &title = *std::find_if(drawing.Picture().Items.begin(), drawing.Picture().Items.end(),
                                           [&](const TDrawItem &i) { return i.Text == c.title; });
    EXPECT_LT(title.Points.front().y() + u / 2, drawing.Picture().Height);
    EXPECT_GT(title.Points.front().y(), l.BaseBottom() + 3 * l.Metrics.M);
  }
}

TEST(Drawing, ChainMeasuresAddUpToTheirTotal) {
  struct Case {
    std::vector<double> lengths;
    std::vector<long> rounded;
  };
  const Case cases[] = {
      {{287.5, 575, 387.5}, {288, 575, 387}}, // one by one: 288 + 575 + 388 = 1251
      {{2.6, 3.7, 4.7}, {2, 4, 5}},           // the two largest remainders get the spare
      {{0.4, 0.4, 0.4}, {1, 0, 0}},           // a total of 1.2 is 1
      {{100, 200}, {100, 200}},
      {{1.5, 1.5}, {2, 1}},
      {{}, {}},
  };
  for (const Case &c : cases) {
    const std::vector<long> r = RoundChain(c.lengths);
    EXPECT_EQ(r, c.rounded);
    const double total = std::accumulate(c.lengths.begin(), c.lengths.end(), 0.0);
    EXPECT_EQ(std::accumulate(r.begin(), r.end(), 0L), std::lround(total));
  }
}

// ---- golden files ---------------------------------------------------------------------
//
// Four units of size 550 drawn at the report scale, written as SVG and as DXF, and compared
// with the files in tests/data/golden after normalising: every number rounded to 0.1
// (written without ".0") and the DXF's date comment dropped. A mirrored symbol, swapped
// sides or a moved connection changes the files. After a deliberate change of the drawing, regenerate them with
//     SOLVO_UPDATE_GOLDEN=1 ./tests/core_tests --gtest_filter='Drawing.GoldenFiles'
// (run in the build folder), render each SVG (rsvg-convert -o x.png file.svg), look at it,
// and commit the files.

namespace {

QString NormalisedNumbers(const QString &text) {
  static const QRegularExpression number(R"((?<!version=")(?<![\w#./-])-?(0|[1-9]\d*)(\.\d+)?(e[-+]?\d+)?(?![\w.]))",
                                         QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype last = 0;
  for (auto it = number.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    double v = std::round(m.captured().toDouble() * 10) / 10;
    if (v == 0) v = 0; // no "-0"
    QString value = QString::number(v, 'f', 1);
    if (value.endsWith(".0")) value.chop(2);
    out += value;
    last = m.capturedEnd();
  }
  return out + text.mid(last);
}

QString NormalisedDxf(const QByteArray &bytes) {
  QStringList lines = QString::fromLatin1(bytes).split("\r\n");
  if (lines.size() > 1 && lines[0] == "999") lines[1] = "(comment)";
  // Values of the "%4.4g" format carry leading blanks.
  for (QString &line : lines) line = line.trimmed();
  return NormalisedNumbers(lines.join('\n'));
}

void CompareWithGolden(const QString &name, const QString &actual) {
  const QString path = QStringLiteral(SOLVO_TEST_DATA_DIR "/golden/") + name;
  if (qEnvironmentVariableIsSet("SOLVO_UPDATE_GOLDEN")) {
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(actual.toUtf8());
    return;
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString() << " is missing";
  const QString expected = QString::fromUtf8(in.readAll());
  if (expected == actual) return;
  const QStringList e = expected.split('\n'), a = actual.split('\n');
  qsizetype line = 0;
  while (line < e.size() && line < a.size() && e[line] == a[line]) ++line;
  ADD_FAILURE() << name.toStdString() << " differs from the golden file at line " << line + 1
                << ":\n  expected: " << e.value(line).toStdString() << "\n  actual:   " << a.value(line).toStdString();
}

} // namespace

TEST(Drawing, GoldenFiles) {
  struct Case {
    const char *name;
    int delivery;
    TSide side;
    int heater;
  };
  // Side-connected with the supply on top, top-connected; both inspection sides; the four
  // dampers; an electric and a water heater.
  const Case cases[] = {
      {"side_left", 7, sLeft, 3}, {"side_right", 7, sRight, 2}, {"top_left", 6, sLeft, 2}, {"top_right", 6, sRight, 3}};
  QTemporaryDir dir;
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto editor = Generate({0.5, "550", c.delivery, c.side, true}, QString("Golden %1").arg(++n));
    editor->ChangeHeater(c.heater);
    if (editor->SupplyPlacementEnabled()) editor->ChangeSupplyPlacement(sTop);
    TAggregate &a = editor->Aggregate();
    a.AggregateName = "LB 01";
    ASSERT_EQ(a.Size(), "550");
    ASSERT_EQ(a.HeaterType(), c.heater);
    TAggregateDrawing drawing(a);
    ASSERT_TRUE(drawing.GetDrawing(0));

    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    WriteDrawingSvg(drawing.Picture(), drawing.DrawingScale(), svg);
    CompareWithGolden(QString("%1.svg").arg(c.name), NormalisedNumbers(QString::fromUtf8(svg.data())));

    const QString dxfPath = dir.filePath(QString("%1.dxf").arg(c.name));
    ExportAggregateDxf(drawing.Model(), dxfPath);
    QFile dxf(dxfPath);
    ASSERT_TRUE(dxf.open(QIODevice::ReadOnly));
    CompareWithGolden(QString("%1.dxf").arg(c.name), NormalisedDxf(dxf.readAll()));
  }
}

TEST(Drawing, ChainBelowThePlanViewAddsUpToTheLength) {
  // Size 350 top-connected: round stubs of Ø315 whose centres lie on half millimetres
  // (108 + 157.5 from the end), so rounding each measure alone would give 1801.
  for (const TSide side : {sLeft, sRight}) {
    auto editor = Generate({0.3, "350", 6, side, false}, QString("Kedja %1").arg(side == sLeft ? "v" : "h"));
    TAggregate &a = editor->Aggregate();
    ASSERT_EQ(a.Size(), "350");
    TAggregateDrawing drawing(a);
    ASSERT_TRUE(drawing.GetDrawing(0));
    const TAggregateLayout &l = drawing.Layout();
    const QRectF body = l.BodyRect();
    const double viewLeft = body.right() + l.Metrics.G;
    const double textY = body.top() + l.BodySection()->Part->Depth + l.Metrics.M - 1.2 * l.Metrics.u;
    long sum = 0;
    int count = 0;
    for (const TDrawItem &item : drawing.Picture().Items)
      if (item.Kind == TDrawItemKind::Text && item.Angle == 0 && std::abs(item.Points.front().y() - textY) < 0.01 &&
          item.Points.front().x() > viewLeft) {
        sum += item.Text.toLong();
        ++count;
      }
    EXPECT_EQ(count, 5);
    EXPECT_EQ(sum, a.GetUnitBody()->Width) << "side " << (side == sLeft ? "left" : "right");
  }
}
