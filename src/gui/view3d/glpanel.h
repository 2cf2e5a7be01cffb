#pragma once
// An OpenGL area that calls its owner back at the right moments: init once the context exists,
// prepare (again on every resize), viewport and draw on every paint, after-draw, and
// destroying while the context still exists. The owner draws with plain fixed-function calls,
// so the context is a 2.1 compatibility one.
#include <QOpenGLWidget>
#include <functional>

class QSurfaceFormat;

class TsdGLPanel : public QOpenGLWidget {
  Q_OBJECT
public:
  explicit TsdGLPanel(QWidget *parent = nullptr);
  ~TsdGLPanel() override;

  // The format the panel asks for (also the program's default, set before the application).
  static QSurfaceFormat PanelFormat();

  std::function<void()> FOnGLInit, FOnGLPrep, FOnGLDestroying, FBeforeGLDraw, FAfterGLDraw;
  std::function<void(int width, int height)> FGLSetViewport;
  std::function<void(QMouseEvent *)> FOnMouseDown, FOnMouseMove, FOnMouseUp;
  std::function<void(QWheelEvent *)> FOnMouseWheel;
  // A paint found that the context could not be created (the panel tries again next time).
  std::function<void()> FOnContextFailed;

  // Fires the prepare hook (once the context exists) and repaints.
  void NewGLPrep();
  bool Initialized() const { return FInitialized; }

protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void Destroying();
  bool FInitialized = false;
};
