#include "gui/binder/techdatapage.h"
#include "gui/binder/techdataframes.h"
#include "gui/dialogs/progress.h"
#include "gui/startup/formtranslator.h"
#include "model/aggregate.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel *Heading(QWidget *parent, const char *name) {
  auto *label = new QLabel(parent);
  label->setObjectName(name);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}
} // namespace

TTechDataPage::TTechDataPage(QWidget *parent) : QWidget(parent) {
  setObjectName("TechDataPage");
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(this);
  scroll->setObjectName("sbTechData");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);

  auto *content = new QWidget(scroll);
  content->setObjectName("pnlTechData");
  auto *layout = new QVBoxLayout(content);
  FDimFrame = new TfrTechDataDim(content);
  FDimFrame->setObjectName("frTechDataDim");
  auto *dimRow = new QHBoxLayout;
  dimRow->addWidget(FDimFrame);
  dimRow->addStretch(1);
  layout->addLayout(dimRow);
  connect(FDimFrame, &TfrTechDataBase::Changed, this, &TTechDataPage::Changed);

  auto *columns = new QHBoxLayout;
  FSupplyColumn = new QVBoxLayout;
  FExtractColumn = new QVBoxLayout;
  FSupplyHeading = Heading(content, "lblSupplyAir");
  FExtractHeading = Heading(content, "lblExhaustAir");
  FSupplyColumn->addWidget(FSupplyHeading);
  FExtractColumn->addWidget(FExtractHeading);
  FSupplyColumn->addStretch(1);
  FExtractColumn->addStretch(1);
  columns->addLayout(FSupplyColumn, 1);
  columns->addLayout(FExtractColumn, 1);
  layout->addLayout(columns, 1);

  auto *buttons = new QHBoxLayout;
  FCalcButton = new QPushButton(content);
  FCalcButton->setObjectName("btnCalc");
  buttons->addStretch(1);
  buttons->addWidget(FCalcButton);
  layout->addLayout(buttons);
  connect(FCalcButton, &QPushButton::clicked, this, &TTechDataPage::CalculateRequested);
  scroll->setWidget(content);
  Retranslate();
}

TTechDataPage::~TTechDataPage() = default;

void TTechDataPage::Retranslate() {
  FSupplyHeading->setText(Tr("TILLUFT"));
  FExtractHeading->setText(Tr("FRÅNLUFT"));
  FCalcButton->setText(TrMnemonic("&Beräkna"));
}

void TTechDataPage::Build(TAggregate &agg) {
  FAgg = &agg;
  FDimFrame->BindGui(agg.TechData(), true, nullptr, &agg);

  // The old frames go later: a rebuild may come from one of their own signals.
  for (TfrTechDataBase *frame : FSectionFrames) {
    frame->disconnect(this);
    frame->Unbind();
    frame->hide();
    frame->setParent(nullptr);
    frame->deleteLater();
  }
  FSectionFrames.clear();
  for (const TAirStream stream : {AsIn, AsOut}) {
    QVBoxLayout *column = stream == AsIn ? FSupplyColumn : FExtractColumn;
    int row = 1;                                  // below the heading
    const IPartList parts = agg.GetParts(stream); // the list lives as long as its handle
    for (TAggregatePart *part : *parts) {
      if (!part->TechData()) continue;
      TfrTechDataBase *frame = nullptr;
      if (part->IsPartType(ptHeater))
        frame = new TfrTechDataLV(this);
      else if (part->IsPartType(ptFan))
        frame = new TfrTechDataFan(this);
      if (!frame) continue;
      frame->setObjectName(QStringLiteral("frTechData%1%2").arg(AirStreamCode(stream)).arg(row));
      frame->BindGui(*part->TechData(), true, part, &agg);
      column->insertWidget(row++, frame);
      connect(frame, &TfrTechDataBase::Changed, this, &TTechDataPage::Changed);
      FSectionFrames.push_back(frame);
    }
    (stream == AsIn ? FSupplyHeading : FExtractHeading)->setVisible(row > 1);
  }
  FDimFrame->TechDataToGui();
  for (TfrTechDataBase *frame : FSectionFrames) frame->TechDataToGui();
}

void TTechDataPage::GuiToTechData() {
  FDimFrame->GuiToTechData();
  for (TfrTechDataBase *frame : FSectionFrames) frame->GuiToTechData();
}

void TTechDataPage::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QWidget::changeEvent(event);
}
