/*
 * Sends diagnostic lines to an optional trace window and, for notices and errors, to a log file
 * when file logging is on. Lines logged on a worker thread are queued to the application's thread
 * for the window but written to the file at once, under a mutex shared by all threads. The front
 * end should install its window factory before the trace window is first created, since an
 * existing window is not replaced.
 */
#include "sys/debuglog.h"
#include "sys/formats.h"
#include "sys/paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QFile>

namespace {
// Without a front-end window the trace lines are kept in memory.
class TMemoryTrace : public ITraceWindow {
public:
  void AddLine(const QString &) override {}
  bool IsVisible() const override { return false; }
  void Show() override {}
};
} // namespace

QString TDebug::LogFileName() const { return FLogFileName.isEmpty() ? Paths::LogFile() : FLogFileName; }

// Switching debug mode off keeps an existing window, which goes on receiving lines.
void TDebug::SetIsDebugMode(bool value) {
  FIsDebugMode = value;
  if (value) CreateTraceWindow();
}

void TDebug::CreateTraceWindow() {
  if (FTraceWindow) return;
  FTraceWindow = FFactory ? FFactory() : std::make_unique<TMemoryTrace>();
}

void TDebug::ShowTraceWindow() {
  CreateTraceWindow();
  FTraceWindow->Show();
}

void TDebug::Log(const QString &msg, TLogLevel level) {
  QCoreApplication *app = QCoreApplication::instance();
  // The line is queued as llDebug, so it reaches the window without being written to the file a
  // second time; its real level is used for the direct write below.
  if (app && QThread::currentThread() != app->thread()) {
    // A worker's line: the trace window lives on the interface thread, the file is shared.
    if (FTraceWindow) QMetaObject::invokeMethod(app, [this, msg] { Log(msg, llDebug); }, Qt::QueuedConnection);
    if (level != llDebug && FLogToFile) {
      const std::lock_guard lock(FFileMutex);
      WriteLogLine(msg, level);
    }
    return;
  }
  if (FTraceWindow) {
    FTraceWindow->AddLine(msg);
    const bool mainExists = FMainWindowExists && FMainWindowExists();
    if (!FTraceWindow->IsVisible() && mainExists && FTraceWindow->Tag == 0) {
      // Set before Show, so a line logged while the window opens does not open it again.
      FTraceWindow->Tag = 1;
      FTraceWindow->Show();
    }
  }
  if (level != llDebug && FLogToFile) {
    const std::lock_guard lock(FFileMutex);
    WriteLogLine(msg, level);
  }
}

// The caller must hold FFileMutex. Debug lines carry no level mark.
void TDebug::WriteLogLine(const QString &msg, TLogLevel level) {
  QString line = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + ' ';
  if (level == llNotice) line += "NOT ";
  if (level == llError) line += "ERR ";
  line += msg + '\n';
  // Opened and closed per line, so the file is complete at any moment; failures are swallowed.
  QFile file(LogFileName());
  if (file.open(QIODevice::Append | QIODevice::WriteOnly)) file.write(line.toUtf8());
}

void TDebug::BeginTimer() { FLastTime.start(); }

// The timer keeps running, so several calls after one BeginTimer each report the time since that
// start; without a start the result is 0.
void TDebug::EndTimer(const QString &s) {
  const double seconds = FLastTime.isValid() ? FLastTime.nsecsElapsed() / 1e9 : 0.0;
  Log(s + ": " + FormatFloat("0.0###", seconds));
}

TDebug &Debug() {
  static TDebug debug;
  return debug;
}
