#include "gui/panels/lccenergytabs.h"
#include "calc/energy.h"
#include "calc/lcc.h"
#include "report/reportprep.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/panels/energydata.h"
#include "gui/panels/lccdata.h"
#include "sys/config.h"
#include "sys/errors.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>

TLccEnergyTabs::TLccEnergyTabs(TAggregate &aggregate, QWidget *lccPage, QWidget *energyPage, QObject *parent)
    : QObject(parent), FAggregate(aggregate), FLccPage(lccPage), FEnergyPage(energyPage) {
  if (Config().LccEnabled()) FLccUtils = std::make_unique<TLccUtils>(aggregate);
  if (Config().EnergyEnabled()) FEnergyUtils = std::make_unique<TEnergyUtils>(&aggregate);
}

TLccEnergyTabs::~TLccEnergyTabs() {
  // The panels go with their scrolling areas; the tabs show their placeholders again.
  for (QWidget *panel : {static_cast<QWidget *>(frLccData), static_cast<QWidget *>(frEnergyData)}) {
    if (!panel) continue;
    QWidget *page = panel == frLccData ? FLccPage : FEnergyPage;
    delete panel->parentWidget()->parentWidget();
    for (QLabel *l : page->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) l->show();
  }
}

void TLccEnergyTabs::Place(QWidget *page, QWidget *panel) {
  for (QLabel *l : page->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) l->hide();
  auto *scroll = new QScrollArea(page);
  scroll->setObjectName(panel->objectName() + "Scroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(panel);
  page->layout()->addWidget(scroll);
}

void TLccEnergyTabs::Enter(QWidget *page) {
  try {
    if (page == FLccPage && FLccUtils) {
      if (!frLccData) {
        frLccData = new TfrLccData(*FLccUtils, FAggregate);
        frLccData->setObjectName("frLccData");
        connect(frLccData, &TfrLccData::Changed, this, &TLccEnergyTabs::Changed);
        Place(page, frLccData);
      }
      frLccData->LccDataToGui();
    } else if (page == FEnergyPage && FEnergyUtils) {
      if (!frEnergyData) {
        frEnergyData = new TfrEnergyData(*FEnergyUtils, FAggregate);
        frEnergyData->setObjectName("frEnergyData");
        connect(frEnergyData, &TfrEnergyData::Changed, this, &TLccEnergyTabs::Changed);
        Place(page, frEnergyData);
      }
      frEnergyData->EnergyDataToGui();
    }
  } catch (const EError &e) {
    ShowError(e.Message());
  }
}

void TLccEnergyTabs::Leave(QWidget *page) {
  try {
    // What the two tabs share is one input: the other tab shows the new value.
    if (page == FLccPage && frLccData) {
      frLccData->GuiToLccData();
      ShareEvaluationInputs(FAggregate, rtLcc);
    }
    if (page == FEnergyPage && frEnergyData) {
      frEnergyData->GuiToEnergyData();
      ShareEvaluationInputs(FAggregate, rtEnergy);
    }
  } catch (const EError &e) {
    ShowError(e.Message());
  }
}
