// Start-up of the desktop program: time from process start to a browser that is painted and
// waits for input, against a bare Qt window started the same way, in one run.
//   bench_startup [runs]     (QT_QPA_PLATFORM as set, offscreen when unset)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds until the program writes "ready", or -1.
double TimeToReady(const QString &program, const QProcessEnvironment &env) {
  QProcess p;
  p.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  p.start(program, {});
  if (!p.waitForStarted(10000)) return -1;
  double ms = -1;
  while (clock.elapsed() < 30000 && p.state() != QProcess::NotRunning) {
    p.waitForReadyRead(50);
    if (p.readAllStandardOutput().contains("ready")) {
      ms = double(clock.nsecsElapsed()) / 1e6;
      break;
    }
  }
  if (!p.waitForFinished(10000)) p.kill();
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::clamp(atoi(argv[1]), 1, 100) : 7;
  QTemporaryDir home, config;
  QDir().mkpath(home.path() + "/Data/User");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("SOLVO_HOME", home.path());
  env.insert("XDG_CONFIG_HOME", config.path());
  env.insert("SOLVO_READY_PROBE", "1");
  // A few projects, the last one selected with its aggregates, as a user's start looks.
  const QString cli = QStringLiteral(SOLVO_PROGRAM_DIR "/solvo-cli");
  for (int i = 1; i <= 20; ++i) {
    const QString name = QString("Projekt %1").arg(i);
    QProcess::execute(cli, {"--home", home.path(), "project", "new", name});
    if (i == 20)
      for (int a = 1; a <= 10; ++a)
        QProcess::execute(cli, {"--home", home.path(), "agg", "new", name, QString("AHU %1").arg(a)});
  }
  QDir().mkpath(config.path() + "/Solvo");
  QFile ini(config.path() + "/Solvo/Solvo Designer.ini");
  if (ini.open(QIODevice::WriteOnly))
    ini.write("[General]\nLangCode=sv\n[CONFIG]\nLAST_PROJ=Projekt 20\nLAST_AGG=AHU 5\n");
  ini.close();

  const QString designer = QStringLiteral(SOLVO_PROGRAM_DIR "/solvo-designer");
  const QString bare = QCoreApplication::applicationDirPath() + "/bench_bare_window";
  std::vector<double> tDesigner, tBare;
  TimeToReady(bare, env); // warm the file cache for both
  TimeToReady(designer, env);
  for (int i = 0; i < runs; ++i) {
    tBare.push_back(TimeToReady(bare, env));
    tDesigner.push_back(TimeToReady(designer, env));
  }
  if (std::count(tDesigner.begin(), tDesigner.end(), -1.0) || std::count(tBare.begin(), tBare.end(), -1.0)) {
    std::printf("a program did not become ready\n");
    return 1;
  }
  const double d = Median(tDesigner), b = Median(tBare);
  std::printf("platform %s, %d runs, median time from start to a usable window:\n",
              qPrintable(env.value("QT_QPA_PLATFORM")), runs);
  std::printf("  bare Qt window        %8.1f ms\n", b);
  std::printf("  solvo-designer browser %7.1f ms  (20 projects, one with 10 aggregates selected)\n", d);
  std::printf("  ratio                 %8.2f\n", b > 0 ? d / b : 0);
  return 0;
}
