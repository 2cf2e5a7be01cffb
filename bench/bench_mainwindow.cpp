// The main aggregate window's calculation, from the click on "Beräkna" to the Ecodesign verdict
// on the screen, against `solvo-cli agg calc` of the same unit (a process of its own that
// loads, calculates and saves), as a ratio in one run. Offscreen; the verdict is answered at once.
// Then the live results: from a typed flow to the updated results panel beside a bare
// calculation, the longest stretch the event loop was held during a live run, and how many
// runs ten changes typed within a second start.
#include "editor/aggregateeditor.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "gui/mainwindow/resultspanel.h"
#include "session/designsession.h"
#include "project/projects.h"

#include "benchenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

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

  // --- live results ---
  answer.stop();
  tabs->setCurrentWidget(window.findChild<QWidget *>("tsConfig"));
  auto *flow = window.findChild<QLineEdit *>("edValueFLOW_SA");
  flow->setFocus();
  const auto type = [&](const QString &text) {
    flow->selectAll();
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(flow, &press);
    }
  };
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  // The longest gap between two turns of the event loop, ticked by a zero-interval timer.
  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0, longestGap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (lastTick) longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
  });
  std::vector<double> toPanel;
  const QStringList flows = {"0,55", "0,6", "0,65", "0,7"};
  for (int i = 0; i < rounds; ++i) {
    const int before = window.LiveRuns();
    type(flows[i % flows.size()]);
    QElapsedTimer t;
    t.start();
    lastTick = 0;
    ticker.start(0);
    while (window.LiveRuns() == before) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    toPanel.push_back(t.nsecsElapsed() / 1e6);
    ticker.stop();
  }
  auto bare = TDesignSession::Open("Bench", "LB 01");
  std::vector<double> bareRuns;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer t;
    t.start();
    bare->CalculateLive();
    bareRuns.push_back(t.nsecsElapsed() / 1e6);
  }
  // Ten digits typed within a second, one every 100 ms.
  const int runsBefore = window.LiveRuns();
  flow->selectAll();
  for (const QChar c : QString("0,58765432")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(flow, &press);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  while (window.LiveCalculationPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  std::printf("typed flow to panel (median):  %8.1f ms (of which the pause 150 ms)\n", median(toPanel));
  std::printf("bare calculation (median):     %8.1f ms\n", median(bareRuns));
  std::printf("longest event-loop gap (live): %8.1f ms\n", longestGap / 1e6);
  std::printf("runs for 10 changes in 1 s:    %8d\n", window.LiveRuns() - runsBefore);
  std::printf("panel: SFPv %s\n", qPrintable(window.ResultsPanel()->ValueText("sfpv")));
  // solvo-cli saved the unit meanwhile: the typed flows are let go without a question.
  window.CloseSession();
  window.close();
  return 0;
}
