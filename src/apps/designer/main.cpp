// solvo-designer: the desktop program.
#include "chartwriter.h"
#include "data/datamodule.h"
#include "gui/filemanager.h"
#include "gui/startup/tracewindow.h"
#include "pricing/pricelist.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "app/startup.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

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

} // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  app.setApplicationName(TConfig::GetApplicationName());
  const TSwitches switches = ParseSwitches(app.arguments().mid(1));
  SetShowInFileManager(ShowItemInFileManager);
  Debug().SetTraceWindowFactory([] { return std::make_unique<TTraceWindow>(); });
  InitializeModules(switches.Debug);
  RegisterChartWriter();

  QMainWindow *mainWindow = nullptr;
  Debug().SetMainWindowExists([&] { return mainWindow != nullptr; });
  try {
    if (switches.ClearPrices) {
      CreateDataModule();
      TDialogFeedback dialogs;
      ClearPriceList(false, dialogs);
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
