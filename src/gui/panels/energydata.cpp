#include "gui/panels/energydata.h"
#include "ui_energydata.h"
#include "calc/energy.h"
#include "gui/binder/databinder.h"
#include "gui/panels/panelfields.h"
#include "model/aggregate.h"

#include <QEvent>

using namespace PanelFields;

TfrEnergyData::TfrEnergyData(TEnergyUtils &energyUtils, TAggregate &aggregate, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrEnergyData>()), FEnergyUtils(energyUtils), FAggregate(aggregate) {
  ui->setupUi(this);
  Bind();
  connect(ui->cbDTYP, &QComboBox::activated, this, [this] {
    cbDTYPChange();
    emit Changed();
  });
}

TfrEnergyData::~TfrEnergyData() = default;

void TfrEnergyData::Bind() {
  TDataBinder::BindTechDataToGui(FAggregate.EnergyData(), this, QString(), [this](QWidget *) { emit Changed(); });
}

TEnergyPanel TfrEnergyData::ReadPanel() const {
  TEnergyPanel p;
  p.DtypIndex = ui->cbDTYP->currentIndex() == 0 ? 0 : 1;
  p.DTID = ReadNumber(ui->edValueDTID);
  p.MTEMP = ReadNumber(ui->edValueMTEMP);
  p.EPRIS = ReadNumber(ui->edValueEPRIS);
  p.TPRIS = ReadNumber(ui->edValueTPRIS);
  return p;
}

void TfrEnergyData::ShowPanel(const TEnergyPanel &p) {
  ui->cbDTYP->setCurrentIndex(p.DtypIndex == 0 ? 0 : 1);
  ShowNumber(ui->edValueDTID, p.DTID);
  ShowNumber(ui->edValueMTEMP, p.MTEMP);
  ShowNumber(ui->edValueEPRIS, p.EPRIS);
  ShowNumber(ui->edValueTPRIS, p.TPRIS);
}

void TfrEnergyData::EnergyDataToGui() {
  TEnergyPanel p;
  // The stored hours are the person's; only choosing a type sets them (a list never edited
  // starts with the daytime hours).
  FEnergyUtils.EnergyDataToGui(p);
  ShowPanel(p);
}

void TfrEnergyData::GuiToEnergyData() { FEnergyUtils.GuiToEnergyData(ReadPanel()); }

void TfrEnergyData::ReloadData() {
  GuiToEnergyData();
  EnergyDataToGui();
}

void TfrEnergyData::cbDTYPChange() {
  TEnergyPanel p = ReadPanel();
  TEnergyUtils::ApplyOperatingType(p);
  ShowNumber(ui->edValueDTID, p.DTID);
}

void TfrEnergyData::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    // The form's texts come back in the new language; the captions are the data's.
    const TEnergyPanel p = ReadPanel();
    ui->retranslateUi(this);
    Bind();
    ShowPanel(p);
  }
  QWidget::changeEvent(event);
}
