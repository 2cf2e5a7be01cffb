// The 3D scene on its own: the texture bytes, the symbol bitmaps, what the mouse does to the
// view, and pictures drawn with no display (EGL on Mesa's software renderer).
#include "glscene.h"
#include "offscreengl.h"
#include "sys/errors.h"

#include <QGuiApplication>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString Graphics = QStringLiteral(SOLVO_GRAPHICS_DIR);

// The symbols' thin lines come out grey once the texture is scaled down.
bool Dark(QRgb p) { return qGray(p) < 200; }

// Share of the pixels where one picture is dark and the other not.
double DarkMismatch(const QImage &a, const QImage &b) {
  long differ = 0, dark = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const bool da = Dark(a.pixel(x, y)), db = Dark(b.pixel(x, y));
      differ += da != db;
      dark += da || db;
    }
  return dark ? double(differ) / dark : 0;
}

// One component 2000 x 1000 x 800 mm showing a symbol, centred.
std::unique_ptr<TAggregateModel> OneComponent(const QString &symbol, bool hflip) {
  auto model = std::make_unique<TAggregateModel>();
  model->AddPart(std::make_unique<TFunctionPart>(0, 0, 0, 2000, 1000, 800, symbol, hflip, false));
  model->CenterModel();
  return model;
}

} // namespace

TEST(Texture, BytesRunBottomUpInRedGreenBlue) {
  QImage bitmap(256, 256, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  bitmap.setPixel(0, 255, qRgb(10, 20, 30));   // bottom left
  bitmap.setPixel(255, 255, qRgb(40, 50, 60)); // bottom right: the last column too
  bitmap.setPixel(0, 0, qRgb(70, 80, 90));     // top left
  const std::vector<unsigned char> bytes = TTexture::TextureBytes(bitmap);
  ASSERT_EQ(bytes.size(), 196608u);
  EXPECT_EQ((std::vector<int>{bytes[0], bytes[1], bytes[2]}), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ((std::vector<int>{bytes[765], bytes[766], bytes[767]}), (std::vector<int>{40, 50, 60}));
  const size_t lastRow = 255 * 256 * 3;
  EXPECT_EQ((std::vector<int>{bytes[lastRow], bytes[lastRow + 1], bytes[lastRow + 2]}), (std::vector<int>{70, 80, 90}));
}

TEST(Texture, SymbolBitmapsAreStretchedAndMirrored) {
  const QString fan = Graphics + "/flakt.svg";
  const QImage plain = SymbolBitmap(fan, false, false);
  ASSERT_EQ(plain.size(), QSize(256, 256));
  EXPECT_FALSE(plain.hasAlphaChannel());
  EXPECT_EQ(SymbolBitmap(fan, true, false), plain.mirrored(true, false));
  EXPECT_EQ(SymbolBitmap(fan, false, true), plain.mirrored(false, true));
  EXPECT_EQ(SymbolBitmap(fan, true, true), plain.mirrored(true, true));
  // Not white all over: the symbol was drawn.
  long dark = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) dark += Dark(plain.pixel(x, y));
  EXPECT_GT(dark, 200);
  EXPECT_TRUE(SymbolBitmap(Graphics + "/no-such-symbol.svg", false, false).isNull());
  EXPECT_TRUE(SymbolBitmap(fan, false, false, 200).isNull()) << "a side that is no power of two";
}

TEST(ViewState, TheMouseTurnsPansAndZoomsAsItShould) {
  const struct {
    bool left, right;
    int dx, dy;
    double rotX, rotY, transX, transY, transZ;
    bool acted;
  } cases[] = {
      {true, true, 0, 60, 0, 0, 0, 0, 36, true},       // both buttons, 60 px down: one unit away
      {true, false, 40, 0, 0, -10, 0, 0, 35, true},    // a quarter degree a pixel
      {true, false, 0, -8, -2, 0, 0, 0, 35, true},     //
      {false, true, 120, -60, 0, 0, 1, 0.5, 35, true}, // panning: 120 px a unit
      {true, false, 1, 1, 0, 0, 0, 0, 35, false},      // 2 px in all: a click, nothing moves
      {true, false, 0, -2, 0, 0, 0, 0, 35, false},     //
      {false, false, 30, 30, 0, 0, 0, 0, 35, false},   // no button
      {true, false, -1480, 0, 0, 10, 0, 0, 35, true},  // 370° round: kept within one turn
  };
  for (const auto &c : cases) {
    TViewState v;
    EXPECT_EQ(v.Drag(c.left, c.right, c.dx, c.dy), c.acted) << c.dx << "," << c.dy;
    EXPECT_NEAR(v.FrotX, c.rotX, 1e-9);
    EXPECT_NEAR(v.FrotY, c.rotY, 1e-9);
    EXPECT_NEAR(v.FtransX, c.transX, 1e-9);
    EXPECT_NEAR(v.FtransY, c.transY, 1e-9);
    EXPECT_NEAR(v.FtransZ, c.transZ, 1e-9);
  }
  TViewState v;
  v.Wheel(120);
  EXPECT_NEAR(v.FtransZ, 37, 1e-9) << "a wheel notch moves the model two units away";
}

TEST(Scene, TheDistanceShowsLongUnitsWholeAndNeverComesNearer) {
  TAggregateModel small;
  small.AddPart(std::make_unique<TCasingPart>(QRect(0, 0, 1000, 600), 500));
  small.CenterModel();
  EXPECT_EQ(TAggregateScene(small).FittingDistance(624.0 / 387), 35);
  TAggregateModel large;
  large.AddPart(std::make_unique<TCasingPart>(QRect(0, 0, 6000, 2000), 1800));
  large.CenterModel();
  const double d = TAggregateScene(large).FittingDistance(624.0 / 387);
  // 30 units (3 m) of half length must fit in the 45° view (wider than high here).
  EXPECT_GT(d, 9 + 30 / (std::tan(22.5 * 3.14159265358979 / 180) * 624 / 387));
}

TEST(Scene, TheSymbolShowsOnTheFrontMirroredWhenFlipped) {
  const QString fan = Graphics + "/flakt.svg";
  auto plain = OneComponent(fan, false), flipped = OneComponent(fan, true);
  QImage a, b;
  try {
    a = RenderAggregateView(*plain, 320, 200, 0, 0);
    b = RenderAggregateView(*flipped, 320, 200, 0, 0);
  } catch (const EError &e) {
    FAIL() << e.Message().toStdString();
  }
  ASSERT_EQ(a.size(), QSize(320, 200));
  EXPECT_EQ(a.pixel(0, 0) & 0xffffff, 0xffffffu) << "white background";
  long dark = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) dark += Dark(a.pixel(x, y));
  EXPECT_GT(dark, 100) << "the symbol's lines";
  EXPECT_LT(DarkMismatch(a, b.mirrored(true, false)), 0.25);
  EXPECT_GT(DarkMismatch(a, b), 0.25) << "the symbol is not symmetric, so flipping shows";
}

TEST(Scene, AnUnreadableSymbolLeavesThePartPlain) {
  auto model = OneComponent(Graphics + "/no-such-symbol.svg", false);
  TOffscreenGL gl(64, 64);
  TAggregateScene scene(*model);
  // Turned, so that the plain white faces differ in their light from the background.
  scene.View.FrotX = 20;
  scene.View.FrotY = 30;
  scene.Init();
  scene.Prepare();
  scene.SetViewport(64, 64);
  scene.Draw();
  EXPECT_EQ(scene.MissingSymbols(), QStringList{Graphics + "/no-such-symbol.svg"});
  EXPECT_EQ(scene.TakeGLError(), 0u);
  const QImage picture = gl.ReadPixels();
  int shaded = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) shaded += qGray(picture.pixel(x, y)) < 250;
  EXPECT_GT(shaded, 64 * 64 / 20) << "the part is drawn";
  scene.FreePartTextures();
}

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv); // fonts and painting for the symbols
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
