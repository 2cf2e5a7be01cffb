// One frame of the 3D preview for the largest units (size 1400, top- and side-connected, dampers) on
// the software renderer (EGL surfaceless on Mesa, as solvo-cli draws it), against an empty
// frame (clear and finish only) of the same size. Turning the model stays smooth below
// about 30 ms a frame. Arguments: [rounds] [WIDTHxHEIGHT].
#include "benchenv.h"
#include "drawing/aggregatelayout.h"
#include "editor/aggregateeditor.h"
#include "glscene.h"
#include "offscreengl.h"
#include "project/projects.h"
#include "sys/errors.h"

#include <GL/gl.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <functional>

namespace {

double MsPerFrame(int rounds, const std::function<void()> &frame) {
  frame(); // warm up: textures, shader compilation in the driver
  glFinish();
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < rounds; ++i) {
    frame();
    glFinish();
  }
  return timer.nsecsElapsed() / 1e6 / rounds;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  TBenchEnvironment env;
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
  int width = 624, height = 387;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;

  Projects::CreateProject("Bench", "bench");
  std::printf("frame %d x %d, %d rounds\n", width, height, rounds);
  // The largest size, top- and side-connected.
  for (const int delivery : {6, 7}) {
    const QString name = QString("LB %1").arg(delivery);
    const int id = Projects::NewAggregate(name);
    TAggregateEditor editor(id, 2, "Bench", name);
    editor.LeaveFlowField(AsIn, 2.0);
    editor.LeaveFlowField(AsOut, 2.0);
    editor.ChangeDelivery(delivery);
    for (int acc = 41; acc <= 44; ++acc) editor.ChangeDamper(acc, 2);
    const TAggregateLayout layout = LayoutAggregate(editor.Aggregate());
    if (!layout.Valid) return 1;
    TAggregateModel model;
    BuildAggregateModel(layout, model);
    model.CenterModel();
    int faces = 0;
    for (int i = 0; i < model.PartCount(); ++i) faces += model.GetParts(i)->FaceCount();

    try {
      TOffscreenGL gl(width, height);
      TAggregateScene scene(model);
      scene.View.FtransZ = scene.FittingDistance(double(width) / height);
      scene.Init();
      scene.Prepare();
      scene.SetViewport(width, height);
      int step = 0;
      const double empty = MsPerFrame(rounds, [&] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
      // Turning as the mouse does: a different angle every frame.
      const double unit = MsPerFrame(rounds, [&] {
        scene.View.FrotY = (step++ % 72) * 5;
        scene.View.FrotX = -15;
        scene.Draw();
      });
      if (delivery == 6) std::printf("renderer: %s\n", qPrintable(gl.Renderer()));
      std::printf("size %s delivery %d: %d parts, %d faces\n", qPrintable(editor.Aggregate().Size()), delivery,
                  model.PartCount(), faces);
      std::printf("  empty frame  %8.3f ms\n", empty);
      std::printf("  unit frame   %8.3f ms  (%.1f x empty; aim below 30 ms)\n", unit, unit / empty);
      scene.FreePartTextures();
      if (scene.TakeGLError()) std::printf("  OpenGL error while drawing\n");
    } catch (const EError &e) {
      std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
      return 1;
    }
  }
  return 0;
}
