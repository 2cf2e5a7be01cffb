// solvo-designer: the desktop program.
#include "chartwriter.h"
#include "commandline.h"
#include "gui/browser/projectbrowser.h"
#include "gui/dialogs/messagedialog.h"
#include "project/projects.h"
#include "gui/browser/browsericons.h"
#include "gui/filemanager.h"
#include "gui/startup/formtranslator.h"
#include "gui/startup/splashscreen.h"
#include "gui/startup/tracewindow.h"
#include "gui/view3d/exportpreview.h"
#include "gui/view3d/glpanel.h"
#include "session/designsession.h"
#include "pricing/pricelist.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "app/startup.h"
#include "sys/language.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSurfaceFormat>
#include <QTimer>
#include <cstdio>

namespace {

// The price-list clearing mode asks and reports with message boxes.
class TDialogFeedback : public IFeedback {
public:
  void Information(const QString &text) override {
    QMessageBox box(QMessageBox::Information, TConfig::GetApplicationName(), text);
    box.addButton(Tr("OK"), QMessageBox::AcceptRole);
    box.exec();
  }
  bool Confirm(const QString &question) override {
    QMessageBox box(QMessageBox::Question, TConfig::GetApplicationName(), question);
    QPushButton *clear = box.addButton(Tr("Töm prislistan"), QMessageBox::AcceptRole);
    box.addButton(Tr("Avbryt"), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == clear;
  }
};

void StartupFailed(const QString &cause) {
  QMessageBox box(QMessageBox::Critical, TConfig::GetApplicationName(), cause);
  box.addButton(Tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}

// For the start-up benchmark and the display tests: SOLVO_READY_PROBE=1 makes the program
// write "ready" on its output once the browser is on the screen and usable, then close it
// as the "Stäng" button would.
class TReadyProbe : public QObject {
public:
  explicit TReadyProbe(TfmProject &browser) : QObject(&browser), FBrowser(browser) { browser.installEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == &FBrowser && event->type() == QEvent::Paint && !FDone) {
      FDone = true;
      // Once this paint is done and the loop waits for input again.
      QTimer::singleShot(0, &FBrowser, [this] {
        std::printf("ready\n");
        std::fflush(stdout);
        FBrowser.close();
      });
    }
    return false;
  }

private:
  TfmProject &FBrowser;
  bool FDone = false;
};

void ReportWhenReady(TfmProject &browser) {
  if (qEnvironmentVariable("SOLVO_READY_PROBE") == "1") new TReadyProbe(browser);
}

int ShowView3d(const QString &project, const QString &aggregate) {
  try {
    const auto session = TDesignSession::Open(project, aggregate);
    TdlgExportPreviewAggregate::Open(session->Aggregate(), nullptr, session.get());
  } catch (const EError &e) {
    StartupFailed(e.Message());
    return 1;
  }
  return 0;
}

} // namespace

// --help, --version and a wrong command line: answered on the console, with no display.
int AnswerOnConsole(const TDesignerCommandLine &commandLine) {
  switch (commandLine.Action) {
  case TDesignerCommandLine::acHelp: std::fputs(qPrintable(DesignerUsage()), stdout); return 0;
  case TDesignerCommandLine::acVersion: std::fputs(qPrintable(DesignerVersion()), stdout); return 0;
  default:
    std::fprintf(stderr, "solvo-designer: %s\n%s", qPrintable(commandLine.Problem), qPrintable(DesignerUsage()));
    return 2;
  }
}

int main(int argc, char *argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const TDesignerCommandLine commandLine = ParseDesignerCommandLine(arguments);
  if (commandLine.Action != TDesignerCommandLine::acRun) return AnswerOnConsole(commandLine);
  if (!commandLine.Home.isEmpty()) Paths::SetHomeFolder(commandLine.Home);

  // The 3D view draws with the fixed-function pipeline: a compatibility context, asked for
  // before the application object exists.
  QSurfaceFormat::setDefaultFormat(TsdGLPanel::PanelFormat());
  QApplication app(argc, argv);
  app.setApplicationName(TConfig::GetApplicationName());
  app.setApplicationDisplayName(TConfig::GetApplicationName());
  app.setDesktopFileName("se.solvo.designer");
  // The program ends when the browser closes (below), not when some window happens to be last.
  app.setQuitOnLastWindowClosed(false);
  // The Designer forms answer from the same catalogue as every other text.
  TFormTranslator::Install();
  const TSwitches switches = commandLine.Switches;
  SetShowInFileManager(ShowItemInFileManager);
  Debug().SetTraceWindowFactory([] { return std::make_unique<TTraceWindow>(); });
  InitializeModules(switches.Debug);
  RegisterChartWriter();

  if (switches.ClearPrices) {
    // Data module and price-list clearing only: no language choice, splash or browser.
    try {
      OpenDataModule();
      TDialogFeedback dialogs;
      ClearPriceList(false, dialogs);
    } catch (const EError &e) {
      StartupFailed(e.Message());
      ShutdownCore();
      return 1;
    }
    ShutdownCore();
    return 0;
  }

  SelectStartupLanguage(QString());
  app.setWindowIcon(BrowserIcon("solvo-designer"));
  // The splash lives on its own during the first seconds and frees itself.
  auto *splash = new TfmSplash;
  splash->show();
  QCoreApplication::processEvents();

  try {
    OpenDataModule();
  } catch (const EError &e) {
    // The system database missing or unreadable: nothing can be designed.
    splash->close();
    StartupFailed(e.Message());
    ShutdownCore();
    return 1;
  }

  if (commandLine.View3d) {
    splash->close();
    const int rc = ShowView3d(commandLine.ViewProject, commandLine.ViewAggregate);
    ShutdownCore();
    return rc;
  }

  // A project file given to open (from the file manager): the browser starts on it.
  QString openFailure, openNote;
  if (!commandLine.ProjectFile.isEmpty()) {
    try {
      // A newer program's file opens to be read only: say so before it is taken in.
      openNote = Projects::NewerProjectFileMessage(commandLine.ProjectFile);
      Config().Write("CONFIG", "LAST_PROJ", Projects::OpenProjectFile(commandLine.ProjectFile));
      Config().Write("CONFIG", "LAST_AGG", QString());
    } catch (const EError &e) {
      openFailure = e.Message();
    }
  }

  int rc = 0;
  {
    TfmProject browser;
    // Closing the browser ends the program, whatever else is open (the trace window).
    QObject::connect(&browser, &TfmProject::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    Debug().SetMainWindowExists([&browser] { return browser.isVisible() || browser.MainWindow() != nullptr; });
    browser.show();
    splash->raise();
    ReportWhenReady(browser);
    if (!openFailure.isEmpty()) QTimer::singleShot(0, &browser, [openFailure] { ShowError(openFailure); });
    else if (!openNote.isEmpty()) QTimer::singleShot(0, &browser, [openNote] { ShowInformation(openNote); });
    rc = app.exec();
    Debug().SetMainWindowExists([] { return false; });
  }
  ShutdownCore();
  return rc;
}
