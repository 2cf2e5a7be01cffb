#pragma once
// An OpenGL 2.1 compatibility context with no display: EGL on Mesa's surfaceless platform,
// drawing into a pbuffer of a fixed size. solvo-cli renders the 3D view with it.
#include <QImage>
#include <QString>
#include <memory>

class TOffscreenGL {
public:
  // Creates the context and makes it current; throws EError when it cannot.
  TOffscreenGL(int width, int height);
  ~TOffscreenGL();
  TOffscreenGL(const TOffscreenGL &) = delete;
  TOffscreenGL &operator=(const TOffscreenGL &) = delete;

  void MakeCurrent();
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // The renderer's name, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  QString Renderer() const;
  // What was drawn, as an opaque picture (top row first).
  QImage ReadPixels() const;

private:
  struct TState;
  std::unique_ptr<TState> FState;
  int FWidth, FHeight;
};

class TAggregateModel;
// The model (centred) drawn as the preview draws it, turned by rotX and rotY degrees, from the
// distance that shows all of it (in OpenGL units, model mm / 100: given back in distance).
// Throws EError when no context can be made or drawing fails.
QImage RenderAggregateView(const TAggregateModel &model, int width, int height, double rotX, double rotY,
                           double *distance = nullptr);
