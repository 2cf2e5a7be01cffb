// The DXF export: number formats, the file's layout, axis signs, faces, connection lines and
// symbols, and the file read back by ezdxf.
#include "testenv.h"
#include "export/dxfwriter.h"
#include "sys/errors.h"
#include "sys/formats.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Pair = std::pair<QString, QString>;

// One entity as read back from the file: the name after its group code 0, then the code and value
// pairs up to the next entity, in file order. Values stay as text, padding included, so tests can
// check the number format as well as the number.
struct Entity {
  QString Type;
  std::vector<Pair> Groups;
  // Codes may repeat within an entity, so nth picks an occurrence, counted from 0. The && lowers
  // nth on a matching code alone: Value("100", 1) passes over the first "100" pair and returns the
  // second. A code that is absent yields a marker text, which then shows up in the failed
  // comparison.
  QString Value(const QString &code, int nth = 0) const {
    for (const Pair &g : Groups)
      if (g.first == code && nth-- == 0) return g.second;
    return "<missing " + code + ">";
  }
};

// A box as the 3D model builds it: eight corners, front, back, bottom, top and both ends.
TDxfPart Box(TDxfPartKind kind, double x, double y, double z, double l, double h, double d) {
  // Model y grows downwards, so y is the top edge and y + h the bottom, and z grows from front to
  // back. Corners 0 to 3 lie on the front at z, 4 to 7 on the back at z + d.
  TDxfPart part;
  part.Kind = kind;
  part.Position = {x, y, z};
  part.Size = {l, h, d};
  part.Vertices = {{x, y, z},         {x + l, y, z},         {x + l, y + h, z}, {x, y + h, z},
                   {x, y + h, z + d}, {x + l, y + h, z + d}, {x + l, y, z + d}, {x, y, z + d}};
  // Tests pick faces by their index here (1 back, 2 bottom, 3 top) and corners by their place
  // within a face, so reordering either list breaks their expectations. The 0 stored with a face
  // lets it be exported; tests use -1 for a face to be left out.
  for (const std::vector<int> &f : std::vector<std::vector<int>>{
           {0, 3, 2, 1}, {7, 6, 5, 4}, {2, 3, 4, 5}, {0, 1, 6, 7}, {0, 7, 4, 3}, {1, 2, 5, 6}})
    part.Faces.push_back({f, 0});
  return part;
}

// Exports to memory, so tests can look at the exact bytes. A false flag negates that model axis.
// With the default posY false, a model y of 500 comes out as -500, which turns the downward model
// heights into upward DXF heights.
QByteArray Written(const TDxfModel &model, bool posX = true, bool posY = false, bool posZ = true) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  TDXFExporter exporter(model);
  exporter.Write(buffer, {posX, posY, posZ});
  return bytes;
}

// The entities section as entities with their group pairs.
std::vector<Entity> Entities(const QByteArray &bytes) {
  // Latin-1 maps each byte to one character, so a test can still check a single encoded byte such
  // as \xD8 in a text.
  const QStringList lines = QString::fromLatin1(bytes).split("\r\n");
  std::vector<Entity> entities;
  const qsizetype start = lines.indexOf("ENTITIES");
  // Code and value take turns on the lines, so the walk starts right after the section name and
  // steps by two. That way a value that happens to be "0" is not taken for the start of an entity.
  for (qsizetype i = start + 1; i + 1 < lines.size(); i += 2) {
    if (lines[i] == "0") {
      // Stopping here keeps the end of the section and the EOF record out of the result.
      if (lines[i + 1] == "ENDSEC") break;
      entities.push_back({lines[i + 1], {}});
    } else {
      // Relies on the section's first pair having code 0, since back() needs an entity to be there
      // already.
      entities.back().Groups.emplace_back(lines[i], lines[i + 1]);
    }
  }
  return entities;
}

// The sequence of entity names, compared with ASSERT before a test indexes into the entities, so a
// missing entity stops the test instead of causing an access past the end.
QStringList Types(const std::vector<Entity> &entities) {
  QStringList types;
  for (const Entity &e : entities) types << e.Type;
  return types;
}

// Wraps the body in a 100 by 100 picture, which makes picture coordinates read as percentages of a
// part when the drawing fills the frame. The file is closed when the function returns, so its
// content is on disk before an export opens the path. The directory must outlive that export, as
// QTemporaryDir removes its files when destroyed.
QString WriteSymbol(const QTemporaryDir &dir, const QString &name, const QString &body) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // XML without a declaration is read as UTF-8, so letters such as Ø in a body have to be written
  // in that encoding.
  file.write(("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' "
              "viewBox='0 0 100 100'>" +
              body + "</svg>")
                 .toUtf8());
  return path;
}

// Reads a DXF file with ezdxf's strict reader, audits it and reports what it found.
QJsonObject ReadWithEzdxf(const QString &path) {
  // Prints one JSON object on standard output. Layers are sorted because a Python set has no fixed
  // order, while the other lists keep the order of the file. Texts go through decode_dxf_unicode,
  // so an escape such as \U+2013 comes back as the character itself.
  static const char *script = R"(
import sys, json, ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
msp = doc.modelspace()
counts = {}
for e in msp:
    counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
print(json.dumps({
    "errors": [str(e.message) for e in auditor.errors],
    "fixes": [str(f.message) for f in auditor.fixes],
    "counts": counts,
    "layers": sorted({e.dxf.layer for e in msp}),
    "texts": [decode_dxf_unicode(e.text) for e in msp.query("MTEXT")],
    "polylines": [[len(list(p.points())), p.is_closed] for p in msp.query("POLYLINE")],
    "faces": [[list(f.dxf.get(k)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")] for f in msp.query("3DFACE")],
    "lines": [[list(l.dxf.start), list(l.dxf.end), l.dxf.layer, l.dxf.color] for l in msp.query("LINE")],
    "ellipses": [[list(e.dxf.center), list(e.dxf.major_axis), e.dxf.ratio] for e in msp.query("ELLIPSE")],
}))
)";
  QProcess python;
  // With -c, Python puts the path in sys.argv[1]. An argument list rather than a shell command
  // means the script and path need no quoting.
  python.start("/usr/bin/python3", {"-c", script, path});
  EXPECT_TRUE(python.waitForFinished(60000));
  // If the script fails, its output does not parse and the returned object is empty. Missing
  // "errors" and "fixes" then read as empty arrays, equal to what the callers expect, so this
  // check is what reports the failure.
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QJsonArray Point(double x, double y, double z) { return {x, y, z}; }

} // namespace

// Width is a minimum, filled with blanks on the left, and longer results are not cut. Precision
// counts significant digits, not decimals: 100.26 with four digits becomes 100.3.
TEST(Dxf, GeneralNumberFormat) {
  struct Case {
    double value;
    int width, precision;
    const char *expected;
  };
  // The exponent form starts when the rounded value has more integer digits than the precision, so
  // 1234.56 stays 1235 but 12345.6 becomes 1.235E4. With 15 digits, 123456789012345 still fits and
  // 1e15, which has 16, does not. At the small end 0.00012346 stays a plain decimal, while
  // 0.0000025 turns into an exponent.
  const Case cases[] = {
      {3, 4, 4, "   3"},
      {12345.6, 4, 4, "1.235E4"},
      {-12345.6, 4, 4, "-1.235E4"},
      {0, 4, 4, "   0"},
      {-3, 4, 4, "  -3"},
      {0.5, 4, 4, " 0.5"},
      {1234.4, 4, 4, "1234"},
      {1234.56, 4, 4, "1235"},
      {9999.6, 4, 4, " 1E4"}, // rounds up to five integer digits
      {100.26, 4, 4, "100.3"},
      {-0.04, 4, 4, "-0.04"},
      {0.00012346, 4, 4, "0.0001235"},
      {0.000001, 4, 4, "1E-6"},
      {-0.0000025, 4, 4, "-2.5E-6"},
      {0.1 + 0.2, 0, 15, "0.3"},
      {1.0 / 3, 0, 15, "0.333333333333333"},
      {-500, 0, 15, "-500"},
      {123456789012345, 0, 15, "123456789012345"},
      {1e15, 0, 15, "1E15"},
      {2 * M_PI, 0, 15, "6.28318530717959"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FormatGeneral(c.value, c.width, c.precision).toStdString(), c.expected) << c.value;
}

TEST(Dxf, EmptyModelGivesTheFrameOfAFile) {
  // A fixed time makes the whole output comparable. The 59 seconds show that the minute is cut,
  // not rounded: the comment line has 14:05. The expected date goes through FormatShortDate
  // because its form depends on the format settings.
  const QDateTime when(QDate(2024, 3, 9), QTime(14, 5, 59));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const TDxfModel empty;
  TDXFExporter exporter(empty);
  exporter.SetTimeStamp(when);
  exporter.Write(buffer, {.PosX = true, .PosY = false, .PosZ = true});
  EXPECT_EQ(QString::fromLatin1(bytes), "999\r\nSolvo, Autocad Export - " + FormatShortDate(when) +
                                            ", 14:05\r\n"
                                            "0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n"
                                            "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                                            "0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

// In a 3DFACE the second digit of a code is the corner: 10 to 13 hold X, 20 to 23 Y and 30 to 33
// Z. DXF Z points up, so model height y goes to the 30s and model depth z to the 20s.
TEST(Dxf, FacesCarryTheAxisSigns) {
  // A casing 2000 long, 500 high and 1000 deep at the origin; with heights written upwards.
  TDxfModel model;
  model.Parts.push_back(Box(TDxfPartKind::Casing, 0, 0, 0, 2000, 500, 1000));
  const QChar separator = FormatSettings().DecimalSeparator;
  FormatSettings().DecimalSeparator = ','; // the file keeps its "." whatever the language
  const std::vector<Entity> faces = Entities(Written(model));
  // The separator is put back before the first ASSERT, which leaves the test at once on failure
  // and would otherwise carry the comma into later tests.
  FormatSettings().DecimalSeparator = separator;

  ASSERT_EQ(Types(faces), QStringList(6, "3DFACE"));
  for (const Entity &f : faces) {
    EXPECT_EQ(f.Value("8"), "v-5721-CASING");
    EXPECT_EQ(f.Value("62"), "8");
  }
  const Entity &back = faces[1], &bottom = faces[2], &top = faces[3];
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::number(i);
    EXPECT_EQ(back.Value("2" + n), "1000") << "back corners, depth";
    // Negating a height of 0 has to give "0", not "-0".
    EXPECT_EQ(top.Value("3" + n), "0") << "top corners, model y 0";
    EXPECT_EQ(bottom.Value("3" + n), "-500") << "bottom corners, model y 500";
  }

  // Vertex 5 (2000, 500, 1000) is the third corner of the back face.
  struct Case {
    bool x, y, z;
    const char *cx, *cy, *cz;
  };
  // The first row keeps the signs and the others negate one axis each, so a flag applied to the
  // wrong axis shows up. The third corner has codes 12, 22 and 32.
  const Case cases[] = {{true, true, true, "2000", "500", "1000"},
                        {false, true, true, "-2000", "500", "1000"},
                        {true, false, true, "2000", "-500", "1000"},
                        {true, true, false, "2000", "500", "-1000"}};
  for (const Case &c : cases) {
    const Entity face = Entities(Written(model, c.x, c.y, c.z))[1];
    EXPECT_EQ(face.Value("12"), c.cx);
    EXPECT_EQ(face.Value("32"), c.cy) << "model y is DXF Z";
    EXPECT_EQ(face.Value("22"), c.cz) << "model z is DXF Y";
  }
}

TEST(Dxf, FacesLeftOutSplitAndColouredByKind) {
  TDxfPart part;
  part.Vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {-5, 5, 0}};
  // Three faces go in and four come out: the one tagged -1 is dropped, the triangle gives one, and
  // the five corners fan out from corner 0 into (0,1,2), (0,2,3) and (0,3,4). A 3DFACE has four
  // corners, so a triangle fills the fourth with its third.
  part.Faces = {{{0, 1, 2, 3}, -1}, {{0, 1, 2}, 0}, {{0, 1, 2, 3, 4}, 0}};
  TDxfModel model;
  model.Parts.push_back(part);
  const std::vector<Entity> faces = Entities(Written(model));
  ASSERT_EQ(Types(faces), QStringList(4, "3DFACE")) << "a tagged face is left out";
  EXPECT_EQ(faces[0].Value("13"), faces[0].Value("12")) << "a triangle repeats its corner";
  EXPECT_EQ(faces[0].Value("33"), faces[0].Value("32"));
  EXPECT_EQ(faces[3].Value("11"), "0") << "the fan's last triangle: corners 0, 3 and 4";
  EXPECT_EQ(faces[3].Value("12"), "-5");

  struct Case {
    TDxfPartKind kind;
    const char *layer, *colour;
  };
  // The casing alone has a layer of its own, so function and connection parts are told apart from
  // the rest by colour.
  const Case cases[] = {{TDxfPartKind::Function, "v-5721-", "0"},
                        {TDxfPartKind::Connection, "v-5721-", "1"},
                        {TDxfPartKind::Casing, "v-5721-CASING", "8"},
                        {TDxfPartKind::Special, "v-5721-", "8"},
                        {TDxfPartKind::Other, "v-5721-", "8"}};
  for (const Case &c : cases) {
    TDxfModel one;
    one.Parts.push_back(Box(c.kind, 0, 0, 0, 1, 1, 1));
    const Entity face = Entities(Written(one))[0];
    EXPECT_EQ(face.Value("8"), c.layer);
    EXPECT_EQ(face.Value("62"), c.colour);
  }
}

TEST(Dxf, ConnectionMarkerLines) {
  TDxfPart supply;
  supply.Kind = TDxfPartKind::Connection;
  supply.Lines = {{{3, 0.5, 12345.6}, {100.26, 0.5, 7}}, {{1, 2, 3}, {4, 5, 6}}};
  TDxfModel model;
  model.Parts.push_back(supply);
  const std::vector<Entity> lines = Entities(Written(model));
  ASSERT_EQ(Types(lines), QStringList({"LINE", "LINE"}));
  // The whole list is compared, so an extra group or a changed order fails too. Marker coordinates
  // use width 4 and four significant digits: depth 12345.6 becomes 1.235E4, 3 is padded to four
  // characters, and height 0.5 is negated to -0.5, which fills the width already.
  const std::vector<Pair> expected = {{"8", "LAYER_NAME"}, {"10", "   3"}, {"20", "1.235E4"}, {"30", "-0.5"},
                                      {"11", "100.3"},     {"21", "   7"}, {"31", "-0.5"},    {"62", "1"}};
  EXPECT_EQ(lines[0].Groups, expected);
}

TEST(Dxf, SymbolsSpanTheFrontOfTheirPart) {
  QTemporaryDir dir;
  // The picture's extent is its frame; the line runs from its top-left corner to (100, 50).
  const QString symbol = WriteSymbol(dir, "s.svg",
                                     "<rect x='0' y='0' width='100' height='100'/>"
                                     "<line x1='0' y1='0' x2='100' y2='50'/>");
  // A part 400 long and 600 high at x 100, y 200 (its top), front at z 30; heights upwards,
  // so the part spans x 100 to 500 and DXF Z -200 (top) down to -800.
  struct Case {
    TDxfPartKind kind;
    bool hflip, vflip;
    const char *x1, *z1, *x2, *z2;
  };
  // The 100 by 100 frame is stretched to 400 by 600, so x is 100 + 4 * px and Z is -(200 + 6 *
  // py). The end (100, 50) lands at x 500 and Z -500. A horizontal flip swaps x 100 and 500. A
  // vertical flip moves the start from -200 to -800 but leaves the end, at half height, where it
  // is.
  const Case cases[] = {
      {TDxfPartKind::Function, false, false, " 100", "-200", " 500", "-500"},
      {TDxfPartKind::Function, true, false, " 500", "-200", " 100", "-500"},
      {TDxfPartKind::Function, false, true, " 100", "-800", " 500", "-500"},
      {TDxfPartKind::Function, true, true, " 500", "-800", " 100", "-500"},
      {TDxfPartKind::Special, true, true, " 100", "-200", " 500", "-500"}, // has no flips
  };
  for (const Case &c : cases) {
    TDxfPart part = Box(c.kind, 100, 200, 30, 400, 600, 500);
    // Without faces the section holds just the symbol's entities: the frame takes indexes 0 to 5
    // and the line is index 6.
    part.Faces.clear();
    part.Symbol = symbol;
    part.HFlip = c.hflip;
    part.VFlip = c.vflip;
    TDxfModel model;
    model.Parts.push_back(part);
    const std::vector<Entity> entities = Entities(Written(model));
    ASSERT_EQ(Types(entities).join(' '), "POLYLINE VERTEX VERTEX VERTEX VERTEX SEQEND LINE");
    // Code 20 is the same at both ends, because a symbol lies flat in the plane of the part's
    // front at z 30.
    const std::vector<Pair> expected = {{"8", "v-5721-"}, {"10", c.x1},   {"20", "  30"}, {"30", c.z1},
                                        {"11", c.x2},     {"21", "  30"}, {"31", c.z2},   {"62", "1"}};
    EXPECT_EQ(entities[6].Groups, expected) << c.hflip << c.vflip;
  }

  // Heights downwards (PosY true): the picture's top row lands on the part's lower edge.
  TDxfPart part = Box(TDxfPartKind::Function, 100, 200, 30, 400, 600, 500);
  part.Faces.clear();
  part.Symbol = symbol;
  TDxfModel model;
  model.Parts.push_back(part);
  // Z now equals model y and runs from 200 to 800. The picture's top row goes to 800, the highest
  // Z, so the picture still stands upright in the drawing.
  EXPECT_EQ(Entities(Written(model, true, true, true))[6].Value("30"), " 800");
}

TEST(Dxf, SymbolRecordsBecomeEntities) {
  QTemporaryDir dir;
  TDxfPart part = Box(TDxfPartKind::Function, 0, 0, 0, 100, 100, 100);
  part.Faces.clear();
  // The shapes span 0 to 100 both ways, like the part, so the scale is 1 and picture coordinates
  // reappear unchanged apart from the negated height.
  part.Symbol = WriteSymbol(dir, "s.svg",
                            "<polyline points='0,0 100,0 100,100'/>"
                            "<polygon points='0,0 50,100 100,0'/>"
                            "<image x='0' y='0' width='10' height='10'/>"
                            "<text x='10' y='20'>Tilluft Ø 315 – {A}</text>"
                            "<circle cx='50' cy='50' r='20'/>");
  TDxfModel model;
  model.Parts.push_back(part);
  const QByteArray bytes = Written(model);
  const std::vector<Entity> e = Entities(bytes);
  ASSERT_EQ(Types(e).join(' '), "POLYLINE VERTEX VERTEX VERTEX SEQEND "
                                "POLYLINE VERTEX VERTEX VERTEX SEQEND "
                                "POLYLINE VERTEX VERTEX VERTEX VERTEX SEQEND MTEXT ELLIPSE");
  // Code 70 is a sum of flags: 8 marks a 3D polyline and 1 a closed one, hence 9 for the polygon
  // and the image outline. On a VERTEX, 32 marks a corner of a 3D polyline.
  EXPECT_EQ(e[0].Value("70"), "8") << "open";
  EXPECT_EQ(e[5].Value("70"), "9") << "closed";
  EXPECT_EQ(e[10].Value("70"), "9") << "an image is its closed outline";
  EXPECT_EQ(e[1].Value("70"), "32");
  // The corners are in the VERTEX records; the POLYLINE itself has a plain "0.0" here, without the
  // padding of the other coordinates.
  EXPECT_EQ(e[0].Value("10"), "0.0");

  const Entity &text = e[16];
  EXPECT_EQ(text.Value("100"), "AcDbEntity");
  EXPECT_EQ(text.Value("100", 1), "AcDbMText");
  EXPECT_EQ(text.Value("10"), "  10");
  EXPECT_EQ(text.Value("30"), " -20");
  EXPECT_EQ(text.Value("40"), "20");
  // The width is 10 for each of the 19 characters of the original text, before escapes and
  // backslashes make the written string longer.
  EXPECT_EQ(text.Value("41"), "190") << "19 characters";
  EXPECT_EQ(text.Value("71"), "7");
  EXPECT_EQ(text.Value("1"), QString::fromLatin1("Tilluft \xD8 315 \\U+2013 \\{A\\}"))
      << "Windows-1252, other characters escaped, braces quoted";

  const Entity &ellipse = e[17];
  EXPECT_EQ(ellipse.Value("10"), "  50");
  EXPECT_EQ(ellipse.Value("30"), " -50");
  EXPECT_EQ(ellipse.Value("40"), "1") << "a circle stays round";
  // The end parameter is a full turn, 2 pi with 15 significant digits, so the ellipse is closed.
  EXPECT_EQ(ellipse.Value("42"), "6.28318530717959");
}

TEST(Dxf, SymbolWithoutExtentStaysFinite) {
  QTemporaryDir dir;
  TDxfPart part = Box(TDxfPartKind::Function, 100, 0, 0, 400, 600, 100);
  part.Faces.clear();
  // A vertical line makes the picture 0 wide, so there is no width to scale by. Across, both ends
  // fall on x 100; the height still scales as usual, from 0 to -600.
  part.Symbol = WriteSymbol(dir, "s.svg", "<line x1='20' y1='0' x2='20' y2='100'/>");
  TDxfModel model;
  model.Parts.push_back(part);
  const Entity line = Entities(Written(model))[0];
  EXPECT_EQ(line.Value("10"), " 100") << "no extent across: the line lies on the left edge";
  EXPECT_EQ(line.Value("11"), " 100");
  EXPECT_EQ(line.Value("31"), "-600");
}

TEST(Dxf, UnreadableSymbolLeavesNoFile) {
  QTemporaryDir dir;
  TDxfPart part = Box(TDxfPartKind::Function, 0, 0, 0, 1, 1, 1);
  part.Symbol = dir.filePath("missing.svg");
  TDxfModel model;
  model.Parts.push_back(part);
  const QString out = dir.filePath("unit.dxf");
  TDXFExporter exporter(model);
  // The symbol cannot be read, so the export has to throw and leave nothing at the target path,
  // not even a partial file. The second case fails on the target itself, whose folder does not
  // exist.
  EXPECT_THROW(exporter.MakeFile(out, {.PosX = true, .PosY = false, .PosZ = true}), EError);
  EXPECT_FALSE(QFile::exists(out));
  const TDxfModel empty;
  EXPECT_THROW(
      TDXFExporter(empty).MakeFile(dir.filePath("no/such/folder/x.dxf"), {.PosX = true, .PosY = false, .PosZ = true}),
      EError);
}

TEST(Dxf, EzdxfReadsTheFile) {
  QTemporaryDir dir;
  TDxfModel model;
  model.Parts.push_back(Box(TDxfPartKind::Casing, 0, 0, 0, 2000, 1300, 1000));
  TDxfPart function = Box(TDxfPartKind::Function, 100, 200, 30, 400, 600, 940);
  function.Symbol = WriteSymbol(dir, "s.svg",
                                "<rect x='0' y='0' width='100' height='100'/>"
                                "<line x1='0' y1='0' x2='100' y2='50'/>"
                                "<polyline points='10,10 20,20 30,10'/>"
                                "<polygon points='40,40 60,40 60,60 40,60'/>"
                                "<text x='10' y='90'>Tilluft Ø 315 – ä</text>"
                                "<circle cx='50' cy='50' r='20'/>");
  model.Parts.push_back(function);
  TDxfPart supply = Box(TDxfPartKind::Connection, 100, -300, 200, 400, 300, 400);
  // The cross joins opposite corners of the part's top face, half a unit above it: the top is at y
  // -300 and the lines at -300.5, which becomes Z 300.5.
  supply.Lines = {{{100, -300.5, 200}, {500, -300.5, 600}}, {{500, -300.5, 200}, {100, -300.5, 600}}};
  model.Parts.push_back(supply);
  TDxfPart cylinder; // two cap faces left out, a side face and a triangle
  cylinder.Vertices = {{0, 0, 0}, {0, 100, 0}, {50, 100, 0}, {50, 0, 0}};
  cylinder.Faces = {{{0, 1, 2, 2}, -1}, {{1, 2, 3, 3}, -1}, {{0, 1, 2, 3}, 0}, {{0, 1, 2}, 0}};
  model.Parts.push_back(cylinder);

  const QString path = dir.filePath("unit.dxf");
  // ASSERT ends the test if the export throws, so the Python reader is not started on a file that
  // was not written.
  ASSERT_NO_THROW(TDXFExporter(model).MakeFile(path, {.PosX = true, .PosY = false, .PosZ = true}));
  const QJsonObject read = ReadWithEzdxf(path);

  EXPECT_EQ(read["errors"].toArray(), QJsonArray());
  EXPECT_EQ(read["fixes"].toArray(), QJsonArray());
  // Faces add up in part order: casing, function and connection have six each, and the cylinder
  // keeps two of its four. The symbol adds one line to the connection's two, and its rectangle,
  // polyline and polygon make three polylines.
  const QJsonObject expectedCounts{
      {"3DFACE", 6 + 6 + 6 + 2}, {"LINE", 1 + 2}, {"POLYLINE", 3}, {"MTEXT", 1}, {"ELLIPSE", 1}};
  EXPECT_EQ(read["counts"].toObject(), expectedCounts);
  EXPECT_EQ(read["layers"].toArray(), QJsonArray({"LAYER_NAME", "v-5721-", "v-5721-CASING"}));
  EXPECT_EQ(read["texts"].toArray(), QJsonArray({"Tilluft Ø 315 – ä"}));
  // Number of points and closed flag, in file order: rectangle, open polyline, polygon.
  EXPECT_EQ(read["polylines"].toArray(), QJsonArray({QJsonArray{4, true}, QJsonArray{3, false}, QJsonArray{4, true}}));

  // The casing's front face: model (x, y, z) is DXF (x, z, -y).
  EXPECT_EQ(read["faces"].toArray()[0].toArray(),
            QJsonArray({Point(0, 0, 0), Point(0, 0, -1300), Point(2000, 0, -1300), Point(2000, 0, 0)}));
  // The symbol's line from the part's top-left corner, then the connection's cross.
  const QJsonArray lines = read["lines"].toArray();
  // The end follows from the stretch by 4 across and 6 down: x is 100 + 100 * 4 = 500 and Z is
  // -(200 + 50 * 6) = -500.
  EXPECT_EQ(lines[0].toArray(), QJsonArray({Point(100, 30, -200), Point(500, 30, -500), "v-5721-", 1}));
  EXPECT_EQ(lines[1].toArray(), QJsonArray({Point(100, 200, 300.5), Point(500, 600, 300.5), "LAYER_NAME", 1}));
  // The circle stretched over 400 x 600: an ellipse standing 120 high and 80 wide.
  const QJsonArray ellipse = read["ellipses"].toArray()[0].toArray();
  EXPECT_EQ(ellipse[0].toArray(), Point(300, 30, -500));
  // DXF gives the major axis as a vector from the centre, so this is half the height: radius 20
  // times 6. It may point up or down, hence the absolute value. The ratio is minor to major and at
  // most 1, so the longer, vertical half has to be the major axis.
  EXPECT_EQ(std::abs(ellipse[1].toArray()[2].toDouble()), 120);
  // 2/3 has no finite decimal form, so the value read from the text is compared with a small
  // tolerance.
  EXPECT_NEAR(ellipse[2].toDouble(), 80.0 / 120, 1e-12);
}

// Each delivered symbol converts, on a part of a unit body's size, into a file that ezdxf
// reads without complaint.
TEST(Dxf, EverySymbolExportsCleanly) {
  const QDir symbols(QStringLiteral(SOLVO_TEST_DATA_DIR "/../../resources/graphics"));
  const QStringList files = symbols.entryList({"*.svg"}, QDir::Files);
  // Stops with a clear failure if the folder is missing or holds no symbols, before an empty model
  // is exported.
  ASSERT_FALSE(files.isEmpty());
  TDxfModel model;
  double x = 0;
  for (const QString &name : files) {
    TDxfPart part = Box(TDxfPartKind::Function, x, 0, 30, 2040, 1240, 1020);
    part.Symbol = symbols.filePath(name);
    // Files with "body" in their name are mirrored, so the batch can cover flipped symbols as well
    // as plain ones.
    part.HFlip = name.contains("body");
    model.Parts.push_back(part);
    // The step exceeds the part length of 2040, so neighbouring parts stay 60 apart and do not
    // overlap.
    x += 2100;
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("symbols.dxf");
  ASSERT_NO_THROW(TDXFExporter(model).MakeFile(path, {.PosX = true, .PosY = false, .PosZ = true}));
  const QJsonObject read = ReadWithEzdxf(path);
  EXPECT_EQ(read["errors"].toArray(), QJsonArray());
  EXPECT_EQ(read["fixes"].toArray(), QJsonArray());
  const QJsonObject counts = read["counts"].toObject();
  // Each part is a box with six faces, so this number is exact. The symbols' own shapes vary, so
  // the checks below set lower limits, for lines and ellipses over the whole set rather than per
  // symbol.
  EXPECT_EQ(counts["3DFACE"].toInt(), 6 * files.size());
  EXPECT_GE(counts["POLYLINE"].toInt(), files.size()) << "every symbol has its frame";
  EXPECT_GT(counts["LINE"].toInt(), 0);
  EXPECT_GT(counts["ELLIPSE"].toInt(), 0);
}
