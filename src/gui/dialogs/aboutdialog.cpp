#include "gui/dialogs/aboutdialog.h"
#include "calc/moduleversions.h"
#include "gui/browser/browsericons.h"
#include "sys/config.h"
#include "sys/paths.h"
#include "sys/translate.h"
#include "ui_aboutdialog.h"

#include <QHeaderView>
#include <QPushButton>

TfmAbout::TfmAbout(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfmAbout>()) {
  ui->setupUi(this);
  setObjectName("fmAbout");
  const qreal ratio = devicePixelRatioF();
  QPixmap logo = SvgPicture(Paths::ResourcesFolder() + "/Icons/solvo-designer.svg", QSize(64, 64) * ratio);
  logo.setDevicePixelRatio(ratio);
  ui->imgLogo->setPixmap(logo);
  const int widths[] = {120, 100, 120, 150, 150};
  for (int i = 0; i < 5; ++i) ui->lsvModules->header()->resizeSection(i, widths[i]);
  ui->lsvModules->setMinimumWidth(120 + 100 + 120 + 150 + 150 + 8);
  // The descriptions are long; the list is as wide as they need, up to the screen's width.
  ui->lsvModules->header()->setStretchLastSection(true);
  resize(860, 340);
  FillModules();
  Retranslate();
  connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TfmAbout::~TfmAbout() = default;

void TfmAbout::FillModules() {
  ui->lsvModules->clear();
  for (const TModuleVersion &m : CalcModuleVersions()) {
    auto *item = new QTreeWidgetItem(ui->lsvModules);
    item->setText(0, m.Module);
    item->setText(1, m.FileVersion);
    item->setText(2, m.ProductName);
    item->setText(3, m.CompanyName);
    item->setText(4, m.FileDescription);
    item->setToolTip(4, m.FileDescription);
  }
}

void TfmAbout::Retranslate() {
  const QString title = TConfig::GetApplicationName() + " " + Tr("Version") + " " + TConfig::GetApplicationVersion();
  setWindowTitle(Tr("Om") + " " + title);
  ui->lblProduct->setText("<b>" + title.toHtmlEscaped() + "</b>");
  if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok)) ok->setText(Tr("OK"));
}

void TfmAbout::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    Retranslate();
  }
  QDialog::changeEvent(event);
}

void ShowAbout(QWidget *parent) {
  TfmAbout dialog(parent);
  dialog.exec();
}
