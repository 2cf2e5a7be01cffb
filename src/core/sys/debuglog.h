#pragma once
// The program's one diagnostic channel: a trace window in debug mode (provided by the front
// end through ITraceWindow) and the log file beside the program for notices and errors.
#include <QString>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <mutex>

enum TLogLevel { llDebug = 0, llNotice = 1, llError = 2 };

// What the front end shows as the trace window.
class ITraceWindow {
public:
  virtual ~ITraceWindow() = default;
  virtual void AddLine(const QString &line) = 0;
  virtual bool IsVisible() const = 0;
  virtual void Show() = 0;
  // The shown-once mark: the window opens by itself only for the first message.
  int Tag = 0;
};

class TDebug {
public:
  using TTraceWindowFactory = std::function<std::unique_ptr<ITraceWindow>()>;
  using TMainWindowExists = std::function<bool()>;

  void SetIsDebugMode(bool value);
  bool IsDebugMode() const { return FIsDebugMode; }
  bool LogToFile() const { return FLogToFile; }
  void SetLogToFile(bool value) { FLogToFile = value; }
  QString LogFileName() const;
  void SetLogFileName(const QString &fileName) { FLogFileName = fileName; }

  void Log(const QString &msg, TLogLevel level = llDebug);
  template <typename... Args> void LogFmt(TLogLevel level, const char *fmt, Args... args) {
    Log(QString::asprintf(fmt, args...), level);
  }
  void ShowTraceWindow();
  // Creates the trace window (hidden) so that the lines of a run can be shown afterwards.
  void CreateTraceWindow();
  ITraceWindow *TraceWindow() const { return FTraceWindow.get(); }

  void BeginTimer();
  void EndTimer(const QString &s);

  // Front ends install how the trace window is made and whether their main window exists.
  void SetTraceWindowFactory(TTraceWindowFactory factory) { FFactory = std::move(factory); }
  void SetMainWindowExists(TMainWindowExists test) { FMainWindowExists = std::move(test); }

private:
  void WriteLogLine(const QString &msg, TLogLevel level);

  std::unique_ptr<ITraceWindow> FTraceWindow;
  QString FLogFileName;
  bool FIsDebugMode = false;
  bool FLogToFile = false;
  std::mutex FFileMutex; // the log file takes lines from worker threads too
  QElapsedTimer FLastTime;
  TTraceWindowFactory FFactory;
  TMainWindowExists FMainWindowExists;
};

TDebug &Debug();
