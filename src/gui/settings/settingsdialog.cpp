#include "gui/settings/settingsdialog.h"
#include "report/reportprep.h"
#include "ui_settingsdialog.h"
#include "data/inputcheck.h"
#include "gui/binder/databinder.h"
#include "gui/binder/techdataframes.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/dialogs/progress.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// What the binder reads as 0 from an empty field is no default: the field is emptied, so that
// its stored default is removed. A list without a choice is no default either.
void EmptyWhatIsEmpty(QWidget *root) {
  for (QWidget *w : root->findChildren<QWidget *>()) {
    TDataField *f = TDataBinder::BoundField(w);
    if (!f) continue;
    if (const auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->text().trimmed().isEmpty()) f->Clear();
    if (const auto *combo = qobject_cast<QComboBox *>(w); combo && combo->currentIndex() < 0) f->Clear();
  }
}

} // namespace

TfmSettings::TfmSettings(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfmSettings>()) {
  ui->setupUi(this);
  setObjectName("TfmSettings");
  ui->pgcSettings->setCurrentIndex(0);
  FDefaults = std::make_unique<TDefaultValues>();
  FillStartingValues(*FDefaults); // the values a new unit gets, also where none is stored
  QTabWidget *tabs = ui->pgcSettings;
  tabs->setTabVisible(tabs->indexOf(ui->tsLcc), FDefaults->HasLcc);
  tabs->setTabVisible(tabs->indexOf(ui->tsEnergy), FDefaults->HasEnergy);
  frLV = new TfrTechDataLV(ui->pnlHeater);
  frLV->setObjectName("frHeater");
  ui->pnlHeater->layout()->addWidget(frLV);
  frLK = new TfrTechDataLK(ui->pnlCooler);
  frLK->setObjectName("frCooler");
  ui->pnlCooler->layout()->addWidget(frLK);
  frDim = new TfrTechDataDim(ui->pnlDim);
  frDim->setObjectName("frDim");
  ui->pnlDim->layout()->addWidget(frDim);
  auto *digits = new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,5}"), this);
  ui->edESA->setValidator(digits);
  ui->edEEA->setValidator(digits);
  for (QLineEdit *e : {ui->edESA, ui->edEEA}) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ui->btnBox->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
  ui->btnBox->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
  connect(ui->btnBox, &QDialogButtonBox::accepted, this, &TfmSettings::accept);
  connect(ui->btnBox, &QDialogButtonBox::rejected, this, &TfmSettings::reject);
  Bind();
  ShowValues();
}

TfmSettings::~TfmSettings() = default;

bool TfmSettings::Execute(QWidget *parent) {
  std::unique_ptr<TfmSettings> dialog;
  try {
    dialog = std::make_unique<TfmSettings>(parent);
  } catch (const EError &e) {
    ShowError(e.Message());
    return false;
  }
  return dialog->exec() == QDialog::Accepted;
}

// The frames and tabs are bound without a section and without change rules: every input is
// open, except those that have no defaults.
void TfmSettings::Bind() {
  TDefaultValues &d = *FDefaults;
  frLV->BindGui(d.LVData, false, nullptr, nullptr);
  frLK->BindGui(d.LKData, false, nullptr, nullptr);
  frDim->BindGui(d.DimData, false, nullptr, nullptr);
  if (d.HasLcc) TDataBinder::BindTechDataToGui(d.LccData, ui->tsLcc, QString(), nullptr);
  if (d.HasEnergy) TDataBinder::BindTechDataToGui(d.EnergyData, ui->tsEnergy, QString(), nullptr);
  ui->btnBox->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
  ui->btnBox->button(QDialogButtonBox::Cancel)->setText(Tr("Avbryt"));
}

void TfmSettings::ShowValues() {
  TDefaultValues &d = *FDefaults;
  frLV->TechDataToGui();
  frLK->TechDataToGui();
  frDim->TechDataToGui();
  const auto off = [](TfrTechDataBase *frame, const char *const *names) {
    for (; *names; ++names) {
      QWidget *w = frame->findChild<QLineEdit *>(QStringLiteral("edValue") + QLatin1String(*names));
      if (!w) w = frame->findChild<QComboBox *>(QStringLiteral("cbValue") + QLatin1String(*names));
      if (auto *edit = qobject_cast<QLineEdit *>(w)) edit->clear();
      if (auto *combo = qobject_cast<QComboBox *>(w)) combo->setCurrentIndex(-1);
      SetControlsEnabled(false, {w});
    }
  };
  off(frLK, TDefaultValues::CoolerWithoutDefaults);
  off(frLV, TDefaultValues::HeaterWithoutDefaults);
  if (d.HasLcc) {
    TDataBinder::DataToGui(d.LccData, ui->tsLcc);
    (d.LccVariableFlow() ? ui->rbDRIFT_V : ui->rbDRIFT_K)->setChecked(true);
    const int tguf = ui->cbTGUF->findText(QString::number(d.LccTguf()));
    ui->cbTGUF->setCurrentIndex(tguf >= 0 ? tguf : 0);
  }
  if (d.HasEnergy) {
    TDataBinder::DataToGui(d.EnergyData, ui->tsEnergy);
    ui->cbDTYP->setCurrentIndex(d.EnergyWholeDay() ? 0 : 1);
  }
  ui->edESA->setText(QString::number(d.Esa));
  ui->edEEA->setText(QString::number(d.Eea));
  (d.FlowUnit == fuPerHour ? ui->rbFlowPerHour : ui->rbFlowPerSecond)->setChecked(true);
}

void TfmSettings::TakeValues() {
  TDefaultValues &d = *FDefaults;
  for (TfrTechDataBase *frame : {static_cast<TfrTechDataBase *>(frDim), static_cast<TfrTechDataBase *>(frLK),
                                 static_cast<TfrTechDataBase *>(frLV)}) {
    frame->GuiToTechData();
    EmptyWhatIsEmpty(frame);
  }
  if (d.HasLcc) {
    TDataBinder::GuiToData(ui->tsLcc, d.LccData);
    EmptyWhatIsEmpty(ui->tsLcc);
    d.SetLccChoices(ui->rbDRIFT_V->isChecked(), ui->cbTGUF->currentText());
  }
  if (d.HasEnergy) {
    TDataBinder::GuiToData(ui->tsEnergy, d.EnergyData);
    EmptyWhatIsEmpty(ui->tsEnergy);
    d.SetEnergyChoice(ui->cbDTYP->currentIndex() == 0);
  }
  const auto pressure = [](const QLineEdit *field, const QString &label) {
    const QString text = field->text().trimmed();
    return text.isEmpty() ? 0 : int(ParseNumberInput(label, text, InputRanges::ExternalPressure));
  };
  d.Esa = pressure(ui->edESA, Tr("Externt tryck tilluft"));
  d.Eea = pressure(ui->edEEA, Tr("Externt tryck frånluft"));
  d.FlowUnit = ui->rbFlowPerHour->isChecked() ? fuPerHour : fuPerSecond;
}

void TfmSettings::accept() {
  try {
    TakeValues();
    FDefaults->Save();
  } catch (const EError &e) {
    ShowError(e.Message());
    return;
  }
  QDialog::accept();
}

void TfmSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange && FDefaults) {
    TakeValues();
    ui->retranslateUi(this);
    Bind();
    ShowValues();
  }
  QDialog::changeEvent(event);
}
