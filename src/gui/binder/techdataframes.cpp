#include "gui/binder/techdataframes.h"
#include "data/lookups.h"
#include "gui/binder/databinder.h"
#include "gui/dialogs/progress.h"
#include "model/aggregate.h"
#include "model/fantypes.h"
#include "sys/formats.h"
#include "ui_techdatadim.h"
#include "ui_techdatafan.h"
#include "ui_techdatalk.h"
#include "ui_techdatalv.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

// ---- TfrTechDataBase ----------------------------------------------------------------------

TfrTechDataBase::TfrTechDataBase(QWidget *parent) : QWidget(parent) {}
TfrTechDataBase::~TfrTechDataBase() = default;

void TfrTechDataBase::BindGui(TDataList &techData, bool eventsEnabled, TAggregatePart *aggPart, TAggregate *agg) {
  FTechData = &techData;
  EventsEnabled = eventsEnabled;
  FAggPart = aggPart;
  FAgg = agg;
  TDataBinder::BindTechDataToGui(techData, this, TechSuffix, [this](QWidget *sender) { DoOnChange(sender); });
}

void TfrTechDataBase::TechDataToGui() {
  if (FTechData) TDataBinder::DataToGui(*FTechData, this);
}

void TfrTechDataBase::GuiToTechData() {
  if (FTechData) TDataBinder::GuiToData(this, *FTechData);
}

void TfrTechDataBase::DoOnChange(QWidget *sender) {
  if (sender) emit Changed(sender);
}

QLineEdit *TfrTechDataBase::Edit(const char *field) const {
  return findChild<QLineEdit *>(QStringLiteral("edValue") + QLatin1String(field) + TechSuffix);
}

QComboBox *TfrTechDataBase::Combo(const char *field) const {
  return findChild<QComboBox *>(QStringLiteral("cbValue") + QLatin1String(field) + TechSuffix);
}

bool TfrTechDataBase::HasValue(const QLineEdit *edit) {
  double v = 0;
  return edit && TryStrToFloat(edit->text().trimmed(), v) && v != 0;
}

void TfrTechDataBase::SetInputs(bool enabled, const QList<QWidget *> &inputs, bool emptyWhenDisabled) {
  if (!enabled && emptyWhenDisabled)
    for (QWidget *w : inputs) {
      if (auto *edit = qobject_cast<QLineEdit *>(w)) edit->clear();
      if (auto *combo = qobject_cast<QComboBox *>(w)) combo->setCurrentIndex(-1);
    }
  SetControlsEnabled(enabled, inputs);
}

void TfrTechDataBase::Exclude(QLineEdit *a, QLineEdit *b) {
  if (!a || !b) return;
  SetInputs(!HasValue(a), {b}, true);
}

void TfrTechDataBase::FillFrostProtection() {
  QComboBox *combo = Combo("FSKYDD");
  if (!combo) return;
  const int index = combo->currentIndex();
  combo->clear();
  combo->addItems(GetFrostskyddNames());
  combo->setCurrentIndex(index < combo->count() ? index : -1);
}

void TfrTechDataBase::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    Retranslate();
    if (FTechData) {
      // The form's texts are back; the field captions and the lists are the data's.
      GuiToTechData();
      TDataBinder::BindTechDataToGui(*FTechData, this, TechSuffix, [this](QWidget *sender) { DoOnChange(sender); });
      TechDataToGui();
    }
  }
  QWidget::changeEvent(event);
}

// ---- TfrTechDataDim -----------------------------------------------------------------------

TfrTechDataDim::TfrTechDataDim(QWidget *parent) : TfrTechDataBase(parent), ui(new Ui::TfrTechDataDim) {
  ui->setupUi(this);
}
TfrTechDataDim::~TfrTechDataDim() = default;
void TfrTechDataDim::Retranslate() { ui->retranslateUi(this); }

// ---- TfrTechDataLV ------------------------------------------------------------------------

TfrTechDataLV::TfrTechDataLV(QWidget *parent) : TfrTechDataBase(parent), ui(new Ui::TfrTechDataLV) {
  ui->setupUi(this);
}
TfrTechDataLV::~TfrTechDataLV() = default;
void TfrTechDataLV::Retranslate() { ui->retranslateUi(this); }

void TfrTechDataLV::TechDataToGui() {
  FillFrostProtection();
  TfrTechDataBase::TechDataToGui();
  DoOnChange(nullptr);
}

void TfrTechDataLV::DoOnChange(QWidget *sender) {
  if (!EventsEnabled) return;
  const bool full = sender == nullptr;
  // An electric heater has no liquid side: its liquid inputs are emptied on every full pass.
  const bool liquid = !(FAggPart && FAggPart->IsPartType(ptElectHeater));
  QComboBox *frost = Combo("FSKYDD");
  if (full) {
    const QList<QWidget *> inputs = {Edit("TVI"), Edit("TVU"), Edit("QV"), Edit("FHALT"), frost, Edit("EFF")};
    SetInputs(liquid, inputs, true);
    if (liquid && frost && frost->currentIndex() < 0 && frost->count() > 0) frost->setCurrentIndex(0);
  }
  QComboBox *inletType = Combo("TGITYP");
  if (full || sender == inletType)
    if (QLineEdit *manual = Edit("TGIM"))
      SetControlsEnabled(inletType && inletType->isEnabled() && inletType->currentIndex() == 2, {manual});
  if (liquid) {
    auto changed = [&](QWidget *w) { return full || sender == w; };
    if (changed(Edit("TGU"))) Exclude(Edit("TGU"), Edit("EFF"));
    if (changed(Edit("EFF"))) Exclude(Edit("EFF"), Edit("TGU"));
    if (changed(Edit("TVU"))) Exclude(Edit("TVU"), Edit("QV"));
    if (changed(Edit("QV"))) Exclude(Edit("QV"), Edit("TVU"));
    if (changed(frost) && frost) SetInputs(frost->currentIndex() > 0, {Edit("FHALT")}, true);
  }
  TfrTechDataBase::DoOnChange(sender);
}

// ---- TfrTechDataLK ------------------------------------------------------------------------

TfrTechDataLK::TfrTechDataLK(QWidget *parent) : TfrTechDataBase(parent), ui(new Ui::TfrTechDataLK) {
  ui->setupUi(this);
}
TfrTechDataLK::~TfrTechDataLK() = default;
void TfrTechDataLK::Retranslate() { ui->retranslateUi(this); }

void TfrTechDataLK::TechDataToGui() {
  FillFrostProtection();
  TfrTechDataBase::TechDataToGui();
  DoOnChange(nullptr);
}

void TfrTechDataLK::DoOnChange(QWidget *sender) {
  if (!EventsEnabled) return;
  const bool full = sender == nullptr;
  QComboBox *coolerType = Combo("K_TYP");
  const bool dx = coolerType && coolerType->currentIndex() == 1;
  if (full || sender == coolerType) {
    SetInputs(!dx, {Edit("TVI"), Edit("TVU"), Edit("QV")}, true);
    SetInputs(dx, {Edit("TA")}, true);
  }
  if (!dx) {
    auto changed = [&](QWidget *w) { return full || sender == w; };
    if (changed(Edit("TGU"))) Exclude(Edit("TGU"), Edit("EFF"));
    if (changed(Edit("EFF"))) Exclude(Edit("EFF"), Edit("TGU"));
    if (changed(Edit("TVU"))) Exclude(Edit("TVU"), Edit("QV"));
    if (changed(Edit("QV"))) Exclude(Edit("QV"), Edit("TVU"));
  }
  QComboBox *frost = Combo("FSKYDD");
  if (frost && (full || sender == frost)) SetInputs(frost->currentIndex() > 0, {Edit("FHALT")}, true);
  TfrTechDataBase::DoOnChange(sender);
}

// ---- TfrTechDataFan -----------------------------------------------------------------------

TfrTechDataFan::TfrTechDataFan(QWidget *parent) : TfrTechDataBase(parent), ui(new Ui::TfrTechDataFan) {
  ui->setupUi(this);
  // The type goes straight to the owner: it has no rules of its own.
  connect(ui->cbFanType, &QComboBox::activated, this, [this] { emit Changed(ui->cbFanType); });
}
TfrTechDataFan::~TfrTechDataFan() = default;
void TfrTechDataFan::Retranslate() { ui->retranslateUi(this); }

void TfrTechDataFan::BindGui(TDataList &techData, bool eventsEnabled, TAggregatePart *aggPart, TAggregate *agg) {
  TfrTechDataBase::BindGui(techData, eventsEnabled, aggPart, agg);
}

void TfrTechDataFan::TechDataToGui() {
  TfrTechDataBase::TechDataToGui();
  QComboBox *combo = ui->cbFanType;
  combo->clear();
  for (const TFanTypeEntry &t : OfferedFanTypes(FAgg ? FAgg->SeriesId() : 0)) combo->addItem(t.Name, t.Id);
  SetControlsEnabled(true, {combo});
  const int id = FTechData ? FTechData->AsIntegerDef("FAN_TYPE_ID", 0) : 0;
  int index = combo->findData(id);
  if (index < 0) index = combo->findData(DefaultFanType);
  if (index < 0 && combo->count() > 0) index = 0;
  combo->setCurrentIndex(index);
  if (combo->count() < 2) SetControlsEnabled(false, {combo});
}

void TfrTechDataFan::GuiToTechData() {
  TfrTechDataBase::GuiToTechData();
  if (FTechData && ui->cbFanType->currentIndex() >= 0 && FTechData->HasItem("FAN_TYPE_ID"))
    (*FTechData)["FAN_TYPE_ID"].SetAsInteger(ui->cbFanType->currentData().toInt());
}
