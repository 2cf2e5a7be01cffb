// A bare Qt window started as the desktop program is: prints "ready" once it has painted and
// the loop waits for input, then ends. The yardstick of bench_startup.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class TReady : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && !FDone) {
      FDone = true;
      QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

private:
  bool FDone = false;
};
} // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare");
  window.resize(760, 480);
  TReady ready;
  window.installEventFilter(&ready);
  window.show();
  return app.exec();
}
