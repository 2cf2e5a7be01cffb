/*
 * Sets up an EGL display, pbuffer and OpenGL context in that order, and uses them to draw one
 * picture of a model without a window. A failing step throws an error naming the EGL call.
 * RenderAggregateView runs the whole sequence: make the context, fit and turn the view, draw, read
 * the pixels back, free the textures, and then check for OpenGL errors.
 */
#include "offscreengl.h"

#include "glscene.h"
#include "sys/errors.h"
#include "sys/translate.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <vector>

struct TOffscreenGL::TState {
  EGLDisplay Display = EGL_NO_DISPLAY;
  EGLContext Context = EGL_NO_CONTEXT;
  EGLSurface Surface = EGL_NO_SURFACE;
};

namespace {

// Does not return, so the callers can use their handles straight after the check.
[[noreturn]] void Fail(const char *step) {
  throw EError(Format(Tr("3D-vyn kan inte visas: OpenGL kunde inte startas (%s)."), {QString::fromLatin1(step)}));
}

} // namespace

TOffscreenGL::TOffscreenGL(int width, int height) : FState(std::make_unique<TState>()), FWidth(width), FHeight(height) {
  // Mesa's surfaceless platform needs no X server or device; fall back to the default
  // display where the extension is missing.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay)
    FState->Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  // Reached with no display both when the entry point is missing and when the platform is refused;
  // either way construction ends here.
  if (FState->Display == EGL_NO_DISPLAY) Fail("eglGetPlatformDisplayEXT");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(FState->Display, &major, &minor)) {
    FState->Display = EGL_NO_DISPLAY;
    Fail("eglInitialize");
  }
  // The sizes are minimums, and EGL_OPENGL_BIT asks for desktop OpenGL rather than OpenGL ES.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     16,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // The call can succeed with no matching configuration, so the count is tested too.
  if (!eglChooseConfig(FState->Display, configAttributes, &config, 1, &count) || count < 1) Fail("eglChooseConfig");
  const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  FState->Surface = eglCreatePbufferSurface(FState->Display, config, surfaceAttributes);
  if (FState->Surface == EGL_NO_SURFACE) Fail("eglCreatePbufferSurface");
  // Must precede eglCreateContext, which otherwise creates an OpenGL ES context, EGL's default.
  if (!eglBindAPI(EGL_OPENGL_API)) Fail("eglBindAPI");
  // 2.1: the fixed-function pipeline the scene is written for.
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
  FState->Context = eglCreateContext(FState->Display, config, EGL_NO_CONTEXT, contextAttributes);
  if (FState->Context == EGL_NO_CONTEXT) Fail("eglCreateContext");
  MakeCurrent();
}

TOffscreenGL::~TOffscreenGL() {
  if (FState->Display == EGL_NO_DISPLAY) return;
  // EGL puts off destroying a context or surface while it is current, so it is released first; the
  // display goes last because the others belong to it.
  eglMakeCurrent(FState->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (FState->Context != EGL_NO_CONTEXT) eglDestroyContext(FState->Display, FState->Context);
  if (FState->Surface != EGL_NO_SURFACE) eglDestroySurface(FState->Display, FState->Surface);
  eglTerminate(FState->Display);
}

void TOffscreenGL::MakeCurrent() {
  // The same surface serves for drawing and reading, so ReadPixels gets what was drawn.
  if (!eglMakeCurrent(FState->Display, FState->Surface, FState->Surface, FState->Context)) Fail("eglMakeCurrent");
}

QString TOffscreenGL::Renderer() const {
  const auto *name = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
  return name ? QString::fromLatin1(name) : QString();
}

QImage TOffscreenGL::ReadPixels() const {
  glFinish();
  QImage image(FWidth, FHeight, QImage::Format_RGBA8888);
  // Four bytes a pixel make each row a multiple of four, so OpenGL's rows and QImage's lines
  // coincide: 3 pixels take 12 bytes in both.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  // OpenGL's rows run bottom-up.
  return image.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
}

QImage RenderAggregateView(const TAggregateModel &model, int width, int height, double rotX, double rotY,
                           double *distance) {
  // Declared before the scene and so destroyed after it: textures still held when an exception
  // leaves this function are deleted while the context exists.
  TOffscreenGL gl(width, height);
  TAggregateScene scene(model);
  scene.View.FtransZ = scene.FittingDistance(double(width) / height);
  scene.View.FrotX = rotX;
  scene.View.FrotY = rotY;
  if (distance) *distance = scene.View.FtransZ;
  scene.Init();
  scene.Prepare();
  scene.SetViewport(width, height);
  scene.Draw();
  // The pixels are copied into the image, which therefore outlives the context.
  const QImage image = gl.ReadPixels();
  scene.FreePartTextures();
  // Taken last to cover the reading and freeing as well. The code is shown in hexadecimal: 1282
  // appears as 502.
  if (const unsigned e = scene.TakeGLError())
    throw EError(Format(Tr("3D-vyn kunde inte ritas (OpenGL-fel %s)."), {QString::number(e, 16)}));
  return image;
}
