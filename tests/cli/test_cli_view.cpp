// solvo-cli agg view: the 3D view rendered with no display (EGL on Mesa's software renderer),
// judged by simple facts of the picture.
#include "clirun.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double Pi = 3.14159265358979323846;

class CliView : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Home = new QTemporaryDir;
    // One unit of the middle size, connected at the side, with dampers.
    ASSERT_EQ(Run({"project", "new", "Hus"}).Code, 0);
    ASSERT_EQ(Run({"agg", "new", "Hus", "LB 01"}).Code, 0);
    const TResult set = Run({"agg", "set", "Hus", "LB 01", "flow_sa=0.5", "flow_ea=0.5", "delivery=7"});
    ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
  }
  static void TearDownTestSuite() {
    delete Home;
    Home = nullptr;
  }
  static TResult Run(const QStringList &args) { return RunCli(SOLVO_CLI, Home->path(), args, true); }

  static QTemporaryDir *Home;
};
QTemporaryDir *CliView::Home = nullptr;

struct TView {
  QImage Picture;
  double Length = 0, Height = 0, Depth = 0, Distance = 0; // mm
};

// Renders and reads back what the command reports: picture, model extent, camera distance.
TView Render(const QString &home, const QStringList &extra, const QString &file) {
  TView v;
  const TResult r = RunCli(SOLVO_CLI, home, QStringList{"agg", "view", "Hus", "LB 01", "--out", file} + extra, true);
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  const QStringList fields = r.Out.trimmed().split('\t');
  EXPECT_EQ(fields.size(), 4) << r.Out.toStdString();
  if (fields.size() != 4) return v;
  const QStringList extent = fields[2].section(' ', 0, 4).split(" x ");
  v.Length = extent.value(0).toDouble();
  v.Height = extent.value(1).toDouble();
  v.Depth = extent.value(2).toDouble();
  v.Distance = fields[3].section(' ', 0, 0).toDouble();
  v.Picture = QImage(file).convertToFormat(QImage::Format_RGB32);
  return v;
}

bool IsBackground(QRgb p) { return qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250; }

double CoveredShare(const QImage &image) {
  long covered = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) covered += !IsBackground(image.pixel(x, y));
  return double(covered) / (double(image.width()) * image.height());
}

// Share of pixels where the picture and the other one mirrored left to right disagree about
// what is model, against the pixels that either covers.
double MirrorMismatch(const QImage &a, const QImage &b) {
  const QImage mirrored = b.mirrored(true, false);
  long differ = 0, either = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const bool inA = !IsBackground(a.pixel(x, y)), inB = !IsBackground(mirrored.pixel(x, y));
      differ += inA != inB;
      either += inA || inB;
    }
  return either ? double(differ) / either : 1;
}

// The share of the frame that a box's face w x h (mm) at distance z (mm) from the camera
// covers in the 45° perspective of the view.
double FaceShare(double w, double h, double z, int width, int height) {
  const double f = 1 / std::tan(22.5 * Pi / 180), aspect = double(width) / height;
  const double pw = std::min(1.0, f / aspect * w / z / 2), ph = std::min(1.0, f * h / z / 2);
  return pw * ph;
}

} // namespace

TEST_F(CliView, FrontViewOnWhiteCoversTheExpectedShareAndTurningMirrorsIt) {
  const TView front = Render(Home->path(), {"--size", "400x300"}, Home->filePath("front.png"));
  ASSERT_FALSE(front.Picture.isNull());
  EXPECT_EQ(front.Picture.size(), QSize(400, 300));
  // White background: the corners and the rim of the frame.
  for (const QPoint p : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299), QPoint(200, 2)})
    EXPECT_TRUE(IsBackground(front.Picture.pixel(p))) << p.x() << "," << p.y();
  ASSERT_GT(front.Length, 1000);
  ASSERT_GT(front.Distance, front.Depth);

  // Seen from the front the unit covers about its front face: no more than the model's
  // bounding box's near face, and most of it (connections and legs do not fill their box).
  const double share = CoveredShare(front.Picture);
  const double boxShare = FaceShare(front.Length, front.Height, front.Distance - front.Depth / 2, 400, 300);
  EXPECT_LT(share, boxShare * 1.05) << share << " " << boxShare;
  EXPECT_GT(share, boxShare * 0.6) << share << " " << boxShare;

  // Turned half round about the vertical axis: the same outline, mirrored.
  const TView back = Render(Home->path(), {"--size", "400x300", "--rot-y", "180"}, Home->filePath("back.png"));
  EXPECT_LT(MirrorMismatch(front.Picture, back.Picture), 0.08);
  // A quarter turn shows the end: narrower than the front by about depth / length.
  const TView side = Render(Home->path(), {"--size", "400x300", "--rot-y", "90"}, Home->filePath("side.png"));
  const double sideShare = CoveredShare(side.Picture);
  EXPECT_LT(sideShare, share * 0.8);
  EXPECT_GT(MirrorMismatch(front.Picture, side.Picture), 0.2);
  // From above (the top turned toward the camera) the picture differs from the front too.
  const TView above = Render(Home->path(), {"--size", "400x300", "--rot-x", "-90"}, Home->filePath("above.png"));
  EXPECT_GT(CoveredShare(above.Picture), 0.02);
  EXPECT_GT(MirrorMismatch(front.Picture, above.Picture.mirrored(true, false)), 0.1);
}

TEST_F(CliView, TheDefaultSizeIsThePreviewsAndSymbolsShowOnTheFront) {
  const TView v = Render(Home->path(), {}, Home->filePath("default.png"));
  ASSERT_FALSE(v.Picture.isNull());
  EXPECT_EQ(v.Picture.size(), QSize(624, 387));
  // The symbols' lines show through the casing's glass: darker pixels in the middle, where the
  // plain faces are light grey.
  long dark = 0;
  for (int y = 100; y < 290; ++y)
    for (int x = 100; x < 520; ++x) dark += qGray(v.Picture.pixel(x, y)) < 140;
  EXPECT_GT(dark, 120);
}

TEST_F(CliView, BadArgumentsAreRefusedWithTheirReason) {
  const QString png = Home->filePath("bad.png");
  const struct {
    QStringList args;
    const char *says;
  } cases[] = {
      {{"agg", "view", "Hus", "LB 01"}, "missing --out"},
      {{"agg", "view", "Hus", "LB 01", "--out", Home->filePath("bad.svg")}, ".png"},
      {{"agg", "view", "Hus", "LB 01", "--out", png, "--rot-x", "abc"}, "--rot-x"},
      {{"agg", "view", "Hus", "LB 01", "--out", png, "--rot-y", "1000"}, "--rot-y"},
      {{"agg", "view", "Hus", "LB 01", "--out", png, "--rot-y"}, "--rot-y needs a value"},
      {{"agg", "view", "Hus", "LB 01", "--out", png, "--size", "10x10"}, "--size"},
      {{"agg", "view", "Hus", "LB 01", "--out", png, "--size", "5000x300"}, "--size"},
      {{"agg", "view", "Hus", "LB 01", "--out", png, "--size", "800*600"}, "--size"},
      {{"agg", "view", "Hus", "LB 01", "--out", png, "extra"}, "unexpected argument"},
  };
  for (const auto &c : cases) {
    const TResult r = Run(c.args);
    EXPECT_EQ(r.Code, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(c.says)) << r.Err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(png));
  // A unit that is not there, and a file that cannot be written: refused, exit status 1.
  TResult r = Run({"agg", "view", "Hus", "LB 99", "--out", png});
  EXPECT_EQ(r.Code, 1);
  EXPECT_FALSE(r.Err.isEmpty());
  r = Run({"agg", "view", "Hus", "LB 01", "--out", Home->filePath("no/such/folder/x.png")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains("x.png")) << r.Err.toStdString();
}
