#include "gui/binder/techdataframes.h"
#include "data/lookups.h"
#include "editor/techinputs.h"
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

void TfrTechDataBase::Unbind() {
  FTechData = nullptr;
  FAggPart = nullptr;
  FAgg = nullptr;
  EventsEnabled = false;
}

void TfrTechDataBase::TechDataToGui() {
  if (FTechData) TDataBinder::DataToGui(*FTechData, this);
}

void TfrTechDataBase::GuiToTechData() {
  if (!FTechData) return;
  TDataBinder::GuiToData(this, *FTechData);
  if (EventsEnabled) ApplyTechInputRules(*FTechData, FAggPart, FAgg);
}

void TfrTechDataBase::DoOnChange(QWidget *sender) {
  ApplyInputRules();
  if (sender) emit Changed(sender);
}

QComboBox *TfrTechDataBase::Combo(const char *field) const {
  return findChild<QComboBox *>(QStringLiteral("cbValue") + QLatin1String(field) + TechSuffix);
}

void TfrTechDataBase::ApplyInputRules() {
  if (!FTechData || !EventsEnabled) return;
  // The rules read what the fields show now; a field's text is taken only when it is left.
  std::vector<std::pair<QWidget *, QString>> bound;
  TInputValues shown;
  for (QWidget *w : findChildren<QWidget *>()) {
    const QString name = TDataBinder::BoundFieldName(w);
    if (name.isEmpty() || TDataBinder::BoundField(w) == nullptr) continue;
    bound.emplace_back(w, name);
    double v = 0;
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
      if (edit->text().trimmed().isEmpty() || TryStrToFloat(edit->text().trimmed(), v)) shown[name] = v;
    } else if (auto *combo = qobject_cast<QComboBox *>(w))
      shown[name] = combo->currentIndex();
  }
  const TOffInputs off = OffTechInputs(*FTechData, FAggPart, FAgg, shown);
  for (const auto &[w, name] : bound) {
    const auto state = off.find(name);
    // An input that is off shows the value it holds meanwhile: none, or the rule's value.
    if (state != off.end()) {
      if (auto *edit = qobject_cast<QLineEdit *>(w)) edit->clear();
      if (auto *combo = qobject_cast<QComboBox *>(w)) combo->setCurrentIndex(int(state->second.Value));
    }
    SetControlsEnabled(state == off.end(), {w});
  }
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
