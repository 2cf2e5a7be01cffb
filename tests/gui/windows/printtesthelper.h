#pragma once
// Helpers of the print and drawing tab tests: a main window on a unit with flows, answers to
// the questions (through the message hook) and to the modal windows of a run (fan choice,
// file dialog, preview), and readers of the written files.
#include "qtprint.h"
#include "testenv.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "project/projects.h"
#include "sys/debuglog.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace PrintTest {

template <typename T> T *Child(QWidget *w, const char *name) {
  T *c = w->findChild<T *>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Types into a field and leaves it with Return, as a person does.
inline void Enter(QWidget *w, const char *name, const QString &text) {
  QLineEdit *e = Child<QLineEdit>(w, name);
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Return);
}

// The questions and messages of MessageDialog: recorded, and answered with the next scripted
// caption (the first button when none is left).
class TMessages {
public:
  TMessages() {
    SetMessageDialogHook([this](const QString &title, const QString &text, const QStringList &buttons) {
      Shown << (text.isEmpty() ? title : title + "\n" + text);
      Buttons << buttons;
      if (FAnswers.isEmpty()) return 0;
      const QString answer = FAnswers.takeFirst();
      const int i = int(buttons.indexOf(answer));
      EXPECT_GE(i, 0) << "no button " << answer.toStdString() << " in " << buttons.join('|').toStdString();
      return std::max(i, 0);
    });
  }
  ~TMessages() { SetMessageDialogHook(nullptr); }
  void Answer(const QString &caption) { FAnswers << caption; }
  QStringList Shown;
  QList<QStringList> Buttons;

private:
  QStringList FAnswers;
};

// Answers the modal windows of a run: the fan choice takes its pre-selected row, the file
// dialog gets `SavePath` (its proposal is kept), the preview is closed, the progress form is
// left alone unless `CancelWhen` says to press its "Avbryt".
class TModalAnswers : public QObject {
public:
  TModalAnswers() {
    connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
    FTimer.start(0);
  }
  QString SavePath;
  QString Proposed;                                      // the file the dialog proposed
  std::function<bool(const QString &status)> CancelWhen; // for the progress form
  std::function<void()> WhileFileDialog;                 // runs while the file dialog is open
  int FanChoices = 0, Previews = 0, FileDialogs = 0, Cancels = 0;
  int PreviewPages = 0;

private:
  void Poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (modal->inherits("TfmProgress")) {
      QLabel *status = modal->findChild<QLabel *>("lblStatus");
      QPushButton *cancel = modal->findChild<QPushButton *>("btnCancel");
      if (CancelWhen && status && cancel && cancel->isEnabled() && CancelWhen(status->text())) {
        ++Cancels;
        cancel->click();
      }
      return;
    }
    if (modal == FLast) return;
    FLast = modal;
    if (modal->objectName() == "TfmSelectMotor") {
      ++FanChoices;
      modal->findChild<QPushButton *>("btnOK")->click();
    } else if (modal->objectName() == "fmReportPreview") {
      ++Previews;
      if (auto *view = modal->findChild<QPdfView *>("pdfView"))
        PreviewPages = view->document() ? view->document()->pageCount() : 0;
      static_cast<QDialog *>(modal)->accept();
    } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
      ++FileDialogs;
      Proposed = files->selectedFiles().value(0);
      if (WhileFileDialog) WhileFileDialog();
      if (SavePath.isEmpty()) {
        files->reject();
      } else {
        files->selectFile(SavePath);
        static_cast<QDialog *>(files)->accept();
      }
    } else {
      ADD_FAILURE() << "unexpected window " << modal->objectName().toStdString();
      modal->close();
    }
  }
  QTimer FTimer;
  QPointer<QWidget> FLast;
};

// Every file below a folder (for the picture files of a run).
inline QStringList FilesBelow(const QString &folder, const QStringList &patterns) {
  QStringList files;
  QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
  for (int i = 0; it.hasNext() && i < 10000; ++i) files << it.next();
  return files;
}

// The pictures a report run writes, wherever in the temporary folder they are.
inline QStringList ReportPictures() {
  return FilesBelow(GetTempFolder(),
                    {"AggDrawing.*", "VdFanCurve*", "HxChart.*", "LccChart.*", "EnergyChart.*", "SolvoPrint_*"});
}

inline QString RunTool(const QString &program, const QStringList &args, int *exitCode = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(120000);
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString PdfText(const QString &pdf) { return RunTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}); }

// The trace window of the test process, recording its lines (made on first use; debug mode
// shows the debug lines there).
class TRecordingTrace : public ITraceWindow {
public:
  QStringList Lines;
  void AddLine(const QString &line) override { Lines << line; }
  bool IsVisible() const override { return true; }
  void Show() override {}
};
inline TRecordingTrace *RecordingTrace() {
  if (!Debug().TraceWindow()) {
    Debug().SetTraceWindowFactory([] { return std::make_unique<TRecordingTrace>(); });
    Debug().CreateTraceWindow();
  }
  return dynamic_cast<TRecordingTrace *>(Debug().TraceWindow());
}

inline QString ScreenshotFolder() {
  const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
  QDir().mkpath(dir);
  return dir;
}

class TWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestEnv::NewProject("Hus");
    FBrowser.setObjectName("fmProject");
    SetShowInFileManager([](const QString &) { return true; }); // no file manager in tests
  }
  void TearDown() override { SetShowInFileManager(nullptr); }
  // A new unit with its flows entered, so it has a size; on the configuration tab.
  std::unique_ptr<TfMain> OpenWithFlows(const QString &name = "LB 01") {
    const int id = Projects::NewAggregate(name);
    auto w = std::make_unique<TfMain>(2, id, "Hus", name, &FBrowser);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.55));
    Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
    return w;
  }
  void ShowTab(TfMain *w, const char *tab) {
    QTabWidget *tabs = Child<QTabWidget>(w, "pgcMain");
    tabs->setCurrentWidget(Child<QWidget>(w, tab));
    QApplication::processEvents();
    EXPECT_EQ(tabs->currentWidget()->objectName(), tab);
  }
  // Closes without saving.
  void Close(std::unique_ptr<TfMain> &w) {
    TMessages m;
    m.Answer(Tr("Spara inte"));
    w->close();
    w.reset();
  }
  QWidget FBrowser;
};

} // namespace PrintTest
