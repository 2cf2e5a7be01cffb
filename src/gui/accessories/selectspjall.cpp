#include "gui/accessories/selectspjall.h"
#include "ui_selectspjall.h"
#include "gui/accessories/accframes.h"
#include "sys/translate.h"

#include <QEvent>
#include <QLayout>
#include <QPushButton>

TfmSelectSpjall::TfmSelectSpjall(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfmSelectSpjall>()) {
  ui->setupUi(this);
  setObjectName("TfmSelectSpjall");
  QPushButton *close = ui->btnBox->addButton(QString(), QDialogButtonBox::AcceptRole);
  close->setObjectName("btnClose");
  close->setDefault(true);
  TranslateButtons();
  // Closing either way (Escape too) keeps the choices: the owner reads the frame back.
  connect(ui->btnBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // A fixed dialog that follows its texts in every language.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TfmSelectSpjall::~TfmSelectSpjall() = default;

void TfmSelectSpjall::TranslateButtons() {
  if (auto *close = findChild<QPushButton *>("btnClose")) close->setText(Tr("Stäng"));
}

void TfmSelectSpjall::HoldFrame(TfrAccSpj *frame) {
  ui->layFrameHost->addWidget(frame);
  frame->show();
  // The frame may have new texts since it was last measured, while it was hidden.
  for (QLayout *layout : findChildren<QLayout *>()) layout->invalidate();
  frame->updateGeometry();
  layout()->activate();
}

void TfmSelectSpjall::ReleaseFrame(TfrAccSpj *frame, QWidget *owner) {
  ui->layFrameHost->removeWidget(frame);
  frame->hide();
  frame->setParent(owner);
}

void TfmSelectSpjall::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    TranslateButtons();
  }
  QDialog::changeEvent(event);
}
