#include "gui/panels/lccdata.h"
#include "ui_lccdata.h"
#include "calc/lcc.h"
#include "gui/binder/databinder.h"
#include "gui/dialogs/progress.h"
#include "gui/panels/panelfields.h"
#include "model/aggregate.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

using namespace PanelFields;

namespace {

const char *const NumberKeys[] = {"SA",   "P0EE", "PEE",     "POEE",    "P0EV",    "PEV",     "POEV", "RK",
                                  "TB",   "KSV",  "TGUT",    "TM",      "TD",      "VVX_NT",  "T_KV", "F_KV",
                                  "T_Q",  "F_Q",  "T_DPEXT", "F_DPEXT", "T_DPINT", "F_DPINT", "T_FN", "F_FN",
                                  "T_MN", "F_MN", "T_RN",    "F_RN",    "T_TOTN",  "F_TOTN"};

bool IsFlow(const QString &key) { return key == "T_Q" || key == "F_Q"; }

} // namespace

TfrLccData::TfrLccData(TLccUtils &lccUtils, TAggregate &aggregate, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrLccData>()), FLccUtils(lccUtils), FAggregate(aggregate) {
  ui->setupUi(this);
  Bind();
  connect(ui->rbDRIFT_V, &QRadioButton::toggled, this, [this] { UpdateEnabledState(); });
  connect(ui->rbDRIFT_V, &QRadioButton::clicked, this, &TfrLccData::Changed);
  connect(ui->rbDRIFT_K, &QRadioButton::clicked, this, &TfrLccData::Changed);
  connect(ui->cbTGUF, &QComboBox::activated, this, &TfrLccData::Changed);
  for (QLineEdit *e : {ui->edValueP0EE, ui->edValueP0EV})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateEnabledState(); });
  for (QLineEdit *e : {ui->edValueT_RN, ui->edValueF_RN})
    connect(e, &QLineEdit::editingFinished, this, [this, e] {
      if (e->isModified()) ReloadData();
      e->setModified(false);
    });
}

TfrLccData::~TfrLccData() = default;

void TfrLccData::Bind() {
  TDataBinder::BindTechDataToGui(FAggregate.LccData(), this, QString(), [this](QWidget *) { emit Changed(); });
  // Flows are shown in the configured unit.
  ui->lbUnitT_Q->setText(Tr(FlowUnitText()));
  ui->lbUnitF_Q->setText(Tr(FlowUnitText()));
}

TLccPanel TfrLccData::ReadPanel() const {
  TLccPanel p;
  for (const char *key : NumberKeys) {
    const auto *edit = findChild<QLineEdit *>(QStringLiteral("edValue") + QLatin1String(key));
    p.Numbers[key] = IsFlow(key) ? ReadFlow(edit) : ReadNumber(edit);
  }
  p.TgufIndex = ui->cbTGUF->currentIndex() == 1 ? 1 : 0;
  p.ConstantFlow = !ui->rbDRIFT_V->isChecked();
  p.VvxTypeIndex = ui->cbVVX_TYP->currentIndex() < 0 ? 4 : ui->cbVVX_TYP->currentIndex();
  return p;
}

void TfrLccData::ShowPanel(const TLccPanel &p) {
  // No rule runs half-way through: the state follows once everything is shown.
  const QSignalBlocker blockP0ee(ui->edValueP0EE), blockP0ev(ui->edValueP0EV), blockV(ui->rbDRIFT_V),
      blockK(ui->rbDRIFT_K);
  ui->cbVVX_TYP->setCurrentIndex(p.VvxTypeIndex >= 0 && p.VvxTypeIndex <= 4 ? p.VvxTypeIndex : 4);
  for (auto it = p.Numbers.begin(); it != p.Numbers.end(); ++it) {
    auto *edit = findChild<QLineEdit *>("edValue" + it.key());
    if (IsFlow(it.key()))
      ShowFlow(edit, it.value());
    else
      ShowNumber(edit, it.value());
  }
  ui->cbTGUF->setCurrentIndex(p.TgufIndex == 1 ? 1 : 0);
  (p.ConstantFlow ? ui->rbDRIFT_K : ui->rbDRIFT_V)->setChecked(true);
}

void TfrLccData::LccDataToGui() {
  TLccPanel p;
  FLccUtils.LccDataToGui(p);
  ShowPanel(p);
  UpdateEnabledState();
}

void TfrLccData::GuiToLccData() { FLccUtils.GuiToLccData(ReadPanel()); }

void TfrLccData::ReloadData() {
  TLccPanel p = ReadPanel();
  FLccUtils.ReloadData(p);
  ShowPanel(p);
  UpdateEnabledState();
}

void TfrLccData::UpdateEnabledState() {
  const TLccPanelState state = TLccUtils::PanelState(ReadPanel());
  const auto row = [this](const QString &key) -> QList<QWidget *> {
    return {findChild<QWidget *>("lbName" + key), findChild<QWidget *>("edValue" + key),
            findChild<QWidget *>("lbUnit" + key)};
  };
  SetControlsEnabled(state.FlowFactors, row("T_KV") + row("F_KV"));
  SetControlsEnabled(state.ElectricityPrice, row("PEE") + row("POEE"));
  SetControlsEnabled(state.HeatPrice, row("PEV") + row("POEV"));
  // The values the calculated unit gives: the whole row of an efficiency the unit decides,
  // the field of the others.
  for (const QString &key : TLccUtils::DerivedKeys()) {
    const bool wholeRow = key.endsWith("_FN") || key.endsWith("_MN");
    SetControlsEnabled(false, wholeRow ? row(key) : QList<QWidget *>{findChild<QWidget *>("edValue" + key)});
  }
  // The heat recovery is the unit's own.
  SetControlsEnabled(false, {ui->cbVVX_TYP});
  cbVVX_TYPChange();
}

void TfrLccData::cbVVX_TYPChange() {
  TLccPanel p = ReadPanel();
  TLccUtils::ApplyRecoveryType(p);
  ShowNumber(ui->edValueVVX_NT, p.Numbers.value("VVX_NT"));
  SetControlsEnabled(TLccUtils::PanelState(p).RecoveryEfficiency, {ui->edValueVVX_NT});
}

void TfrLccData::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    // The form's texts come back in the new language; the captions are the data's.
    const TLccPanel p = ReadPanel();
    ui->retranslateUi(this);
    Bind();
    ShowPanel(p);
    UpdateEnabledState();
  }
  QWidget::changeEvent(event);
}
