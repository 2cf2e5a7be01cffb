#pragma once
// The main aggregate window: one aggregate designed on its tabs. Every change goes through the
// aggregate editor of the core, which holds the rules; the window shows the choices and the
// answers.
#include "sys/systypes.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace Ui {
class TfMain;
}
class QActionGroup;
class QComboBox;
class QLineEdit;
class QMenu;
class QUndoStack;
class TAggregate;
class TAggregateEditor;
struct TConfigState;
struct TFlowCheck;
class TDesignSession;
class TLccEnergyTabs;
class TDrawingTab;
class TPrintPage;
class TResultsPanel;
class TUnitState;
class TSizeChart;
class TTechDataPage;
class TVariantsTab;
class TfrFreeRows;

class TfMain : public QMainWindow {
  Q_OBJECT
public:
  // Opened by the project browser, which it hides while it is open and shows again on closing.
  // Opens unit `aggregateName` of `projectName`; a unit that cannot be opened is reported and
  // the window closes again.
  TfMain(const QString &projectName, const QString &aggregateName, QWidget *browser);
  // The same for callers that hold the unit's record: it is opened by its name.
  TfMain(int serieId, int aggId, const QString &projectName, const QString &aggregateName, QWidget *browser)
      : TfMain(projectName, aggregateName, browser) {
    (void)serieId;
    (void)aggId;
  }
  ~TfMain() override;

  // The aggregate while it is open (null once it has been let go).
  TAggregate *Aggregate() const;
  bool NeedsRecalc() const;
  // After a save refused because another program changed the unit: offers to read it in again.
  bool OfferReload(const QString &problem);
  // Lets go of the unit, so that closing asks nothing more.
  void CloseSession();
  void SetNeedsRecalc(bool value);
  bool CalcHasBeenDone() const { return bCalcHasBeenDone; }
  TSizeChart *SizeChart() const { return FSizeChart; }
  TResultsPanel *ResultsPanel() const { return FResults; }
  QUndoStack *UndoStack() const { return FUndo; }
  // How many live calculations ran to their end since the window opened.
  int LiveRuns() const { return FLiveRuns; }
  // Runs a pending live calculation at once and waits for its figures (tests, benchmarks).
  void FlushLiveCalculation();
  // A live run is waiting for the pause to end or running on its thread.
  bool LiveCalculationPending() const;

  // Calculates the aggregate and checks it against Ecodesign; false (with the error shown)
  // when it failed.
  bool RunCalculation(bool showResult);
  void ShowEcodesignResult();
  // Takes every input and saves in one project transaction; false (error shown) when it failed.
  bool SaveAggregate();
  void CheckProgramVersion();
  // Shows the accessories in their frames when the variants tab has never been shown, so that
  // the accessories' rules have run before a material specification is made.
  void EnsureVariantsShown();
  // The window's "A&vsluta": closes this window and, unless that was cancelled, the browser.
  void Exit();

signals:
  // After the aggregate has been let go for a language change: the browser changes the
  // language, frees this window and opens the aggregate again.
  void LanguageChangeRequested(int languageIndex);
  // The unit was changed elsewhere and the person chose to read it in again.
  void ReloadRequested();

protected:
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildLanguageMenu();
  void HideDisabledFeatures();
  void TranslateGeneratedTexts();
  void ConnectControls();

  // The configuration tab.
  void AggregateToGui();
  bool GuiToAggregate();
  void FillChoices(const TConfigState &state);
  void UpdateControlStates();
  void UpdateSizeChart();
  void AfterChange();
  // Runs one user change through the editor; an error is shown and the controls show the
  // aggregate as it is.
  template <typename F> bool Guarded(F &&change, const QString &name = QString());
  void FlowFieldLeft(TAirStream stream);
  void PressureFieldLeft(TAirStream stream);
  double TypedFlow(TAirStream stream, const QString &text) const;
  TFlowCheck TakeFlowText(TAirStream stream, const QString &text);
  void TakePressureText(TAirStream stream, const QString &text);
  bool CanLeaveConfiguration();
  void PageChanged(int index);
  void SizeClicked(const QString &name);
  void ComboActivated(QComboBox *combo);
  QString ComboChangeName(QComboBox *combo) const;
  QString TabChangeName(QWidget *page) const;
  void DamperClicked();

  // Live results: every accepted change starts the pause; when it ends without further input
  // the unit is calculated quietly and the panel shows the figures.
  void ScheduleLiveCalculation();
  void RunLiveCalculation();
  void ApplyTypedValue();
  void ShowSummary();

  // Undo and redo: every change the session accepted becomes one command holding the unit's
  // state before and after it. Changes not yet recorded (a tab's fields handed over) are
  // recorded under `name` when the unit differs from the last recorded state.
  void BuildEditMenu();
  void RetranslateEditMenu();
  bool RecordChange(const QString &name);
  void TakeTabInputs(QWidget *page);
  void HandOverCurrentTab();
  void ResetUndo();
  friend class TUnitCommand;
  void RestoreState(const std::shared_ptr<const TUnitState> &state);
  // "Jämför varianter"; a variant chosen there becomes the unit as one command.
  void CompareVariants();
  void TakeVariant(const std::shared_ptr<const TUnitState> &state);

  // The technical-data tab: frames bound to the sections' lists, built on entering the tab.
  void BuildTechData();
  void TechDataToAggregate();

  // The variants and free-rows tabs: what `page` holds reaches the aggregate (false, error
  // shown, when a value was refused); entering the free-rows tab makes its frame first.
  bool ReadBackTab(QWidget *page);
  void EnterFreeRows();

  // "&Förvalsvärden": the settings dialog; the window then follows the flow unit and enters
  // its tab again.
  void EditDefaults();
  void FlowUnitChanged();

  // The drawing tab.
  void RedrawDrawing();
  void ScaleChanged(int position);

  void LanguageChosen(int index);
  bool AskSaveOnClose();
  void ImportPrices();
  void ClearPrices();
  void About();

  std::unique_ptr<Ui::TfMain> ui;
  QWidget *FBrowser;
  TSizeChart *FSizeChart = nullptr;
  TTechDataPage *FTechDataPage = nullptr;
  TVariantsTab *FVariants = nullptr;
  TfrFreeRows *frFreeRows = nullptr;
  TDrawingTab *FDrawingTab = nullptr;
  TPrintPage *FPrintPage = nullptr;
  QActionGroup *FLanguages = nullptr;
  std::unique_ptr<TDesignSession> FSession;
  TAggregateEditor *FEditor = nullptr; // the session's, while one is open
  QString FProjectName, FAggregateName;
  bool bCalcHasBeenDone = false;
  int FLastActivePage = 0;
  bool FReacting = false; // a change is being handled: nested signals are ignored
  bool FCloseCancelled = false;
  bool FTechDataBuilt = false;
  std::unique_ptr<TLccEnergyTabs> FLccEnergy; // the LCC and energy tabs
  TResultsPanel *FResults = nullptr;
  QTimer FLiveTimer;
  int FLiveRuns = 0;
  QUndoStack *FUndo = nullptr;
  QMenu *FEditMenu = nullptr;
  QAction *FUndoAction = nullptr, *FRedoAction = nullptr;
  std::shared_ptr<const TUnitState> FUndoBase; // the state the last command ended in
  QString FUndoBaseContent;                     // and its content stamp
  bool FRestoring = false;
};
