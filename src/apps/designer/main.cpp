// solvo-designer: the desktop program.
#include "data/datamodule.h"
#include "gui/filemanager.h"
#include "gui/tracewindow.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/startup.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  app.setApplicationName(TConfig::GetApplicationName());
  const TSwitches switches = ParseSwitches(app.arguments().mid(1));
  SetShowInFileManager(ShowItemInFileManager);
  Debug().SetTraceWindowFactory([] { return std::make_unique<TTraceWindow>(); });
  InitializeModules(switches.Debug);

  QMainWindow *mainWindow = nullptr;
  Debug().SetMainWindowExists([&] { return mainWindow != nullptr; });
  try {
    if (switches.ClearPrices) {
      CreateDataModule();
      QMessageBox::information(nullptr, TConfig::GetApplicationName(),
                               Tr("Prislistan kan inte tömmas i denna version."));
      ShutdownCore();
      return 0;
    }
    StartCore();
  } catch (const EError &e) {
    QMessageBox::critical(nullptr, TConfig::GetApplicationName(), e.Message());
    return 1;
  }

  QMainWindow window;
  window.setObjectName("fmProject");
  window.setWindowTitle(Tr("Projekt & Aggregat"));
  window.resize(640, 480);
  mainWindow = &window;
  Debug().SetLogToFile(true);
  window.show();
  const int rc = app.exec();
  mainWindow = nullptr;
  ShutdownCore();
  return rc;
}
