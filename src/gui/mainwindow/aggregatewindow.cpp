#include "gui/mainwindow/aggregatewindow.h"

TfMain::TfMain(int serieId, int aggId, const QString &projectName, const QString &aggregateName, QWidget *browser)
    : FBrowser(browser) {
  setObjectName("fMain");
  setWindowTitle(projectName + " - " + aggregateName);
  (void)serieId;
  (void)aggId;
}

TfMain::~TfMain() = default;
