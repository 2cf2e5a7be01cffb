#include "gui/view3d/glpanel.h"

#include <GL/gl.h>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>

TsdGLPanel::TsdGLPanel(QWidget *parent) : QOpenGLWidget(parent) {
  setFormat(PanelFormat());
  setFocusPolicy(Qt::StrongFocus);
}

TsdGLPanel::~TsdGLPanel() {
  // The owner frees its textures while the context still exists.
  if (FInitialized) {
    makeCurrent();
    Destroying();
    doneCurrent();
  }
}

QSurfaceFormat TsdGLPanel::PanelFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(16);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  return format;
}

void TsdGLPanel::Destroying() {
  if (!FInitialized) return;
  FInitialized = false;
  if (FOnGLDestroying) FOnGLDestroying();
}

void TsdGLPanel::NewGLPrep() {
  if (!FInitialized) return;
  makeCurrent();
  if (FOnGLPrep) FOnGLPrep();
  doneCurrent();
  update();
}

void TsdGLPanel::initializeGL() {
  // A context that goes away with the window (or is replaced on reparenting) frees the
  // owner's textures first.
  connect(
      context(), &QOpenGLContext::aboutToBeDestroyed, this,
      [this] {
        makeCurrent();
        Destroying();
        doneCurrent();
      },
      Qt::DirectConnection);
  FInitialized = true;
  if (FOnGLInit) FOnGLInit();
  if (FOnGLPrep) FOnGLPrep();
}

void TsdGLPanel::resizeGL(int, int) {
  if (FOnGLPrep) FOnGLPrep();
}

void TsdGLPanel::paintGL() {
  const qreal ratio = devicePixelRatioF();
  if (FGLSetViewport) FGLSetViewport(int(width() * ratio + 0.5), int(height() * ratio + 0.5));
  if (FBeforeGLDraw) FBeforeGLDraw();
  // No models of the panel's own in this program: the owner drew everything.
  glFrontFace(GL_CW);
  glFrontFace(GL_CCW);
  if (FAfterGLDraw) FAfterGLDraw();
  glFinish();
}

void TsdGLPanel::paintEvent(QPaintEvent *event) {
  QOpenGLWidget::paintEvent(event);
  if (!isValid() && FOnContextFailed) FOnContextFailed();
}

void TsdGLPanel::mousePressEvent(QMouseEvent *event) {
  if (FOnMouseDown) FOnMouseDown(event);
}

void TsdGLPanel::mouseMoveEvent(QMouseEvent *event) {
  if (FOnMouseMove) FOnMouseMove(event);
}

void TsdGLPanel::mouseReleaseEvent(QMouseEvent *event) {
  if (FOnMouseUp) FOnMouseUp(event);
}

void TsdGLPanel::wheelEvent(QWheelEvent *event) {
  if (FOnMouseWheel) FOnMouseWheel(event);
  event->accept();
}
