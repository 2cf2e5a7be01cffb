#include "gui/mainwindow/aggregatewindow.h"
#include "gui/dialogs/userguide.h"
#include "ui_aggregatewindow.h"
#include "calc/ecodesign.h"
#include "data/inputcheck.h"
#include "drawing/aggregatedrawing.h"
#include "drawingpainter.h"
#include "session/designsession.h"
#include "gui/accessories/freerows.h"
#include "gui/accessories/variantstab.h"
#include "gui/binder/databinder.h"
#include "gui/binder/techdatapage.h"
#include "gui/dialogs/about.h"
#include "gui/dialogs/exportstrings.h"
#include "gui/dialogs/guifeedback.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/dialogs/progress.h"
#include "gui/mainwindow/comparedialog.h"
#include "gui/mainwindow/drawingtab.h"
#include "gui/mainwindow/resultspanel.h"
#include "gui/print/printpage.h"
#include "gui/mainwindow/sizechart.h"
#include "gui/panels/lccenergytabs.h"
#include "gui/settings/settingsdialog.h"
#include "model/domainfacts.h"
#include "pricing/pricelist.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/feedback.h"
#include "sys/formats.h"
#include "sys/language.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QUndoCommand>
#include <QUndoStack>
#include <cmath>

namespace {

// Fills a list without firing its change events and shows the entry of `id` (none when the
// list does not hold it).
void FillCombo(QComboBox *combo, const TChoices &offers, int id) {
  const QSignalBlocker block(combo);
  combo->clear();
  for (const TChoice &o : offers) combo->addItem(o.Name, o.Id);
  combo->setCurrentIndex(combo->findData(id));
}

void ShowCombo(QComboBox *combo, int id) {
  const QSignalBlocker block(combo);
  combo->setCurrentIndex(combo->findData(id));
}

int ComboId(const QComboBox *combo) { return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt(); }

const char *const PlaceholderText = N_("Den här fliken kommer i en senare version.");

// The pause after the last input before the unit is calculated again.
constexpr int LivePauseMs = 150;

} // namespace

// One change of the unit: the states before and after it. Pushing it does nothing (the
// change is done); undo and redo put the unit back into one of the states.
class TUnitCommand : public QUndoCommand {
public:
  TUnitCommand(TfMain *window, const QString &name, std::shared_ptr<const TUnitState> before,
               std::shared_ptr<const TUnitState> after)
      : QUndoCommand(name), FWindow(window), FBefore(std::move(before)), FAfter(std::move(after)) {}
  void undo() override { FWindow->RestoreState(FBefore); }
  void redo() override {
    if (FPushed) FWindow->RestoreState(FAfter);
    FPushed = true;
  }

private:
  TfMain *FWindow;
  std::shared_ptr<const TUnitState> FBefore, FAfter;
  bool FPushed = false;
};

TfMain::TfMain(const QString &projectName, const QString &aggregateName, QWidget *browser)
    : QMainWindow(nullptr), ui(std::make_unique<Ui::TfMain>()), FBrowser(browser), FProjectName(projectName), FAggregateName(aggregateName) {
  ui->setupUi(this);
  setObjectName("fMain");
  // 1. Language menu, texts, the first tab, the features that are off.
  BuildLanguageMenu();
  ui->pgcMain->setCurrentWidget(ui->tsConfig);
  FLastActivePage = ui->pgcMain->currentIndex();
  HideDisabledFeatures();
  FTechDataPage = new TTechDataPage(ui->pnlTechDataHost);
  ui->pnlTechDataHost->layout()->addWidget(FTechDataPage);
  FSizeChart = new TSizeChart(ui->grpSizeSelect);
  ui->grpSizeSelect->layout()->addWidget(FSizeChart);
  FDrawingTab = new TDrawingTab(
      {ui->tsDrawing, ui->sbDrawing, ui->imgDrawing, ui->tbScale, ui->chkAutoScale, ui->layDrawingTop},
      [this] { return Aggregate(); }, [this] { return FSession.get(); }, this);
  FPrintPage = new TPrintPage(ui->tsPrint);
  ui->lblPrint->hide();
  ui->layPrint->addWidget(FPrintPage);
  FPrintPage->SetHost({[this] { return FSession.get(); }, [this] { return NeedsRecalc(); },
                       [this] {
                         BuildTechData();
                         return RunCalculation(true);
                       },
                       [this] { EnsureVariantsShown(); }});
  auto *decimal = new QRegularExpressionValidator(QRegularExpression("[0-9]*[.,]?[0-9]*"), this);
  auto *digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), this);
  ui->edValueFLOW_SA->setValidator(decimal);
  ui->edValueFLOW_EA->setValidator(decimal);
  ui->edValueEXT_PRESS_SA->setValidator(digits);
  ui->edValueEXT_PRESS_EA->setValidator(digits);
  TranslateGeneratedTexts();
  // 3. Caption and the drawing scale.
  setWindowTitle(TConfig::GetApplicationName() + " - " + projectName + " - " + aggregateName);
  const bool autoScale = Config().Read("CONFIG", "AutoScale", false).toBool();
  const int drawingScale = Config().Read("CONFIG", "DrawingScale", 20).toInt();
  ui->tbScale->setValue(std::clamp(int(std::lround((drawingScale / 10.0 - 0.5) * 2)), 1, 16));
  ui->chkAutoScale->setChecked(autoScale);
  ui->tbScale->setEnabled(!autoScale);
  ScaleChanged(ui->tbScale->value());
  // 2, 4, 5. The size list, the aggregate and its sections: the editor opens it in that order.
  try {
    FSession = TDesignSession::Open(projectName, aggregateName);
    FEditor = &FSession->Editor();
  } catch (const EError &e) {
    ShowError(e.Message());
    // Nothing to design: back to the browser.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
  if (FSession && !FSession->ReadOnlyReason().isEmpty()) {
    // A unit this program cannot design is shown as it is; nothing of it can be changed.
    ShowInformation(FSession->ReadOnlyReason());
    ui->actSave->setEnabled(false);
    ui->tsConfig->setEnabled(false);
    ui->tsTechData->setEnabled(false);
  }
  if (FEditor) {
    AggregateToGui();
    UpdateControlStates();
    // Showing the stored accessories is no change of the unit.
    const bool needsRecalc = NeedsRecalc();
    FVariants = new TVariantsTab(*FEditor, !FEditor->HadStoredRow(), ui->tsVariants);
    ui->layVariants->addWidget(FVariants);
    SetNeedsRecalc(needsRecalc);
    // The LCC and energy inputs change no calculated figure of the unit.
    FLccEnergy = std::make_unique<TLccEnergyTabs>(FEditor->Aggregate(), ui->tsLcc, ui->tsEnergy);
  }
  ui->lblVariants->hide();
  ui->lblFreeRows->hide();
  // Beside the results panel the lists keep the width of their longest entry; the size chart
  // takes what is left.
  ui->layConfig->setStretch(0, 0);
  ui->layConfig->setStretch(1, 1);
  FResults = new TResultsPanel(this);
  addDockWidget(Qt::RightDockWidgetArea, FResults);
  FUndo = new QUndoStack(this);
  BuildEditMenu();
  FLiveTimer.setSingleShot(true);
  FLiveTimer.setInterval(LivePauseMs);
  connect(&FLiveTimer, &QTimer::timeout, this, &TfMain::RunLiveCalculation);
  ConnectControls();
  resize(1000, 640);
  if (FSession) {
    ResetUndo();
    ShowSummary();
    // A unit opened with stale results gets them at once, as after a change.
    if (!FSession->ResultsCurrent() && FSession->ReadOnlyReason().isEmpty()) ScheduleLiveCalculation();
  }
}

TfMain::~TfMain() = default;

TAggregate *TfMain::Aggregate() const { return FEditor ? &FEditor->Aggregate() : nullptr; }

bool TfMain::NeedsRecalc() const { return !FSession || !FSession->ResultsCurrent(); }

void TfMain::CloseSession() {
  FLiveTimer.stop();
  if (FUndo) FUndo->clear();
  FUndoBase.reset();
  FLccEnergy.reset(); // the panels go before the aggregate they show
  FEditor = nullptr;
  FSession.reset();
}

void TfMain::SetNeedsRecalc(bool value) {
  if (FEditor && FEditor->Aggregate().NeedsRecalc() != value) FEditor->Aggregate().SetNeedsRecalc(value);
}

void TfMain::BuildLanguageMenu() {
  FLanguages = new QActionGroup(this);
  FLanguages->setExclusive(true);
  const int current = IndexOfLanguage(Translation::CurrentLanguage());
  for (int i = 0; i < LanguageCount; ++i) {
    if (!LanguageOffered(i)) continue;
    QAction *item = ui->mnuLanguage->addAction(GetLanguageName(i));
    item->setData(i);
    item->setObjectName(QString("actLanguage%1").arg(i));
    item->setCheckable(true);
    item->setChecked(i == current);
    FLanguages->addAction(item);
    connect(item, &QAction::triggered, this, [this, i] { LanguageChosen(i); });
  }
}

void TfMain::HideDisabledFeatures() {
  QTabWidget *tabs = ui->pgcMain;
  for (QWidget *page : {ui->tsStyr, ui->tsEnergyOld}) {
    tabs->setTabVisible(tabs->indexOf(page), false);
    tabs->setTabEnabled(tabs->indexOf(page), false);
  }
  tabs->setTabVisible(tabs->indexOf(ui->tsLcc), Config().LccEnabled());
  tabs->setTabVisible(tabs->indexOf(ui->tsEnergy), Config().EnergyEnabled());
  const bool debug = Debug().IsDebugMode();
  ui->actImportPrices->setVisible(Config().PriceMode());
  ui->actClearPrices->setVisible(debug);
  ui->actExportStrings->setVisible(debug);
  for (QAction *a : ui->mnuTools->actions())
    if (a->isSeparator()) a->setVisible(debug);
  ui->mnuTools->menuAction()->setVisible(ui->actImportPrices->isVisible() || ui->actClearPrices->isVisible());
  // The defaults need the project of an open aggregate.
  ui->actDefaults->setEnabled(true);
}

// Texts the form does not hold: the flow unit, the placeholders, the language names.
void TfMain::TranslateGeneratedTexts() {
  ui->lbFlow->setText(Tr("Flöde") + " (" + Tr(FlowUnitText()) + "):");
  FSizeChart->SetUnitText(Tr(FlowUnitText()));
  for (QLabel *l : {ui->lblVariants, ui->lblFreeRows, ui->lblLcc, ui->lblEnergy, ui->lblPrint})
    l->setText(Tr(PlaceholderText));
  if (FLanguages)
    for (QAction *a : FLanguages->actions()) a->setText(GetLanguageName(a->data().toInt()));
  ui->actSave->setShortcut(QKeySequence::Save);
}

void TfMain::ConnectControls() {
  connect(ui->actProjects, &QAction::triggered, this, &QWidget::close);
  connect(ui->actSave, &QAction::triggered, this, [this] { SaveAggregate(); });
  connect(ui->actExit, &QAction::triggered, this, &TfMain::Exit);
  connect(ui->actDefaults, &QAction::triggered, this, &TfMain::EditDefaults);
  connect(ui->actUserGuide, &QAction::triggered, this, [] { OpenUserGuide(); });
  connect(ui->actCheckVersion, &QAction::triggered, this, &TfMain::CheckProgramVersion);
  connect(ui->actAbout, &QAction::triggered, this, &TfMain::About);
  connect(ui->actImportPrices, &QAction::triggered, this, &TfMain::ImportPrices);
  connect(ui->actClearPrices, &QAction::triggered, this, &TfMain::ClearPrices);
  connect(ui->actExportStrings, &QAction::triggered, this, [this] { ExportNativeStringsWithDialog(this); });
  connect(ui->pgcMain, &QTabWidget::currentChanged, this, &TfMain::PageChanged);
  connect(FTechDataPage, &TTechDataPage::CalculateRequested, this, [this] { RunCalculation(true); });
  connect(FTechDataPage, &TTechDataPage::Changed, this, [this] {
    SetNeedsRecalc(true);
    ScheduleLiveCalculation();
  });
  connect(ui->btnDamper, &QPushButton::clicked, this, &TfMain::DamperClicked);
  connect(FSizeChart, &TSizeChart::SizeClicked, this, &TfMain::SizeClicked);
  for (QComboBox *c : ui->tsConfig->findChildren<QComboBox *>())
    connect(c, &QComboBox::activated, this, [this, c] { ComboActivated(c); });
  const auto edited = [this] {
    SetNeedsRecalc(true);
    ScheduleLiveCalculation();
  };
  for (QLineEdit *e : {ui->edValueFLOW_SA, ui->edValueFLOW_EA, ui->edValueEXT_PRESS_SA, ui->edValueEXT_PRESS_EA})
    connect(e, &QLineEdit::textEdited, this, edited);
  connect(ui->edValueFLOW_SA, &QLineEdit::editingFinished, this, [this] { FlowFieldLeft(AsIn); });
  connect(ui->edValueFLOW_EA, &QLineEdit::editingFinished, this, [this] { FlowFieldLeft(AsOut); });
  connect(ui->edValueEXT_PRESS_SA, &QLineEdit::editingFinished, this, [this] { PressureFieldLeft(AsIn); });
  connect(ui->edValueEXT_PRESS_EA, &QLineEdit::editingFinished, this, [this] { PressureFieldLeft(AsOut); });
  connect(ui->chkAutoScale, &QCheckBox::toggled, this, [this](bool on) {
    ui->tbScale->setEnabled(!on);
    RedrawDrawing();
  });
  connect(ui->tbScale, &QSlider::valueChanged, this, &TfMain::ScaleChanged);
  ui->sbDrawing->viewport()->installEventFilter(this);
}

// --- configuration tab ----------------------------------------------------------------------

void TfMain::FillChoices(const TConfigState &state) {
  const TAggregate &a = FEditor->Aggregate();
  const auto show = [](QComboBox *combo, QWidget *label, const TChoiceState &choice, int id) {
    FillCombo(combo, choice.Offered, id);
    combo->setEnabled(choice.Enabled);
    combo->setVisible(choice.Visible);
    label->setVisible(choice.Visible);
  };
  show(ui->cbValueAGG_TYPE, ui->lbNameAGG_TYPE, state.AggregateType, a.AggType());
  show(ui->cbValueDEV_ID, ui->lbNameDEV_ID, state.Delivery, a.DevId());
  show(ui->cbValueHEATER_TYPE_ID, ui->lbNameHEATER_TYPE_ID, state.Heater, a.HeaterType());
  show(ui->cbValueCOOLER_TYPE_ID, ui->lbNameCOOLER_TYPE_ID, state.Cooler, a.CoolerType());
  show(ui->cbValueVVX_TYPE, ui->lbNameVVX_TYPE, state.Exchanger, a.VVXType());
  show(ui->cbValueSTYR, ui->lbNameSTYR, state.Control, a.StyrType());
  show(ui->cbValueFKLASS_ID_SA, ui->lbNameFKLASS_ID_SA, state.SupplyFilter, a.FKlassSa());
  show(ui->cbValueFKLASS_ID_EA, ui->lbNameFKLASS_ID_EA, state.ExtractFilter, a.FKlassEa());
}

void TfMain::AggregateToGui() {
  TAggregate &a = FEditor->Aggregate();
  {
    const QSignalBlocker block(ui->cbValueINSP_SIDE);
    ui->cbValueINSP_SIDE->setItemData(0, int(sRight));
    ui->cbValueINSP_SIDE->setItemData(1, int(sLeft));
    ShowCombo(ui->cbValueINSP_SIDE, int(a.InspSide() == sLeft ? sLeft : sRight));
    ui->cbValueSA_PLACEMENT->setItemData(0, int(sTop));
    ui->cbValueSA_PLACEMENT->setItemData(1, int(sBottom));
  }
  ui->edValueFLOW_SA->setText(FormatFlow(a.FlowSa()));
  ui->edValueEXT_PRESS_SA->setText(QString::number(a.ExPressSa()));
  ui->edValueFLOW_EA->setText(FormatFlow(a.FlowEa()));
  ui->edValueEXT_PRESS_EA->setText(QString::number(a.ExPressEa()));
  FillChoices(FEditor->ConfigState());
  UpdateSizeChart();
}

void TfMain::UpdateControlStates() {
  TAggregateEditor &e = *FEditor;
  e.UpdateControlStates();
  TAggregate &a = e.Aggregate();
  const TConfigState state = e.ConfigState();
  FillChoices(state);
  for (QWidget *w : {static_cast<QWidget *>(ui->edValueFLOW_EA), static_cast<QWidget *>(ui->edValueEXT_PRESS_EA),
                     static_cast<QWidget *>(ui->lbExtract)})
    w->setEnabled(state.ExtractInputs);
  if (!state.ExtractInputs) {
    ui->edValueFLOW_EA->clear();
    ui->edValueEXT_PRESS_EA->clear();
  } else {
    if (ui->edValueFLOW_EA->text().isEmpty()) ui->edValueFLOW_EA->setText(FormatFlow(a.FlowEa()));
    if (ui->edValueEXT_PRESS_EA->text().isEmpty()) ui->edValueEXT_PRESS_EA->setText(QString::number(a.ExPressEa()));
  }
  ui->cbValueINSP_SIDE->setEnabled(true);
  // The supply placement follows the delivery; the list itself is not shown.
  ui->cbValueSA_PLACEMENT->setEnabled(state.SupplyPlacement);
  ShowCombo(ui->cbValueSA_PLACEMENT, state.SupplyPlacement ? int(a.SAPlacement()) : -1);
  ui->cbValueSA_PLACEMENT->setVisible(false);
  ui->lbNameSA_PLACEMENT->setVisible(false);
}

void TfMain::UpdateSizeChart() {
  TAggregate &a = FEditor->Aggregate();
  FSizeChart->SetSizes(FEditor->Sizes().Items());
  FSizeChart->SetFlows(a.FlowSa(), a.FlowEa(), !a.IsSupplyOnly());
}

// After a change went through: the lists, the enabling and the chart show the aggregate; the
// drawing follows when its tab is shown.
void TfMain::AfterChange() {
  UpdateControlStates();
  UpdateSizeChart();
  if (ui->pgcMain->currentWidget() == ui->tsDrawing) RedrawDrawing();
}

template <typename F> bool TfMain::Guarded(F &&change, const QString &name) {
  if (!FEditor || FReacting) return false;
  FReacting = true;
  bool ok = true;
  try {
    change();
  } catch (const EError &e) {
    ok = false;
    ShowError(e.Message()); // still reacting: the dialog's focus change starts nothing
  }
  FReacting = false;
  if (FEditor) {
    if (!ok) AggregateToGui();
    AfterChange();
    if (ok && RecordChange(name.isEmpty() ? Tr("ändra aggregatet") : name)) ScheduleLiveCalculation();
  }
  return ok;
}

// "ändra värmare": the list's caption as the undo command's name.
QString TfMain::ComboChangeName(QComboBox *combo) const {
  QString caption;
  for (QLabel *l : ui->tsConfig->findChildren<QLabel *>())
    if (l->buddy() == combo) caption = l->text();
  if (caption.isEmpty()) return Tr("ändra aggregatet");
  caption.remove('&');
  if (caption.endsWith(':')) caption.chop(1);
  return Format(Tr("ändra %s"), {caption.trimmed().toLower()});
}

void TfMain::ComboActivated(QComboBox *combo) {
  if (!FEditor) return;
  TAggregateEditor &e = *FEditor;
  TAggregate &a = e.Aggregate();
  const int id = ComboId(combo);
  if (id < 0) return;
  Guarded([&] {
    if (combo == ui->cbValueAGG_TYPE) {
      if (id == a.AggType()) return;
      e.ChangeAggregateType(id);
    } else if (combo == ui->cbValueINSP_SIDE) {
      e.RebuildForSize(TSide(id));
    } else if (combo == ui->cbValueDEV_ID) {
      if (id != a.DevId()) e.ChangeDelivery(id);
    } else if (combo == ui->cbValueVVX_TYPE) {
      if (id != a.VVXType()) e.ChangeVVX(id);
    } else if (combo == ui->cbValueHEATER_TYPE_ID) {
      if (id != a.HeaterType()) e.ChangeHeater(id);
    } else if (combo == ui->cbValueCOOLER_TYPE_ID) {
      if (id != a.CoolerType()) e.ChangeCooler(id);
    } else if (combo == ui->cbValueSTYR) {
      if (id != a.StyrType()) e.ChangeStyr(id);
    } else if (combo == ui->cbValueFKLASS_ID_SA) {
      if (id != a.FKlassSa()) e.ChangeSupplyFilter(id);
    } else if (combo == ui->cbValueFKLASS_ID_EA) {
      if (id != a.FKlassEa()) e.ChangeExtractFilter(id);
    } else if (combo == ui->cbValueSA_PLACEMENT) {
      if (TSide(id) != a.SAPlacement()) e.ChangeSupplyPlacement(TSide(id));
    }
    // Every choice of these lists changes what a calculation gives.
    a.SetNeedsRecalc(true);
  }, ComboChangeName(combo));
}

void TfMain::FlowFieldLeft(TAirStream stream) {
  if (!FEditor || FReacting) return;
  TAggregate &a = FEditor->Aggregate();
  QLineEdit *field = stream == AsIn ? ui->edValueFLOW_SA : ui->edValueFLOW_EA;
  if (!field->isEnabled()) return;
  const QString text = field->text().trimmed();
  TFlowCheck check;
  const bool ok = Guarded([&] {
    if (text.isEmpty()) {
      // An empty field checks no bound: the marks follow the other flow.
      if (stream == AsIn)
        a.SetFlowSa(0);
      else
        a.SetFlowEa(0);
      check = FEditor->SelectSizeForFlows();
    } else {
      check = TakeFlowText(stream, text);
    }
  }, stream == AsIn ? Tr("ändra tilluftsflöde") : Tr("ändra frånluftsflöde"));
  if (!ok) {
    // A refused text goes; the field shows the flow the unit keeps.
    const QSignalBlocker block(field);
    const double kept = stream == AsIn || a.IsSupplyOnly() ? a.FlowSa() : a.FlowEa();
    field->setText(kept == 0 ? QString() : FormatFlow(kept));
    return;
  }
  if (!text.isEmpty() || check.Result != TFlowCheck::Ok) {
    // The field shows the flow as it is rounded and compared.
    const double flow = stream == AsIn || a.IsSupplyOnly() ? a.FlowSa() : a.FlowEa();
    const QSignalBlocker block(field);
    field->setText(FormatFlow(flow));
  }
  if (check.Result == TFlowCheck::Ok) return;
  FReacting = true;
  ShowInformation(check.Message);
  FReacting = false;
  if (check.Result != TFlowCheck::NoSize) field->setFocus();
}

void TfMain::PressureFieldLeft(TAirStream stream) {
  if (!FEditor || FReacting) return;
  QLineEdit *field = stream == AsIn ? ui->edValueEXT_PRESS_SA : ui->edValueEXT_PRESS_EA;
  if (!field->isEnabled() || field->text().trimmed().isEmpty()) return;
  TAggregate &a = FEditor->Aggregate();
  const bool ok = Guarded([&] { TakePressureText(stream, field->text()); },
                          stream == AsIn ? Tr("ändra externt tryck tilluft") : Tr("ändra externt tryck frånluft"));
  if (!ok) {
    const QSignalBlocker block(field);
    field->setText(QString::number(stream == AsIn ? a.ExPressSa() : a.ExPressEa()));
  }
}

namespace {
QString FlowLabel(TAirStream stream) { return stream == AsIn ? Tr("Flöde tilluft") : Tr("Flöde frånluft"); }
} // namespace

// A flow as typed (m³/s), read by the language's number rule and checked against the flow range.
double TfMain::TypedFlow(TAirStream stream, const QString &text) const {
  return FlowFromDisplay(ParseNumberInput(FlowLabel(stream), text, {0, FlowToDisplay(InputRanges::Flow.Max)}));
}

TFlowCheck TfMain::TakeFlowText(TAirStream stream, const QString &text) {
  return FEditor->SetFlow(stream, TypedFlow(stream, text), FlowLabel(stream));
}

// An external pressure as typed; the same value again is no change.
void TfMain::TakePressureText(TAirStream stream, const QString &text) {
  const QString label = stream == AsIn ? Tr("Externt tryck tilluft") : Tr("Externt tryck frånluft");
  const int pressure = int(ParseNumberInput(label, text, InputRanges::ExternalPressure));
  const TAggregate &a = FEditor->Aggregate();
  if (pressure != (stream == AsIn ? a.ExPressSa() : a.ExPressEa())) FEditor->SetExternalPressure(stream, pressure, label);
}

void TfMain::SizeClicked(const QString &name) {
  Guarded([&] { FEditor->ClickSize(name); }, Tr("välja storlek"));
}

// Leaving the tab needs the flows and pressures of the streams the unit has.
bool TfMain::CanLeaveConfiguration() {
  if (!FEditor) return true;
  struct TRequired {
    QLineEdit *Field;
    const char *Message;
  };
  const TRequired required[] = {{ui->edValueFLOW_SA, N_("Du måste ange ett värde för Flöde tilluft")},
                                {ui->edValueEXT_PRESS_SA, N_("Du måste ange ett värde för Externt tryck tilluft")},
                                {ui->edValueFLOW_EA, N_("Du måste ange ett värde för Flöde frånluft")},
                                {ui->edValueEXT_PRESS_EA, N_("Du måste ange ett värde för Externt tryck frånluft")}};
  const int count = FEditor->Aggregate().IsSupplyOnly() ? 2 : 4;
  for (int i = 0; i < count; ++i)
    if (required[i].Field->text().trimmed().isEmpty()) {
      FReacting = true;
      ShowInformation(Tr(required[i].Message));
      FReacting = false;
      required[i].Field->setFocus();
      return false;
    }
  return GuiToAggregate();
}

// The fields' values that have not reached the aggregate yet (a field still being typed in).
bool TfMain::GuiToAggregate() {
  if (!FEditor) return true;
  TAggregate &a = FEditor->Aggregate();
  const auto differs = [](const QLineEdit *field, double flow) {
    return !field->text().trimmed().isEmpty() &&
           FormatFlow(FlowFromDisplay(field->text().trimmed())) != FormatFlow(flow);
  };
  if (differs(ui->edValueFLOW_SA, a.FlowSa())) FlowFieldLeft(AsIn);
  if (ui->edValueFLOW_EA->isEnabled() && differs(ui->edValueFLOW_EA, a.FlowEa())) FlowFieldLeft(AsOut);
  PressureFieldLeft(AsIn);
  if (ui->edValueEXT_PRESS_EA->isEnabled()) PressureFieldLeft(AsOut);
  // What was refused shows the aggregate's value again; the fields now say what it holds.
  return !differs(ui->edValueFLOW_SA, a.FlowSa()) &&
         (!ui->edValueFLOW_EA->isEnabled() || !differs(ui->edValueFLOW_EA, a.FlowEa()));
}

void TfMain::PageChanged(int index) {
  QTabWidget *tabs = ui->pgcMain;
  if (FLastActivePage == tabs->indexOf(ui->tsConfig) && index != FLastActivePage && !CanLeaveConfiguration()) {
    const QSignalBlocker block(tabs);
    tabs->setCurrentIndex(FLastActivePage);
    return;
  }
  QWidget *left = tabs->widget(FLastActivePage);
  TakeTabInputs(left);
  // Changes elsewhere may rebuild the sections: the frames are bound anew on coming back.
  if (left == ui->tsTechData) FTechDataBuilt = false;
  if (RecordChange(TabChangeName(left))) ScheduleLiveCalculation();
  FLastActivePage = index;
  if (FLccEnergy) FLccEnergy->Enter(tabs->widget(index));
  if (tabs->widget(index) == ui->tsPrint) FPrintPage->AggregateToGui();
  if (tabs->widget(index) == ui->tsDrawing) RedrawDrawing();
  if (FEditor && tabs->widget(index) == ui->tsTechData) BuildTechData();
  if (FEditor && FVariants && tabs->widget(index) == ui->tsVariants) FVariants->Enter();
  if (FEditor && tabs->widget(index) == ui->tsFreeRows) EnterFreeRows();
}

void TfMain::DamperClicked() {
  if (!FEditor || !FVariants || FReacting) return;
  FReacting = true;
  FVariants->ChooseDampers(this);
  FReacting = false;
  AfterChange();
  if (RecordChange(Tr("ändra spjäll"))) ScheduleLiveCalculation();
}

// --- variants and free-rows tabs ----------------------------------------------------------------

bool TfMain::ReadBackTab(QWidget *page) {
  if (!FEditor) return true;
  if (page == ui->tsFreeRows && frFreeRows && !frFreeRows->GuiToFreeRows()) return false;
  if (page != ui->tsVariants || !FVariants) return true;
  const bool ok = FVariants->ReadBack();
  AfterChange();
  return ok;
}

void TfMain::EnterFreeRows() {
  if (!frFreeRows) {
    frFreeRows = new TfrFreeRows(ui->tsFreeRows, FEditor->Aggregate());
    frFreeRows->setObjectName("frFreeRows");
    ui->layFreeRows->addWidget(frFreeRows);
  }
  frFreeRows->FreeRowsToGui();
}

void TfMain::EnsureVariantsShown() {
  if (FEditor && FVariants && !FVariants->WasShown()) FVariants->ShowAccessories();
}

// --- technical-data tab ------------------------------------------------------------------------

void TfMain::BuildTechData() {
  if (!FEditor) return;
  FTechDataPage->Build(FEditor->Aggregate());
  FTechDataBuilt = true;
}

void TfMain::TechDataToAggregate() {
  if (FEditor && FTechDataBuilt) FTechDataPage->GuiToTechData();
}

// --- LCC and energy tabs, defaults ------------------------------------------------------------

void TfMain::EditDefaults() {
  if (!FEditor) return;
  QWidget *page = ui->pgcMain->currentWidget();
  // What the current tab holds reaches the aggregate first; entering the tab again shows it.
  if (page == ui->tsConfig) GuiToAggregate();
  if (page == ui->tsTechData) TechDataToAggregate();
  if (FLccEnergy) FLccEnergy->Leave(page);
  const TFlowUnit unit = Config().FlowUnit();
  // While the dialog is open, and until the fields show the new unit, a flow field losing or
  // taking the focus is no person's edit (its text is in the unit it was written in).
  FReacting = true;
  TfmSettings::Execute(this);
  if (Config().FlowUnit() != unit) FlowUnitChanged();
  FReacting = false;
  if (FLccEnergy) FLccEnergy->Enter(page);
  if (page == ui->tsTechData) BuildTechData();
  if (page == ui->tsDrawing) RedrawDrawing();
}

// Flows are kept in m³/s; the fields, the flow label and the size chart show them anew.
void TfMain::FlowUnitChanged() {
  if (!FEditor) return;
  FEditor->ReloadSizes();
  TranslateGeneratedTexts();
  AggregateToGui();
  UpdateControlStates();
}

// --- drawing tab ----------------------------------------------------------------------------

void TfMain::ScaleChanged(int position) {
  const int tag = int(std::lround((position / 2.0 + 0.5) * 10));
  ui->tbScale->setProperty("tag", tag);
  ui->lbScaleValue->setText("1:" + QString::number(tag));
  ui->tbScale->setToolTip(Tr("Skala") + " 1:" + QString::number(tag));
  RedrawDrawing();
}

void TfMain::RedrawDrawing() {
  if (!FEditor || ui->pgcMain->currentWidget() != ui->tsDrawing) return;
  TAggregateDrawing drawing(FEditor->Aggregate());
  const double dpi = ui->imgDrawing->logicalDpiX();
  const bool drawn = FDrawingTab->Draw(drawing);
  if (drawn && ui->chkAutoScale->isChecked()) {
    const QString hint = Tr("Skala") + " 1:" + QString::number(std::lround(1 / drawing.DrawingScale()));
    ui->chkAutoScale->setToolTip(hint);
    ui->lbScaleValue->setText(hint.section(' ', -1));
  }
  if (!drawn) {
    ui->imgDrawing->setPixmap(QPixmap());
    ui->imgDrawing->setText(Tr("Aggregatet har ingen storlek och kan inte ritas."));
    return;
  }
  const qreal ratio = devicePixelRatioF();
  QImage image = RenderDrawing(drawing.Picture(), drawing.DrawingScale(), dpi * ratio);
  image.setDevicePixelRatio(ratio);
  ui->imgDrawing->setPixmap(QPixmap::fromImage(image));
}

bool TfMain::eventFilter(QObject *watched, QEvent *event) {
  if (watched == ui->sbDrawing->viewport() && event->type() == QEvent::Resize && ui->chkAutoScale->isChecked())
    RedrawDrawing();
  return QMainWindow::eventFilter(watched, event);
}

// --- calculation ----------------------------------------------------------------------------

bool TfMain::RunCalculation(bool showResult) {
  if (!FEditor) return false;
  if (ui->pgcMain->currentWidget() == ui->tsConfig && !CanLeaveConfiguration()) return false;
  TAggregate &a = FEditor->Aggregate();
  if (ui->pgcMain->currentWidget() == ui->tsTechData) TechDataToAggregate();
  if (!ReadBackTab(ui->pgcMain->currentWidget())) return false;
  {
    TfmProgress progress(this, Tr("Utför beräkningar..."));
    progress.show();
    TGuiFeedback feedback(this, &progress);
    try {
      FSession->Calculate(feedback);
      bCalcHasBeenDone = true;
    } catch (const EError &e) {
      bCalcHasBeenDone = false;
      a.SetNeedsRecalc(true);
      progress.close();
      // A stop asked for by the person needs no message.
      if (!dynamic_cast<const ECanceled *>(&e)) ShowError(e.Message());
      if (ui->pgcMain->currentWidget() == ui->tsTechData) BuildTechData();
      ShowSummary();
      return false;
    }
    progress.close();
  }
  // The results are current: a pause still running would only calculate them again.
  FLiveTimer.stop();
  ShowSummary();
  // The frames show the results.
  if (ui->pgcMain->currentWidget() == ui->tsTechData) BuildTechData();
  if (FVariants) FVariants->ShowAccessories();
  if (showResult) ShowEcodesignResult();
  return true;
}

void TfMain::ShowEcodesignResult() {
  if (!FEditor) return;
  ShowInformation(TEcodesignUtils(FEditor->Aggregate()).VerdictText());
}

// --- saving, closing, language ----------------------------------------------------------------

bool TfMain::SaveAggregate() {
  if (!FEditor) return false;
  if (ui->pgcMain->currentWidget() == ui->tsConfig && !GuiToAggregate()) return false;
  if (ui->pgcMain->currentWidget() == ui->tsTechData) TechDataToAggregate();
  if (!ReadBackTab(ui->pgcMain->currentWidget())) return false;
  if (FLccEnergy) FLccEnergy->Leave(ui->pgcMain->currentWidget());
  if (ui->pgcMain->currentWidget() == ui->tsPrint && !FPrintPage->GuiToAggregate()) return false;
  try {
    FSession->Save();
  } catch (const EError &e) {
    if (FSession->ChangedElsewhere()) return OfferReload(e.Message());
    ShowError(e.Message());
    return false;
  }
  return true;
}

bool TfMain::OfferReload(const QString &problem) {
  const int answer =
      MessageDialog(problem + "\n" + Tr("Läs in aggregatet igen? Ändringarna som inte har sparats här går förlorade."),
                    {Tr("Läs in igen"), Tr("Avbryt")}, diWarning);
  if (answer != 0) return false;
  CloseSession();
  emit ReloadRequested();
  return false;
}

// True when the window may close: saved, not wanted, or nothing open.
bool TfMain::AskSaveOnClose() {
  if (!FSession || !FSession->ReadOnlyReason().isEmpty()) return true;
  if (ui->pgcMain->currentWidget() == ui->tsTechData) TechDataToAggregate();
  if (FLccEnergy) FLccEnergy->Leave(ui->pgcMain->currentWidget());
  if (!FSession->Modified()) return true;
  const int answer = MessageDialog(Format(Tr("Vill du spara ändringar gjorda i aggregatet %s?"), {FAggregateName}),
                                   {Tr("Spara"), Tr("Spara inte"), Tr("Avbryt")}, diQuestion);
  if (answer == 0) return SaveAggregate(); // a failed save keeps the window and the changes
  return answer == 1;
}

void TfMain::closeEvent(QCloseEvent *event) {
  if (!AskSaveOnClose()) {
    FCloseCancelled = true;
    event->ignore();
    return;
  }
  FCloseCancelled = false;
  CloseSession();
  Config().Write("CONFIG", "AutoScale", ui->chkAutoScale->isChecked());
  Config().Write("CONFIG", "DrawingScale", ui->tbScale->property("tag").toInt());
  if (FBrowser) FBrowser->show();
  event->accept();
}

void TfMain::Exit() {
  QPointer<QWidget> browser = FBrowser;
  close();
  if (!FCloseCancelled && browser) browser->close();
}

void TfMain::LanguageChosen(int index) {
  const int current = IndexOfLanguage(Translation::CurrentLanguage());
  const auto restoreMark = [this, current] {
    if (current >= 0 && current < FLanguages->actions().size()) FLanguages->actions()[current]->setChecked(true);
  };
  if (index == current) return;
  if (FSession) {
    if (ui->pgcMain->currentWidget() == ui->tsTechData) TechDataToAggregate();
    if (FLccEnergy) FLccEnergy->Leave(ui->pgcMain->currentWidget());
    if (FSession->ReadOnlyReason().isEmpty() && FSession->Modified()) {
      const int answer = MessageDialog(Tr("Aggregatet måste laddas om för att språket ska kunna ändras.") + "\n" +
                                           Tr("Vill du spara ändringar?"),
                                       {Tr("Spara"), Tr("Spara inte"), Tr("Avbryt")}, diQuestion);
      if (answer != 0 && answer != 1) return restoreMark();
      if (answer == 0 && !SaveAggregate()) return restoreMark();
    }
    // Let go of the aggregate, so that closing asks nothing.
    CloseSession();
  }
  emit LanguageChangeRequested(index);
}

void TfMain::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    setWindowTitle(TConfig::GetApplicationName() + " - " + FProjectName + " - " + FAggregateName);
    TranslateGeneratedTexts();
    FDrawingTab->Retranslate();
    if (FResults) FResults->Retranslate();
    RetranslateEditMenu();
    // Numbers are written in the new language's format too.
    if (FEditor) {
      AggregateToGui();
      UpdateControlStates();
      ShowSummary();
    }
  }
  QMainWindow::changeEvent(event);
}

void TfMain::CheckProgramVersion() {
  const QString url = Config().Read("CONFIG", "DownloadUrl", QString()).toString();
  // Bounded: a person answers each round.
  for (int round = 0; round < 100; ++round) {
    Debug().Log(Format("Versionkoll... open url=%s", {url}));
    if (!url.isEmpty()) ShellOpen("open", url);
    const int answer = MessageDialog(Tr("Version") + " " + TConfig::GetApplicationVersion(),
                                     Tr("Kolla vår hemsida för information om senaste programversion."),
                                     {Tr("Gå till hemsida"), Tr("OK")}, diInformation);
    if (answer != 0) break;
  }
}

void TfMain::About() {
  // The version with the calculation libraries and theirs.
  TfmAbout about(this);
  about.exec();
}

void TfMain::ImportPrices() {
  const QString file = QFileDialog::getOpenFileName(this, Tr("Välj prislistefil att läsa in priser från."), QString(),
                                                    Tr("Excel-filer (*.xlsx)"));
  if (file.isEmpty()) return;
  // The core reports the result through the feedback; the progress form shows the reading.
  TfmProgress progress(this, Tr("Läser in från Excel..."));
  progress.show();
  TGuiFeedback feedback(this, &progress);
  try {
    ImportPriceList(file, feedback);
  } catch (const EError &e) {
    if (!dynamic_cast<const ECanceled *>(&e)) ShowError(e.Message());
  }
}

void TfMain::ClearPrices() {
  TGuiFeedback feedback(this);
  try {
    ClearPriceList(false, feedback);
  } catch (const EError &e) {
    ShowError(e.Message());
  }
}

// --- live results ---------------------------------------------------------------------------

void TfMain::ScheduleLiveCalculation() {
  if (!FSession || !FSession->ReadOnlyReason().isEmpty()) return;
  FLiveTimer.start(); // a newer change starts the pause again: the older run never starts
  FResults->ShowCalculating();
}

bool TfMain::LiveCalculationPending() const {
  return FLiveTimer.isActive() || (FSession && FSession->LiveCalculationRunning());
}

void TfMain::FlushLiveCalculation() {
  if (FLiveTimer.isActive()) {
    FLiveTimer.stop();
    RunLiveCalculation();
  }
  while (LiveCalculationPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The values being typed into the flow and pressure fields (those that differ from the unit),
// taken as leaving the field would take them, but without a message: a refusal is shown in
// the panel as the reason.
void TfMain::ApplyTypedValue() {
  TAggregate &a = FEditor->Aggregate();
  QString problem;
  try {
    for (const TAirStream stream : {AsIn, AsOut}) {
      QLineEdit *flow = stream == AsIn ? ui->edValueFLOW_SA : ui->edValueFLOW_EA;
      QLineEdit *pressure = stream == AsIn ? ui->edValueEXT_PRESS_SA : ui->edValueEXT_PRESS_EA;
      if (flow->isEnabled() && !flow->text().trimmed().isEmpty()) {
        const double typed = TypedFlow(stream, flow->text());
        const double now = stream == AsIn ? a.FlowSa() : a.FlowEa();
        if (FormatFlow(typed) != FormatFlow(now)) {
          const TFlowCheck check = FEditor->SetFlow(stream, typed, FlowLabel(stream));
          if (check.Result != TFlowCheck::Ok) problem = check.Message;
          AfterChange();
        }
      }
      if (pressure->isEnabled() && !pressure->text().trimmed().isEmpty()) TakePressureText(stream, pressure->text());
    }
  } catch (const EError &e) {
    problem = e.Message();
  }
  if (!problem.isEmpty()) throw EError(problem);
}

void TfMain::RunLiveCalculation() {
  if (!FSession || !FEditor) return;
  // A dialog or a change being handled comes first; the run follows the next pause.
  if (FReacting || QApplication::activeModalWidget()) {
    FLiveTimer.start();
    return;
  }
  try {
    QWidget *page = ui->pgcMain->currentWidget();
    if (page == ui->tsConfig) ApplyTypedValue();
    if (page == ui->tsTechData && FTechDataBuilt) {
      // What is being typed there is taken as leaving its field would take it, without a message.
      TDataBinder::CheckTypedNumbers(FTechDataPage);
      TechDataToAggregate();
    }
  } catch (const EError &e) {
    FResults->Show(FSession->Summary(e.Message()));
    return;
  }
  FSession->StartLiveCalculation([this] {
    ++FLiveRuns;
    ShowSummary();
    if (ui->pgcMain->currentWidget() == ui->tsDrawing) RedrawDrawing();
  });
  ShowSummary();
}

void TfMain::ShowSummary() {
  if (!FSession || !FResults) return;
  FResults->Show(FSession->Summary());
  if (LiveCalculationPending()) FResults->ShowCalculating();
}

// --- undo and redo ------------------------------------------------------------------------------

void TfMain::BuildEditMenu() {
  FEditMenu = new QMenu(this);
  FEditMenu->setObjectName("mnuEdit");
  ui->mnuMain->insertMenu(ui->mnuSettings->menuAction(), FEditMenu);
  FUndoAction = FEditMenu->addAction(QString());
  FUndoAction->setObjectName("actUndo");
  FUndoAction->setShortcut(QKeySequence::Undo);
  FRedoAction = FEditMenu->addAction(QString());
  FRedoAction->setObjectName("actRedo");
  FRedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  FEditMenu->addSeparator();
  QAction *results = FEditMenu->addAction(QString());
  results->setObjectName("actShowResults");
  results->setCheckable(true);
  results->setChecked(true);
  QAction *compare = FEditMenu->addAction(QString());
  compare->setObjectName("actCompareVariants");
  // A unit that cannot be changed has no variants to take.
  compare->setEnabled(FSession && FSession->ReadOnlyReason().isEmpty());
  connect(compare, &QAction::triggered, this, &TfMain::CompareVariants);
  connect(results, &QAction::toggled, FResults, &QWidget::setVisible);
  connect(FResults, &QDockWidget::visibilityChanged, results, [this, results] {
    // Hidden behind another dock is still shown; closed is not.
    const QSignalBlocker block(results);
    results->setChecked(!FResults->isHidden());
  });
  connect(FUndoAction, &QAction::triggered, this, [this] {
    HandOverCurrentTab();
    FUndo->undo();
  });
  connect(FRedoAction, &QAction::triggered, this, [this] {
    HandOverCurrentTab();
    FUndo->redo();
  });
  connect(FUndo, &QUndoStack::indexChanged, this, &TfMain::RetranslateEditMenu);
  RetranslateEditMenu();
}

void TfMain::RetranslateEditMenu() {
  if (!FEditMenu) return;
  FEditMenu->setTitle(Tr("Redi&gera"));
  const QString undo = FUndo->undoText(), redo = FUndo->redoText();
  FUndoAction->setText(undo.isEmpty() ? Tr("&Ångra") : Format(Tr("&Ångra %s"), {undo}));
  FRedoAction->setText(redo.isEmpty() ? Tr("&Gör om") : Format(Tr("&Gör om %s"), {redo}));
  FUndoAction->setEnabled(FUndo->canUndo());
  FRedoAction->setEnabled(FUndo->canRedo());
  for (QAction *a : FEditMenu->actions())
    if (a->objectName() == "actShowResults")
      a->setText(Tr("Visa &resultat"));
    else if (a->objectName() == "actCompareVariants")
      a->setText(Tr("&Jämför varianter…"));
}

// The state the window opened or last recorded: the start of the undo history.
void TfMain::ResetUndo() {
  FUndo->clear();
  FUndoBase.reset();
  FUndoBaseContent.clear();
  if (!FSession || !FSession->ReadOnlyReason().isEmpty()) return;
  try {
    FUndoBase = FSession->Snapshot();
    FUndoBaseContent = FSession->ContentStamp();
  } catch (const EError &e) {
    Debug().Log("No undo: " + e.Message());
  }
}

bool TfMain::RecordChange(const QString &name) {
  if (!FSession || FRestoring || !FUndoBase) return false;
  const QString content = FSession->ContentStamp();
  if (content == FUndoBaseContent) return false;
  std::shared_ptr<const TUnitState> after;
  try {
    after = FSession->Snapshot();
  } catch (const EError &e) {
    // The file cannot be read back now (changed by another program): the history ends here.
    Debug().Log("No undo: " + e.Message());
    FUndo->clear();
    FUndoBase.reset();
    return true;
  }
  FUndo->push(new TUnitCommand(this, name, FUndoBase, after));
  FUndoBase = after;
  FUndoBaseContent = content;
  return true;
}

QString TfMain::TabChangeName(QWidget *page) const {
  if (page == ui->tsTechData) return Tr("ändra tekniska data");
  if (page == ui->tsVariants) return Tr("ändra tillbehör");
  if (page == ui->tsFreeRows) return Tr("ändra frirader");
  if (page == ui->tsLcc || page == ui->tsEnergy) return Tr("ändra LCC- och energidata");
  if (page == ui->tsPrint) return Tr("ändra prisvillkor");
  return Tr("ändra aggregatet");
}

// What a tab's fields hold reaches the unit: when the tab is left, and before undo or redo.
void TfMain::TakeTabInputs(QWidget *page) {
  if (page == ui->tsTechData) TechDataToAggregate();
  ReadBackTab(page);
  if (FLccEnergy) FLccEnergy->Leave(page);
  if (page == ui->tsPrint) FPrintPage->GuiToAggregate();
}

// What the current tab's fields hold reaches the unit and the history before undo or redo.
void TfMain::HandOverCurrentTab() {
  if (!FSession) return;
  QWidget *page = ui->pgcMain->currentWidget();
  if (page == ui->tsConfig) GuiToAggregate();
  TakeTabInputs(page);
  if (FLccEnergy) FLccEnergy->Enter(page); // the tab stays: its panel shows the unit again
  RecordChange(TabChangeName(page));
}

void TfMain::RestoreState(const std::shared_ptr<const TUnitState> &state) {
  if (!FSession || !state) return;
  FRestoring = true;
  FLiveTimer.stop();
  try {
    FSession->Restore(*state);
  } catch (const EError &e) {
    ShowError(e.Message());
  }
  FUndoBase = state;
  FUndoBaseContent = FSession->ContentStamp();
  // The sections were read anew: every view shows the unit again.
  FTechDataBuilt = false;
  AggregateToGui();
  UpdateControlStates();
  QWidget *page = ui->pgcMain->currentWidget();
  if (page == ui->tsTechData) BuildTechData();
  if (FVariants && page == ui->tsVariants) FVariants->Enter();
  if (FLccEnergy) FLccEnergy->Enter(page);
  if (frFreeRows) frFreeRows->FreeRowsToGui();
  if (page == ui->tsPrint) FPrintPage->AggregateToGui();
  RedrawDrawing();
  FRestoring = false;
  ShowSummary();
  if (!FSession->ResultsCurrent()) ScheduleLiveCalculation();
}

// --- variants -----------------------------------------------------------------------------------

void TfMain::CompareVariants() {
  if (!FSession || !FSession->ReadOnlyReason().isEmpty()) return;
  HandOverCurrentTab();
  try {
    TfmCompare dialog(*FSession, [this](const TUnitStatePtr &state) { TakeVariant(state); }, this);
    dialog.exec();
  } catch (const EError &e) {
    ShowError(e.Message());
  }
}

void TfMain::TakeVariant(const std::shared_ptr<const TUnitState> &state) {
  if (!FSession || !FUndoBase) return;
  const std::shared_ptr<const TUnitState> before = FUndoBase;
  RestoreState(state);
  FUndo->push(new TUnitCommand(this, Tr("välja variant"), before, state));
}
