#pragma once
// The aggregate's 3D model as the preview shows it: lit, partly transparent, each
// component's symbol as a texture on its front. Written once as plain fixed-function OpenGL
// calls; the caller owns the context and makes it current before every call here.
#include "drawing/aggregatemodel.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One mipmapped 2D texture made from a picture.
class TTexture {
public:
  // texID 0: a new texture name.
  explicit TTexture(unsigned texID = 0);
  ~TTexture();
  TTexture(const TTexture &) = delete;
  TTexture &operator=(const TTexture &) = delete;

  void Activate() const;
  // Uploads the picture with its mipmaps (the sides must be powers of two).
  void GetFromImage(const QImage &image);
  unsigned TextureId() const { return FTextureID; }

  // The bytes the picture is uploaded as: 3 per pixel (red, green, blue), rows bottom-up.
  static std::vector<unsigned char> TextureBytes(const QImage &image);

private:
  unsigned FTextureID = 0;
};

// A symbol picture (SVG or any format Qt reads) stretched over a white square of side
// `side`, mirrored left to right when hflip and top to bottom when vflip. A null image when
// the file cannot be read.
QImage SymbolBitmap(const QString &file, bool hflip, bool vflip, int side = 256);

// Where the camera stands and how the model is turned: the mouse changes these.
struct TViewState {
  double FtransX = 0, FtransY = 0, FtransZ = 35; // OpenGL units (model mm / 100)
  double FrotX = 0, FrotY = 0;                   // degrees

  // The mouse's moves, in screen pixels: left button turns, right button pans, both zoom.
  void Turn(int dx, int dy);
  void Pan(int dx, int dy);
  void Zoom(int dy);
  // The wheel's angle delta (120 a notch).
  void Wheel(int delta);
  // A drag of (dx, dy) pixels since the last one that acted, with these buttons held; false
  // (nothing changed) for 2 pixels or less, so a click does not move the view.
  bool Drag(bool left, bool right, int dx, int dy);
};

class TAggregateScene {
public:
  static constexpr double FieldOfView = 45; // degrees, vertical
  static constexpr double NearPlane = 5, FarPlane = 5000;

  // Borrows the model; it must be centred on the origin (TAggregateModel::CenterModel) and
  // outlive the scene.
  explicit TAggregateScene(const TAggregateModel &model);
  ~TAggregateScene();

  TViewState View;
  float FBackgroundColor[3] = {1, 1, 1};
  double FlightIntensity = 0.25, FlightAmbient = 0.1, FlightSpecularIntensity = 0.7;

  // The camera distance that shows the whole model from the front, the side and above in a
  // view of this aspect ratio, never nearer than the usual 35 units.
  double FittingDistance(double aspect) const;

  // First time a context is current: states and textures.
  void Init();
  // Clear colour and lights (again when the intensity changed).
  void Prepare();
  void SetViewport(int width, int height);
  void Draw();
  // Frees the textures; the context must still be current.
  void FreePartTextures();

  bool TexturesLoaded() const { return FTexturesLoaded; }
  // Symbols that could not be read while the textures were built (those parts go untextured).
  const QStringList &MissingSymbols() const { return FMissingSymbols; }
  // The first OpenGL error seen since the last call (0: none).
  unsigned TakeGLError();

private:
  void LoadPartTextures();
  void DrawPart(int index, const TModelPart &part);
  void CheckGLError();

  const TAggregateModel &FModel;
  std::vector<std::unique_ptr<TTexture>> FTextureList; // entry i: model part i, or none
  bool FTexturesLoaded = false;
  double FlastIntensity = -10;
  int FWidth = 1, FHeight = 1;
  QStringList FMissingSymbols;
  unsigned FGLError = 0;
};
