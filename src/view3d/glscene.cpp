/*
 * Draws a part model with fixed-function OpenGL and turns mouse moves into a view of it. Init
 * builds one texture slot per part and switches the states on, Prepare sets the background and
 * lights, SetViewport the projection, and Draw paints a frame from the current view state. Init
 * must come before Prepare, which uploads the lights just when lighting is enabled. Draw puts back
 * the states it changes along the way, so it can be called again for the next frame. OpenGL errors
 * are gathered after these steps, and the first is held until the caller takes it.
 */
#include "glscene.h"

#include "geometry/transform.h"

#include <GL/gl.h>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
// Model millimetres per OpenGL unit.
constexpr double MmPerUnit = 100;

// frac() that keeps the sign, so a turn stays within ±360°.
double Frac(double x) { return x - std::trunc(x); }

// n & (n - 1) clears the lowest set bit, so a power of two leaves nothing: 256 & 255 is 0, but 96
// & 95 is 64.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The view as a row-vector matrix: the model scaled to OpenGL units with the drawing's
// downward y and depth z turned into OpenGL's upward y and z toward the viewer, turned by
// the mouse about its centre, then moved in front of the camera.
CMatrix ViewMatrix(const TViewState &v) {
  TTransform t;
  // Negating two axes is a half turn, not a mirroring, so the faces keep their winding and
  // back-face culling still removes the right ones.
  t.Compute_Scaling_Transform(CPoint(1 / MmPerUnit, -1 / MmPerUnit, -1 / MmPerUnit));
  TTransform step;
  step.Compute_Axis_Rotation_Transform(CPoint(0, 1, 0), -v.FrotY * Pi / 180);
  t.Compose_Transforms(step);
  step.Compute_Axis_Rotation_Transform(CPoint(1, 0, 0), -v.FrotX * Pi / 180);
  t.Compose_Transforms(step);
  // The camera sits at the origin looking down negative z, so a distance of 35 moves the model to
  // z = -35. Unturned and unpanned, the model point (0, 100, 0) mm ends at (0, -1, -35).
  step.Compute_Translation_Transform(CPoint(v.FtransX, v.FtransY, -v.FtransZ));
  t.Compose_Transforms(step);
  return t.matrix;
}

// A perspective projection for row vectors (the transpose of the usual column form).
CMatrix PerspectiveMatrix(double fovy, double aspect, double zNear, double zFar) {
  // Dividing by 360 instead of 180 gives half the angle in radians. For 45 degrees f is about
  // 2.414, so 35 units away the view reaches about 14.5 units up and down.
  const double f = 1 / std::tan(fovy * Pi / 360);
  CMatrix m;
  m.Zero();
  m.mat[0][0] = f / aspect;
  m.mat[1][1] = f;
  m.mat[2][2] = (zFar + zNear) / (zNear - zFar);
  m.mat[3][2] = 2 * zFar * zNear / (zNear - zFar);
  m.mat[2][3] = -1;
  return m;
}

// OpenGL transforms the position by the modelview matrix current at this call, so the caller must
// load the wanted matrix first. A null specular leaves that light's value as it was.
void SetLight(GLenum light, const GLfloat diffuse[4], const GLfloat *specular, const GLfloat position[4]) {
  glLightfv(light, GL_DIFFUSE, diffuse);
  if (specular) glLightfv(light, GL_SPECULAR, specular);
  glLightfv(light, GL_POSITION, position);
  glEnable(light);
}

} // namespace

// ---- TTexture ----------------------------------------------------------------------------

TTexture::TTexture(unsigned texID) : FTextureID(texID) {
  // A name passed in is adopted: the destructor deletes it just like one generated here. Both need
  // the context to be current.
  if (FTextureID == 0) {
    GLuint id = 0;
    glGenTextures(1, &id);
    FTextureID = id;
  }
}

TTexture::~TTexture() {
  const GLuint id = FTextureID;
  if (id) glDeleteTextures(1, &id);
}

void TTexture::Activate() const { glBindTexture(GL_TEXTURE_2D, FTextureID); }

std::vector<unsigned char> TTexture::TextureBytes(const QImage &image) {
  // OpenGL's first row is the picture's bottom row.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const int w = rgb.width(), h = rgb.height();
  std::vector<unsigned char> bytes(size_t(w) * h * 3);
  for (int r = 0; r < h; ++r) {
    const uchar *line = rgb.constScanLine(h - 1 - r);
    // Copied row by row because QImage pads its scan lines to four bytes, while the result is
    // packed tight.
    std::copy(line, line + size_t(w) * 3, bytes.begin() + size_t(r) * w * 3);
  }
  return bytes;
}

void TTexture::GetFromImage(const QImage &image) {
  Activate();
  // Matches the tight rows of TextureBytes: a level 2 pixels wide has 6 bytes a row, where the
  // default alignment of 4 would read 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The mipmaps: each level half the one before, down to one pixel.
  QImage level = image.convertToFormat(QImage::Format_RGB888);
  // A side of 256 takes nine levels, 0 to 8. Sixteen are enough for a side of 32768.
  for (int i = 0; i < 16; ++i) {
    const std::vector<unsigned char> bytes = TextureBytes(level);
    glTexImage2D(GL_TEXTURE_2D, i, GL_RGB, level.width(), level.height(), 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    if (level.width() == 1 && level.height() == 1) break;
    level = level.scaled(std::max(1, level.width() / 2), std::max(1, level.height() / 2), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
  }
  // This filter needs the full chain down to one pixel; with a level missing, OpenGL treats the
  // texture as incomplete and draws as if texturing were off.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The default wrap mode repeats, which would let the filter blend opposite edges of the symbol.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

QImage SymbolBitmap(const QString &file, bool hflip, bool vflip, int side) {
  if (!IsPowerOfTwo(side)) return QImage();
  QImage bitmap(side, side, QImage::Format_RGB888);
  // Transparent areas of the symbol show this white.
  bitmap.fill(Qt::white);
  if (QFileInfo(file).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
    QSvgRenderer svg(file);
    if (!svg.isValid()) return QImage();
    svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, side, side));
  } else {
    const QImage picture(file);
    if (picture.isNull()) return QImage();
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, side, side), picture);
  }
  return hflip || vflip ? bitmap.mirrored(hflip, vflip) : bitmap;
}

// ---- TViewState --------------------------------------------------------------------------

void TViewState::Turn(int dx, int dy) {
  // Four pixels make a degree, and whole turns are dropped: from 359, a dx of -8 gives 361 and
  // then 1.
  FrotY = Frac((FrotY - dx / 4.0) / 360) * 360;
  FrotX = Frac((FrotX + dy / 4.0) / 360) * 360;
}

void TViewState::Pan(int dx, int dy) {
  // 120 pixels move the model one unit, which is 100 mm. Screen y runs down and OpenGL's up, hence
  // the minus below.
  FtransX += dx / 120.0;
  FtransY -= dy / 120.0;
}

void TViewState::Zoom(int dy) { FtransZ += dy / 60.0; }

// One notch of 120 changes the distance by 2 units, as much as a 120 pixel zoom drag.
void TViewState::Wheel(int delta) { FtransZ += delta / 60.0; }

bool TViewState::Drag(bool left, bool right, int dx, int dy) {
  if (std::abs(dx) + std::abs(dy) <= 2) return false;
  // Both buttons must be tested first, or the left one alone would claim the drag as a turn.
  if (left && right)
    Zoom(dy);
  else if (left)
    Turn(dx, dy);
  else if (right)
    Pan(dx, dy);
  else
    return false;
  return true;
}

// ---- TAggregateScene ---------------------------------------------------------------------

TAggregateScene::TAggregateScene(const TAggregateModel &model) : FModel(model) {}

TAggregateScene::~TAggregateScene() = default;

double TAggregateScene::FittingDistance(double aspect) const {
  // Written as a negation so that NaN is caught as well as zero and negative values.
  if (!(aspect > 0)) aspect = 1;
  const double t = std::tan(FieldOfView * Pi / 360);
  const double hx = FModel.GetTotalWidth() / MmPerUnit / 2, hy = FModel.GetTotalHeight() / MmPerUnit / 2,
               hz = FModel.GetTotalDepth() / MmPerUnit / 2;
  // The face nearest the camera looks largest, so the distance is counted from it: half the depth
  // plus what the height or width needs. A model of 3000 by 1000 by 1000 mm at aspect 1 gives 5 +
  // 36.2 = 41.2, the largest of the three, and about 49.5 with the margin.
  const double front = hz + std::max(hy / t, hx / (t * aspect));
  const double side = hx + std::max(hy / t, hz / (t * aspect));
  const double above = hy + std::max(hz / t, hx / (t * aspect));
  // The margin keeps the corners in view while the model is turned between those views.
  return std::max(35.0, 1.2 * std::max({front, side, above}));
}

void TAggregateScene::Init() {
  LoadPartTextures();
  // DrawPart sends normals that are not of unit length, and the view matrix scales by 1/100;
  // without this the lighting would be wrong.
  glEnable(GL_NORMALIZE);
  glEnable(GL_DITHER);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glPointSize(4);
  CheckGLError();
}

void TAggregateScene::LoadPartTextures() {
  FreePartTextures();
  FMissingSymbols.clear();
  for (int i = 0; i < FModel.PartCount(); ++i) {
    const TModelPart *part = FModel.GetParts(i);
    QString symbol;
    bool hflip = false, vflip = false;
    if (const auto *function = dynamic_cast<const TFunctionPart *>(part)) {
      symbol = function->FSymbol;
      hflip = function->FHFlip;
      vflip = function->FVFlip;
    } else if (const auto *special = dynamic_cast<const TSpecPart *>(part)) {
      symbol = special->FSymbol;
    }
    std::unique_ptr<TTexture> texture;
    if (!symbol.isEmpty()) {
      const QImage bitmap = SymbolBitmap(symbol, hflip, vflip);
      if (bitmap.isNull()) {
        // The part is drawn without its symbol; the rest of the view goes on.
        FMissingSymbols << symbol;
      } else {
        texture = std::make_unique<TTexture>();
        texture->GetFromImage(bitmap);
      }
    }
    // Pushed even when null, because DrawPart finds the texture by the part's index.
    FTextureList.push_back(std::move(texture));
  }
  FTexturesLoaded = true;
}

void TAggregateScene::FreePartTextures() {
  FTextureList.clear();
  FTexturesLoaded = false;
}

void TAggregateScene::Prepare() {
  glMatrixMode(GL_MODELVIEW);
  glClearColor(FBackgroundColor[0], FBackgroundColor[1], FBackgroundColor[2], 1);
  // The recorded intensity starts at -10, so the default differs from it and the first call sets
  // the lights. With lighting off nothing is recorded, so a later call still does the work.
  if (FlightIntensity != FlastIntensity && glIsEnabled(GL_LIGHTING)) {
    FlastIntensity = FlightIntensity;
    const GLfloat i = GLfloat(FlightIntensity), s = GLfloat(FlightSpecularIntensity), a = GLfloat(FlightAmbient);
    const GLfloat ambient[4] = {a, a, a, 1};
    const GLfloat diffuse[4] = {i, i, i, 1}, diffuse2[4] = {2 * i, 2 * i, 2 * i, 1};
    const GLfloat specular[4] = {s, s, s, 1};
    const GLfloat p0[4] = {0, 50, 0, 1}, p1[4] = {50, 50, 50, 1}, p2[4] = {-50, -50, 50, 1}, p3[4] = {0, 0, 50, 1};
    // The lights stand in eye coordinates.
    glPushMatrix();
    // Identity keeps the positions from being moved by a view matrix left from an earlier frame.
    glLoadIdentity();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    SetLight(GL_LIGHT0, diffuse, specular, p0);
    SetLight(GL_LIGHT1, diffuse, nullptr, p1);
    SetLight(GL_LIGHT2, diffuse, nullptr, p2);
    SetLight(GL_LIGHT3, diffuse2, specular, p3);
    glPopMatrix();
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_POLYGON_SMOOTH);
  CheckGLError();
}

void TAggregateScene::SetViewport(int width, int height) {
  // A height of 0, as in a collapsed window, would otherwise divide by zero in the aspect ratio.
  FWidth = std::max(1, width);
  FHeight = std::max(1, height);
  glViewport(0, 0, FWidth, FHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(PerspectiveMatrix(FieldOfView, double(FWidth) / FHeight, NearPlane, FarPlane).GLMatrix());
  glMatrixMode(GL_MODELVIEW);
  CheckGLError();
}

void TAggregateScene::Draw() {
  const GLfloat black[4] = {0, 0, 0, 1};
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
  // glClear obeys the write masks, so both must be open before it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);

  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(ViewMatrix(View).GLMatrix());
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The frame stays opaque where transparent parts blend in (pictures saved from it too).
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

  // The components first, then the casings as glass over them: drawn last and without
  // writing depth, so what is inside a casing shows through it whatever the parts' order.
  for (int pass = 0; pass < 2; ++pass) {
    glDepthMask(pass == 0 ? GL_TRUE : GL_FALSE);
    for (int i = 0; i < FModel.PartCount(); ++i) {
      const TModelPart *part = FModel.GetParts(i);
      const bool casing = dynamic_cast<const TCasingPart *>(part) != nullptr;
      if (casing == (pass == 1)) DrawPart(i, *part);
    }
  }
  glDepthMask(GL_TRUE);

  // The connections' marker lines, plain grey.
  glDisable(GL_LIGHTING);
  // Depth testing stays on: components hide the lines behind them, while casings, which wrote no
  // depth, do not.
  glDisable(GL_TEXTURE_2D);
  glColor3d(0.5, 0.5, 0.5);
  glBegin(GL_LINES);
  for (int i = 0; i < FModel.PartCount(); ++i) {
    const auto *connection = dynamic_cast<const TConnectionPart *>(FModel.GetParts(i));
    if (!connection) continue;
    for (int l = 0; l < connection->LineCount(); ++l) {
      TVertex from, to;
      // Both ends are sent or neither. GL_LINES pairs vertices in order, so a lone one would
      // mismatch the lines after it.
      if (!connection->GetLine(l, from, to)) continue;
      glVertex3dv(from.PVertexArray());
      glVertex3dv(to.PVertexArray());
    }
  }
  glEnd();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  CheckGLError();
}

void TAggregateScene::DrawPart(int index, const TModelPart &part) {
  // The list is empty before Init and after FreePartTextures; parts are then drawn untextured.
  const TTexture *texture = index < int(FTextureList.size()) ? FTextureList[index].get() : nullptr;
  const bool function = dynamic_cast<const TFunctionPart *>(&part) != nullptr;
  const bool casing = dynamic_cast<const TCasingPart *>(&part) != nullptr;
  const bool connection = dynamic_cast<const TConnectionPart *>(&part) != nullptr;
  for (int f = 0; f < part.FaceCount(); ++f) {
    const TFace &face = part.GetFace(f);
    if (face.FVertexIndices.size() < 3) continue;
    const bool textured = texture && f == 0;
    if (textured) {
      glEnable(GL_TEXTURE_2D);
      texture->Activate();
      // Multiplies the symbol by the lit colour, so it is shaded like the face and takes its
      // alpha.
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    // White leaves the symbol's own colours unchanged. The other faces of a part with a symbol are
    // grey; without a symbol all its faces are white.
    if (function)
      textured || !texture ? glColor4d(1, 1, 1, 0.8) : glColor4d(0.7, 0.7, 0.7, 0.8);
    else if (casing)
      glColor4d(0.4, 0.4, 0.4, 0.4);
    else if (connection)
      glColor4d(0.7, 0.7, 0.7, 0.8);
    else
      glColor4d(0.7, 0.7, 0.7, 1);
    // The face's normal from its first three corners: (a - b) x (b - c).
    const TVertex &a = part.GetVertex(face.FVertexIndices[0]);
    const TVertex &b = part.GetVertex(face.FVertexIndices[1]);
    const TVertex &c = part.GetVertex(face.FVertexIndices[2]);
    // Corners (0, 0, 0), (1, 0, 0), (1, 1, 0) give (-1, 0, 0) x (0, -1, 0) = (0, 0, 1), toward the
    // side from which they run counterclockwise. Three corners in a line would give a zero normal.
    CPoint n(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    n.Cross(CPoint(b[0] - c[0], b[1] - c[1], b[2] - c[2]));
    // GL_POLYGON requires the face to be flat and convex.
    glBegin(GL_POLYGON);
    glNormal3d(n.x, n.y, n.z);
    for (int index : face.FVertexIndices) {
      const TVertex &v = part.GetVertex(index);
      glTexCoord2d(v.FUVCoords[0], v.FUVCoords[1]);
      glVertex3dv(v.PVertexArray());
    }
    glEnd();
  }
  glEnable(GL_TEXTURE_2D);
}

void TAggregateScene::CheckGLError() {
  // Drain the queue; keep the first.
  for (int i = 0; i < 16; ++i) {
    // The bound on the loop matters when glGetError keeps returning an error, which would
    // otherwise never let it end.
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    if (FGLError == 0) FGLError = e;
  }
}

unsigned TAggregateScene::TakeGLError() {
  // Collects errors raised since the last check, such as those from freeing textures.
  CheckGLError();
  const unsigned e = FGLError;
  FGLError = 0;
  return e;
}
