// The main aggregate window's calculation, from the click on "Beräkna" to the Ecodesign verdict
// on the screen, against `solvo-cli agg calc` of the same unit (a process of its own that
// loads, calculates and saves), as a ratio in one run. Offscreen; the verdict is answered at once.
#include "editor/aggregateeditor.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "project/projects.h"

#include "benchenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchEnvironment environment;
  Projects::CreateProject("Bench", "bench");
  const int aggId = Projects::NewAggregate("LB 01");
  {
    TAggregateEditor editor(aggId, 2, "Bench", "LB 01");
    editor.LeaveFlowField(AsIn, 0.55);
    editor.LeaveFlowField(AsOut, 0.55);
    editor.ChangeHeater(2);
    editor.Save();
  }
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

  TfMain window(2, aggId, "Bench", "LB 01", nullptr);
  window.show();
  auto *tabs = window.findChild<QTabWidget *>("pgcMain");
  tabs->setCurrentWidget(window.findChild<QWidget *>("tsTechData"));
  auto *calc = window.findChild<QPushButton *>("btnCalc");
  // Dialogs (fan choice, verdict) are answered as soon as they show; the verdict stops the clock.
  QElapsedTimer timer;
  qint64 verdictAt = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal->inherits("TfmProgress")) return;
    if (qobject_cast<QMessageBox *>(modal)) verdictAt = timer.nsecsElapsed();
    if (auto *box = qobject_cast<QMessageBox *>(modal))
      box->buttons().first()->click();
    else if (auto *dialog = qobject_cast<QDialog *>(modal))
      dialog->accept();
  });
  answer.start(1);
  calc->click(); // libraries loaded and started
  double window_ms = 0;
  for (int i = 0; i < rounds; ++i) {
    timer.start();
    calc->click();
    window_ms += verdictAt / 1e6;
  }
  window_ms /= rounds;
  window.SaveAggregate();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", environment.Home.path() + "/config");
  double cli_ms = 0;
  for (int i = 0; i < rounds; ++i) {
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(SOLVO_CLI, {"--home", environment.Home.path(), "agg", "calc", "Bench", "LB 01"});
    p.waitForFinished(120000);
    cli_ms += t.nsecsElapsed() / 1e6;
    if (p.exitCode() != 0) {
      std::fprintf(stderr, "solvo-cli failed: %s\n", p.readAllStandardError().constData());
      return 1;
    }
  }
  cli_ms /= rounds;
  std::printf("calculate to verdict, window:   %8.1f ms\n", window_ms);
  std::printf("solvo-cli agg calc (process):  %8.1f ms\n", cli_ms);
  std::printf("ratio window / solvo-cli:      %8.2f\n", window_ms / cli_ms);
  window.close();
  return 0;
}
