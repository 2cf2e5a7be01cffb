#include "gui/dialogs/about.h"
#include "calc/calcmodules.h"
#include "sys/config.h"
#include "sys/translate.h"
#include "ui_about.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>

TfmAbout::TfmAbout(QWidget *parent) : QDialog(parent), ui(new Ui::TfmAbout) {
  ui->setupUi(this);
  const int widths[] = {120, 100, 120, 150, 150};
  int total = 0;
  for (int c = 0; c < 5; ++c) {
    ui->lsvModules->setColumnWidth(c, widths[c]);
    total += widths[c];
  }
  ui->lsvModules->setMinimumWidth(total + 2 * ui->lsvModules->frameWidth() + 4);
  if (!qApp->windowIcon().isNull())
    ui->imgLogo->setPixmap(qApp->windowIcon().pixmap(64, 64));
  else
    ui->imgLogo->setText(TConfig::GetApplicationName());
  Fill();
}

TfmAbout::~TfmAbout() = default;

void TfmAbout::Fill() {
  setWindowTitle(Tr("Om") + " " + TConfig::GetApplicationName() + " " + Tr("Version") + " " +
                 TConfig::GetApplicationVersion());
  ui->lsvModules->clear();
  for (const TCalcModuleInfo &m : CalcModuleVersions()) {
    new QTreeWidgetItem(ui->lsvModules, {QFileInfo(m.RelativePath).fileName(), m.FileVersion, m.ProductName,
                                         m.CompanyName, m.FileDescription});
  }
}

void TfmAbout::Execute(QWidget *parent) {
  TfmAbout dialog(parent);
  dialog.exec();
}

void TfmAbout::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    Fill();
  }
  QDialog::changeEvent(event);
}
