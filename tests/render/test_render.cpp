// The drawing painted with QPainter: sizes at a scale, colours where the picture puts them,
// mirrored symbols, and the font the texts fall back to.
#include "drawingfile.h"
#include "drawingpainter.h"
#include "export/drawingformat.h"
#include "sys/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A symbol black in its left half only, so a mirror shows.
QString HalfBlackSymbol(const QTemporaryDir &dir) {
  const QString path = dir.filePath("half.svg");
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
             "<rect x='0' y='0' width='50' height='100' fill='#000'/></svg>");
  return path;
}

bool IsBlack(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40; }

} // namespace

TEST(DrawingPainter, SizeColoursAndMirroredSymbols) {
  QTemporaryDir dir;
  const QString symbol = HalfBlackSymbol(dir);
  TDrawingPicture picture;
  picture.Width = 2540; // 2540 mm at 1:10 is 254 mm: 960 pixels at 96 dpi
  picture.Height = 1270;
  const TRgb red{240, 45, 37};
  picture.Rectangle(QRectF(100, 100, 400, 400), &red);
  picture.Symbol(symbol, QRectF(1000, 100, 400, 400), false, false);
  picture.Symbol(symbol, QRectF(1600, 100, 400, 400), true, false);
  picture.Text({1270, 1000}, "2100", 60);

  const QImage image = RenderDrawing(picture, 0.1);
  EXPECT_EQ(image.size(), QSize(960, 480));
  const double px = 960.0 / 2540;
  auto at = [&](double x, double y) { return image.pixel(int(x * px), int(y * px)); };
  EXPECT_EQ(QColor(at(300, 300)), QColor(240, 45, 37));
  EXPECT_TRUE(IsBlack(at(1100, 300))); // unmirrored: black on the left
  EXPECT_FALSE(IsBlack(at(1300, 300)));
  EXPECT_FALSE(IsBlack(at(1700, 300))); // mirrored: black on the right
  EXPECT_TRUE(IsBlack(at(1900, 300)));
  // The text is painted round its centre.
  int dark = 0;
  for (int x = int(1150 * px); x < int(1390 * px); ++x)
    for (int y = int(960 * px); y < int(1040 * px); ++y) dark += IsBlack(image.pixel(x, y));
  EXPECT_GT(dark, 10);
  EXPECT_EQ(at(1270, 1200), qRgb(255, 255, 255));

  const QString png = dir.filePath("d.png");
  SaveDrawingPng(picture, 0.05, png);
  EXPECT_EQ(QImage(png).size(), QSize(480, 240));
}

TEST(DrawingPainter, TextsFallBackToTheSansSerifFont) {
  const QString family = DrawingFontFamily();
  EXPECT_FALSE(family.isEmpty());
  if (!QFontDatabase::hasFamily("Arial")) EXPECT_NE(family, "Arial");
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The file's extension names the format, in any case; the old metafile name means the SVG.
TEST(DrawingFile, ExtensionNamesTheFormat) {
  struct TCase {
    const char *Path;
    TDrawingFormat Format;
    const char *Written;
  } cases[] = {
      {"/t/a.jpg", TDrawingFormat::dfJpeg, "/t/a.jpg"}, {"/t/a.JPEG", TDrawingFormat::dfJpeg, "/t/a.JPEG"},
      {"/t/a.Bmp", TDrawingFormat::dfBmp, "/t/a.Bmp"},  {"/t/a.png", TDrawingFormat::dfPng, "/t/a.png"},
      {"/t/a.SVG", TDrawingFormat::dfSvg, "/t/a.SVG"},  {"/t/a.pdf", TDrawingFormat::dfPdf, "/t/a.pdf"},
      {"/t/a.WMF", TDrawingFormat::dfSvg, "/t/a.svg"},  {"/t/a.gif", TDrawingFormat::dfNone, "/t/a.gif"},
      {"/t/a", TDrawingFormat::dfNone, "/t/a"},         {"/t.jpg/a", TDrawingFormat::dfNone, "/t.jpg/a"},
  };
  for (const TCase &c : cases) {
    EXPECT_EQ(DrawingFormatOf(c.Path), c.Format) << c.Path;
    EXPECT_EQ(DrawingFilePath(c.Path), QString(c.Written)) << c.Path;
  }
  EXPECT_TRUE(IsVectorDrawingFormat(TDrawingFormat::dfPdf));
  EXPECT_FALSE(IsVectorDrawingFormat(TDrawingFormat::dfPng));
}

// An extension the program cannot write is refused before any file is made.
TEST(DrawingFile, UnknownExtensionWritesNothing) {
  QTemporaryDir dir;
  TDrawingPicture picture;
  picture.Width = 1000;
  picture.Height = 500;
  const QString path = dir.filePath("a.gif");
  EXPECT_THROW(SaveDrawingFile(picture, 0.05, path), EError);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(QFileInfo(SaveDrawingFile(picture, 0.05, dir.filePath("a.WMF"))).fileName(), "a.svg");
}
