// Reading the primitives of SVG pictures, and the drawing symbols delivered with the program.
#include "testenv.h"
#include "data/datamodule.h"
#include "export/svgprimitives.h"
#include "sys/errors.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QRectF>
#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using K = TSvgRecordKind;

TSvgPicture Read(const QString &body, const QString &root = "viewBox=\"0 0 100 100\"") {
  QByteArray svg = ("<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>").toUtf8();
  QBuffer buffer(&svg);
  buffer.open(QIODevice::ReadOnly);
  return ReadSvgPrimitives(buffer);
}

// Records as text, "Kind(x,y x,y)" each, so that a table states them plainly.
QString Describe(const TSvgPicture &picture) {
  static const char *names[] = {"MoveTo", "LineTo", "Rect", "Image", "Polygon", "Polyline", "Text", "Ellipse"};
  QStringList parts;
  for (const TSvgRecord &r : picture.Records) {
    QStringList points;
    for (const QPointF &p : r.Points)
      points << QString::number(std::round(p.x() * 1000) / 1000) + "," +
                    QString::number(std::round(p.y() * 1000) / 1000);
    parts << QString(names[int(r.Kind)]) + "(" + points.join(' ') + (r.Text.isEmpty() ? "" : " '" + r.Text + "'") + ")";
  }
  return parts.join(' ');
}

QDir SymbolFolder() { return QDir(QStringLiteral(SOLVO_TEST_DATA_DIR "/../../resources/graphics")); }

} // namespace

TEST(SvgPrimitives, ShapesBecomeRecordsInDrawingOrder) {
  struct Case {
    const char *svg;
    const char *expected;
  };
  const Case cases[] = {
      {"<line x1='1' y1='2' x2='3' y2='4'/>", "MoveTo(1,2) LineTo(3,4)"},
      {"<rect x='10' y='20' width='30' height='40'/>", "Rect(10,20 40,60)"},
      {"<rect x='1' y='1' width='0' height='5'/>", ""},
      {"<image x='0' y='0' width='5' height='6'/>", "Image(0,0 5,6)"},
      {"<polygon points='0,0 10,0 5,8'/>", "Polygon(0,0 10,0 5,8)"},
      {"<polyline points='0 0, 10 0 10 10'/>", "Polyline(0,0 10,0 10,10)"},
      {"<circle cx='50' cy='40' r='10'/>", "Ellipse(50,40 60,40 50,50)"},
      {"<ellipse cx='50' cy='40' rx='10' ry='5'/>", "Ellipse(50,40 60,40 50,45)"},
      {"<text x='5' y='9'>Till<tspan>luft</tspan>  \n Ø 315</text>", "Text(5,9 'Tillluft Ø 315')"},
      {"<path d='M0 0 L10 0 10 10 Z M20 20 l5 5 h5 v-10'/>",
       "Polygon(0,0 10,0 10,10) Polyline(20,20 25,25 30,25 30,15)"},
      {"<path d='m1 1 2 0 0 2 z'/>", "Polygon(1,1 3,1 3,3)"},
      {"<line x1='0' y1='0' x2='1' y2='1'/><rect x='0' y='0' width='1' height='1'/>"
       "<circle cx='0' cy='0' r='1'/>",
       "MoveTo(0,0) LineTo(1,1) Rect(0,0 1,1) Ellipse(0,0 1,0 0,1)"},
      {"<defs><rect x='0' y='0' width='1' height='1'/></defs><title>x</title>"
       "<rect display='none' x='0' y='0' width='1' height='1'/>"
       "<g style='fill:none; display:none'><line x1='0' y1='0' x2='1' y2='1'/></g>",
       ""},
  };
  for (const Case &c : cases) EXPECT_EQ(Describe(Read(c.svg)), c.expected) << c.svg;
}

TEST(SvgPrimitives, CurvesAreFlattened) {
  // Eight segments per curve; at t = 1/2 the cubic is at (5, 7.5), the quadratic at (5, 5).
  const TSvgPicture cubic = Read("<path d='M0 0 C0 10 10 10 10 0'/>");
  const TSvgPicture quad = Read("<path d='M0 0 Q5 10 10 0 T20 0'/>");
  ASSERT_EQ(cubic.Records.size(), 1u);
  ASSERT_EQ(quad.Records.size(), 1u);
  const std::vector<QPointF> &c = cubic.Records[0].Points, &q = quad.Records[0].Points;
  EXPECT_EQ(cubic.Records[0].Kind, K::Polyline);
  ASSERT_EQ(c.size(), 9u);
  EXPECT_EQ(c[4], QPointF(5, 7.5));
  EXPECT_EQ(c[8], QPointF(10, 0));
  ASSERT_EQ(q.size(), 17u);
  EXPECT_EQ(q[4], QPointF(5, 5));
  EXPECT_EQ(q[12], QPointF(15, -5)) << "the smooth curve mirrors the control point";
  EXPECT_EQ(q[16], QPointF(20, 0));
}

TEST(SvgPrimitives, TransformsAndViewBox) {
  struct Case {
    const char *root;
    const char *svg;
    const char *expected;
  };
  const Case cases[] = {
      {"viewBox='0 0 100 100'",
       "<g transform='translate(10,0)'><g transform='scale(2)'>"
       "<line x1='1' y1='1' x2='2' y2='2'/></g></g>",
       "MoveTo(12,2) LineTo(14,4)"},
      // The last transform of a list acts first.
      {"viewBox='0 0 100 100'", "<line transform='translate(10) scale(2)' x1='1' y1='1' x2='0' y2='0'/>",
       "MoveTo(12,2) LineTo(10,0)"},
      {"viewBox='0 0 100 100'", "<rect transform='matrix(1 0 0 -1 0 50)' x='0' y='0' width='10' height='20'/>",
       "Rect(0,30 10,50)"},
      {"viewBox='0 0 100 100'", "<rect transform='rotate(90)' x='0' y='0' width='10' height='20'/>",
       "Rect(-20,0 0,10)"},
      {"viewBox='0 0 100 100'", "<rect transform='rotate(45 5 5)' x='0' y='0' width='10' height='10'/>",
       "Polygon(5,-2.071 12.071,5 5,12.071 -2.071,5)"},
      {"viewBox='0 0 100 100'", "<circle transform='scale(2 1)' cx='10' cy='10' r='5'/>", "Ellipse(20,10 30,10 20,15)"},
      {"viewBox='0 0 100 100'", "<text transform='translate(1 2)' x='3 10' y='4'>A</text>", "Text(4,6 'A')"},
      {"viewBox='0 0 50 50' width='100' height='100'", "<line x1='0' y1='0' x2='50' y2='25'/>",
       "MoveTo(0,0) LineTo(100,50)"},
      {"viewBox='-10 -10 20 20' width='20' height='20'", "<line x1='-10' y1='-10' x2='0' y2='0'/>",
       "MoveTo(0,0) LineTo(10,10)"},
      // Default aspect: fitted and centred.
      {"viewBox='0 0 100 50' width='100' height='100'", "<line x1='0' y1='0' x2='100' y2='50'/>",
       "MoveTo(0,25) LineTo(100,75)"},
      {"viewBox='0 0 100 50' width='100' height='100' preserveAspectRatio='none'",
       "<line x1='0' y1='0' x2='100' y2='50'/>", "MoveTo(0,0) LineTo(100,100)"},
      {"width='30' height='40'", "<line x1='0' y1='0' x2='1' y2='2'/>", "MoveTo(0,0) LineTo(1,2)"},
  };
  for (const Case &c : cases) EXPECT_EQ(Describe(Read(c.svg, c.root)), c.expected) << c.root << " " << c.svg;

  EXPECT_EQ(Read("", "viewBox='0 0 120 60'").Size, QSizeF(120, 60));
  EXPECT_EQ(Read("", "viewBox='0 0 120 60' width='240px' height='120'").Size, QSizeF(240, 120));
}

TEST(SvgPrimitives, UnreadablePicturesRaise) {
  const char *bad[] = {"<svg xmlns='http://www.w3.org/2000/svg'><rect></svg>", "<html><body/></html>", ""};
  for (const char *text : bad) {
    QByteArray bytes(text);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(ReadSvgPrimitives(buffer), EError) << text;
  }
  try {
    ReadSvgPrimitives(QStringLiteral("/nonexistent/flakt.svg"));
    FAIL() << "a missing file reads";
  } catch (const EError &e) {
    EXPECT_TRUE(e.Message().contains("/nonexistent/flakt.svg")) << e.Message().toStdString();
  }
}

// Every symbol the system database names, with the unit body's variants per delivery code
// of series 2 and per small size, and the damper seen from above.
TEST(SvgPrimitives, EverySymbolOfTheCatalogueIsDelivered) {
  QStringList names{"spjall_top.svg"};
  QSqlQuery q(dmData().SysConnection().Database());
  ASSERT_TRUE(q.exec("select distinct SYMBOL from AGG_PART where SYMBOL is not null"));
  while (q.next()) names << q.value(0).toString().replace(".wmf", ".svg");
  ASSERT_TRUE(names.contains("body.svg"));
  ASSERT_TRUE(q.exec("select DEV_CODE from delivery where agg_serie_id = 2"));
  while (q.next()) {
    const QString code = q.value(0).toString().toLower();
    names << "body_" + code + "_vb.svg"
          << "body_" + code + "_vb_110_200.svg";
  }
  EXPECT_GE(names.size(), 11);
  for (const QString &name : names) EXPECT_TRUE(SymbolFolder().exists(name)) << name.toStdString();
}

// Each symbol renders with librsvg and enumerates into primitives whose extent is the whole
// picture: the DXF export stretches that extent over the part's front, so a symbol that left
// a margin would come out shifted against the drawing.
TEST(SvgPrimitives, SymbolsRenderAndFillTheirPicture) {
  const QStringList files = SymbolFolder().entryList({"*.svg"}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString &name : files) {
    const QString path = SymbolFolder().filePath(name);
    SCOPED_TRACE(name.toStdString());

    QProcess rsvg;
    rsvg.start("rsvg-convert", {"--width", "200", path});
    ASSERT_TRUE(rsvg.waitForFinished(30000));
    EXPECT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();
    EXPECT_TRUE(rsvg.readAllStandardOutput().startsWith("\x89PNG"));

    const TSvgPicture picture = ReadSvgPrimitives(path);
    ASSERT_FALSE(picture.Records.empty());
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const TSvgRecord &r : picture.Records)
      if (r.Kind != K::Text && r.Kind != K::Ellipse)
        for (const QPointF &p : r.Points) {
          minX = std::min(minX, p.x());
          maxX = std::max(maxX, p.x());
          minY = std::min(minY, p.y());
          maxY = std::max(maxY, p.y());
        }
    EXPECT_EQ(QRectF(QPointF(minX, minY), QPointF(maxX, maxY)), QRectF(QPointF(0, 0), picture.Size));
  }
}
