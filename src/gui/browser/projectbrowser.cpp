#include "gui/browser/projectbrowser.h"
#include "gui/browser/browsericons.h"
#include "gui/browser/naggregatedialog.h"
#include "gui/browser/newaggregatedialog.h"
#include "gui/browser/newprojectdialog.h"
#include "gui/browser/projectinfodialog.h"
#include "gui/browser/projectwork.h"
#include "gui/browser/projectrenamedialog.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/dialogs/userguide.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "gui/startup/formtranslator.h"
#include "project/projects.h"
#include "session/sampleproject.h"
#include "gui/dialogs/guifeedback.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/language.h"
#include "sys/translate.h"
#include "ui_projectbrowser.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

// Item data: the index of the item's record.
constexpr int RecordRole = Qt::UserRole + 1;
// The series whose aggregates carry their own pictures.
constexpr int SerieWithOwnIcon = 9;

bool SameTrimmedName(const QString &a, const QString &b) {
  return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Runs a user's action; an error the core raises is shown and the window stays as it was.
template <typename F> bool Guarded(F &&action) {
  try {
    action();
    return true;
  } catch (const EError &e) {
    ShowError(e.Message());
  }
  return false;
}

} // namespace

TfmProject::TfmProject(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TfmProject>()) {
  ui->setupUi(this);
  setObjectName("fmProject");
  FormCreate();
}

TfmProject::~TfmProject() {
  if (FMain) delete FMain.data();
}

TfMain *TfmProject::MainWindow() const { return FMain.data(); }

void TfmProject::FormCreate() {
  // Column widths as designed; the name takes what the window gives beyond them, so that
  // no column is cut and no sideways scrolling is needed.
  const struct {
    QTreeWidget *List;
    int Name, Last;
  } lists[] = {{ui->lsvProject, 170, 123}, {ui->lsvAggregate, 150, 65}};
  for (const auto &l : lists) {
    QHeaderView *h = l.List->header();
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(24);
    h->resizeSection(0, 30);
    h->resizeSection(1, l.Name);
    h->resizeSection(2, l.Last);
    h->setSectionResizeMode(0, QHeaderView::Fixed);
    h->setSectionResizeMode(1, QHeaderView::Stretch);
    h->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    l.List->setIconSize(QSize(16, 16));
    l.List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l.List->setMinimumWidth(30 + l.Name + l.Last + l.List->verticalScrollBar()->sizeHint().width() +
                            2 * l.List->frameWidth());
  }
  ui->lsvProject->header()->setSectionsClickable(true);
  // Opened in the middle of the screen, large enough for both lists.
  resize(sizeHint().expandedTo(QSize(820, 500)));
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    resize(size().boundedTo(area.size()));
    move(area.center() - rect().center());
  }

  pmLanguage = new QMenu(this);
  pmLanguage->setObjectName("pmLanguage");
  FLanguageGroup = new QActionGroup(this);
  FLanguageGroup->setExclusive(true);
  BuildLanguageMenu();
  ui->btnLanguage->setMenu(pmLanguage);
  pmWholeProject = new QMenu(this);
  pmWholeProject->setObjectName("pmWholeProject");
  QAction *documents = pmWholeProject->addAction(QString());
  documents->setObjectName("actProjectDocuments");
  connect(documents, &QAction::triggered, this, [this] { RunProjectDocuments(this, SelectedProjectName()); });
  QAction *calculate = pmWholeProject->addAction(QString());
  calculate->setObjectName("actProjectCalc");
  connect(calculate, &QAction::triggered, this, [this] { RunProjectCalculation(this, SelectedProjectName()); });
  ui->btnWholeProject->setMenu(pmWholeProject);
  RetranslateGenerated();

  connect(ui->eFilter, &QLineEdit::textChanged, this, [this](const QString &text) { ListProjects(text); });
  connect(ui->lsvProject, &QTreeWidget::itemSelectionChanged, this, [this] { ProjectSelected(); });
  connect(ui->lsvAggregate, &QTreeWidget::itemSelectionChanged, this, [this] {
    UpdateIcons();
    UpdateButtons();
  });
  connect(ui->lsvAggregate, &QTreeWidget::itemDoubleClicked, this, [this] { btnOpenClick(); });
  connect(ui->lsvProject->header(), &QHeaderView::sectionClicked, this, [this](int c) { lsvProjectHeaderClick(c); });
  connect(ui->btnNewProject, &QPushButton::clicked, this, [this] { btnNewProjectClick(); });
  connect(ui->btnSampleProject, &QPushButton::clicked, this, [this] { btnSampleProjectClick(); });
  connect(ui->btnDeleteProject, &QPushButton::clicked, this, [this] { btnDeleteProjectClick(); });
  connect(ui->btnRenameProject, &QPushButton::clicked, this, [this] { btnRenameProjectClick(); });
  connect(ui->btnProjectInfo, &QPushButton::clicked, this, [this] { btnProjectInfoClick(); });
  connect(ui->btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
  connect(ui->btnNewAggregate, &QPushButton::clicked, this, [this] { btnNewAggregateClick(); });
  connect(ui->btnDeleteAggregate, &QPushButton::clicked, this, [this] { btnDeleteAggregateClick(); });
  connect(ui->btnRenameAggregate, &QPushButton::clicked, this, [this] { btnRenameAggregateClick(); });
  connect(ui->btnCopyAggregate, &QPushButton::clicked, this, [this] { btnCopyAggregateClick(); });
  connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::close);
  connect(ui->btnHelp, &QPushButton::clicked, this, [] { OpenUserGuide(); });
  AddUserGuideShortcut(this);

  // From now on notices and errors reach the log file.
  Debug().SetLogToFile(true);
  FSortProj.clear();
  ListProjects(QString());
}

void TfmProject::BuildLanguageMenu() {
  pmLanguage->clear();
  for (QAction *a : FLanguageGroup->actions()) FLanguageGroup->removeAction(a);
  const QString current = Translation::CurrentLanguage();
  for (int i = 0; i < LanguageCount; ++i) {
    if (!LanguageOffered(i)) continue;
    QAction *action = pmLanguage->addAction(GetLanguageName(i));
    action->setObjectName(QString("miLanguage%1").arg(i));
    action->setData(i);
    action->setCheckable(true);
    action->setChecked(current == QString::fromLatin1(LanguageTable[i].Code));
    FLanguageGroup->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] { ChangeLanguage(i); });
  }
}

void TfmProject::RetranslateGenerated() {
  if (!FLanguageGroup) return;
  // The filter box's clear button is visible only while the box holds text.
  for (QToolButton *b : ui->eFilter->findChildren<QToolButton *>()) {
    b->setToolTip(Tr("Töm söktext"));
    b->setAccessibleName(Tr("Töm söktext"));
  }
  for (QAction *a : ui->eFilter->actions()) {
    a->setText(Tr("Töm söktext"));
    a->setToolTip(Tr("Töm söktext"));
  }
  pmWholeProject->actions().at(0)->setText(Tr("&Dokument för projektet..."));
  pmWholeProject->actions().at(1)->setText(Tr("&Beräkna alla aggregat"));
  const QString current = Translation::CurrentLanguage();
  for (QAction *a : FLanguageGroup->actions()) {
    const int i = a->data().toInt();
    a->setText(GetLanguageName(i));
    a->setChecked(current == QString::fromLatin1(LanguageTable[i].Code));
  }
}

void TfmProject::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    RetranslateGenerated();
  }
  QWidget::changeEvent(event);
}

void TfmProject::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Shown again after the aggregate window closed: that window is let go.
  if (FMain && !FMain->isVisible()) {
    FMain->deleteLater();
    FMain = nullptr;
  }
  if (FRestored) return;
  FRestored = true;
  FShowing = true;
  RestoreLastSelection();
  QCoreApplication::processEvents();
  FShowing = false;
}

void TfmProject::closeEvent(QCloseEvent *event) {
  SaveLastSelection();
  QWidget::closeEvent(event);
  emit Closed();
}

// --- lists -------------------------------------------------------------------------------

void TfmProject::ListProjects(const QString &filter) {
  QTreeWidget *list = ui->lsvProject;
  const QSignalBlocker block(list);
  list->clear();
  FProjects.clear();
  FAggregates.clear();
  ui->lsvAggregate->clear();
  FSelectedProject.clear();
  try {
    FProjects = Projects::ListProjects(filter);
  } catch (const EError &e) {
    ShowError(e.Message());
  }
  QTreeWidgetItem *last = nullptr;
  for (size_t i = 0; i < FProjects.size(); ++i) {
    auto *item = new QTreeWidgetItem(list);
    item->setText(1, FProjects[i].PROJ_NAME);
    item->setText(2, FormatShortDate(FProjects[i].CRE_DATE));
    item->setData(0, RecordRole, int(i));
    last = item;
  }
  if (FSortProj.size() == 2) SortProjects(FSortProj[0].digitValue(), false);
  if (last) list->scrollToItem(last);
  UpdateIcons();
  UpdateButtons();
}

const TProjectRec *TfmProject::SelectedProject() const {
  const QList<QTreeWidgetItem *> sel = ui->lsvProject->selectedItems();
  if (sel.isEmpty()) return nullptr;
  const int i = sel.first()->data(0, RecordRole).toInt();
  return i >= 0 && i < int(FProjects.size()) ? &FProjects[size_t(i)] : nullptr;
}

const TAggregateRec *TfmProject::SelectedAggregate() const {
  const QList<QTreeWidgetItem *> sel = ui->lsvAggregate->selectedItems();
  if (sel.isEmpty()) return nullptr;
  const int i = sel.first()->data(0, RecordRole).toInt();
  return i >= 0 && i < int(FAggregates.size()) ? &FAggregates[size_t(i)] : nullptr;
}

QString TfmProject::SelectedProjectName() const {
  const TProjectRec *p = SelectedProject();
  return p ? p->PROJ_NAME : QString();
}

QString TfmProject::SelectedAggregateName() const {
  const TAggregateRec *a = SelectedAggregate();
  return a ? a->AGG_NAME : QString();
}

void TfmProject::ProjectSelected() {
  const TProjectRec *p = SelectedProject();
  const QSignalBlocker block(ui->lsvAggregate);
  ui->lsvAggregate->clear();
  FAggregates.clear();
  FSelectedProject.clear();
  if (p) {
    const QString name = p->PROJ_NAME;
    // A file that cannot be opened lists no aggregates.
    if (Guarded([&] { Projects::SelectProject(name); })) {
      FSelectedProject = name;
      ListAggregates();
    }
  }
  UpdateIcons();
  UpdateButtons();
}

void TfmProject::ListAggregates() {
  QTreeWidget *list = ui->lsvAggregate;
  const QSignalBlocker block(list);
  list->clear();
  FAggregates.clear();
  const TProjectRec *p = SelectedProject();
  if (!p || FSelectedProject.isEmpty()) return;
  const int projId = p->PROJ_ID;
  Guarded([&] { FAggregates = Projects::ListAggregates(projId); });
  for (size_t i = 0; i < FAggregates.size(); ++i) {
    auto *item = new QTreeWidgetItem(list);
    item->setText(1, FAggregates[i].AGG_NAME);
    item->setText(2, FAggregates[i].AGG_SERIE);
    item->setToolTip(1, FAggregates[i].AGG_DESC);
    item->setToolTip(2, FAggregates[i].AGG_DESC);
    item->setData(0, RecordRole, int(i));
  }
}

void TfmProject::UpdateIcons() {
  for (int i = 0; i < ui->lsvProject->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = ui->lsvProject->topLevelItem(i);
    item->setIcon(0, BrowserIcon(item->isSelected() ? "project_selected" : "project"));
  }
  for (int i = 0; i < ui->lsvAggregate->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = ui->lsvAggregate->topLevelItem(i);
    const int r = item->data(0, RecordRole).toInt();
    const bool own = r >= 0 && r < int(FAggregates.size()) && FAggregates[size_t(r)].AGG_SERIE_ID == SerieWithOwnIcon;
    const QString base = own ? "aggregate9" : "aggregate";
    item->setIcon(0, BrowserIcon(item->isSelected() ? base + "_selected" : base));
  }
}

void TfmProject::UpdateButtons() {
  const bool project = SelectedProject() != nullptr && !FSelectedProject.isEmpty();
  const bool aggregate = project && SelectedAggregate() != nullptr;
  ui->btnNewProject->setEnabled(true);
  // A newcomer (no project at all, whatever the filter) is offered the sample.
  const bool none = FProjects.empty() && ui->eFilter->text().isEmpty();
  ui->btnSampleProject->setVisible(none);
  ui->lblFirstStart->setVisible(none);
  ui->btnDeleteProject->setEnabled(SelectedProject() != nullptr);
  ui->btnRenameProject->setEnabled(SelectedProject() != nullptr);
  ui->btnProjectInfo->setEnabled(SelectedProject() != nullptr);
  ui->btnWholeProject->setEnabled(SelectedProject() != nullptr);
  ui->btnNewAggregate->setEnabled(project);
  for (QPushButton *b : {ui->btnOpen, ui->btnDeleteAggregate, ui->btnRenameAggregate, ui->btnCopyAggregate})
    b->setEnabled(aggregate);
}

// --- sorting -------------------------------------------------------------------------------

void TfmProject::lsvProjectHeaderClick(int column) {
  if (column <= 0 || column > 2) return; // the picture column is not sorted
  const QChar digit = QChar('0' + column);
  if (FSortProj.size() != 2)
    FSortProj = QString(digit) + "^";
  else if (FSortProj[0] == digit)
    FSortProj = QString(digit) + (FSortProj[1] == '^' ? "?" : "^");
  else
    FSortProj = QString(digit) + "^";
  SortProjects(column, true);
}

void TfmProject::SortProjects(int column, bool) {
  if (column <= 0 || column > 2) return;
  const bool ascending = FSortProj.size() == 2 && FSortProj[1] == '^';
  QTreeWidget *list = ui->lsvProject;
  const QString selected = SelectedProjectName();
  const QSignalBlocker block(list);
  QList<QTreeWidgetItem *> items;
  while (list->topLevelItemCount() > 0) items << list->takeTopLevelItem(0);
  auto key = [&](const QTreeWidgetItem *item) { return item->data(0, RecordRole).toInt(); };
  std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
    int c;
    if (column == 2) {
      // By the time itself: the short date of some languages does not sort as text.
      const QDateTime da = FProjects[size_t(key(a))].CRE_DATE, db = FProjects[size_t(key(b))].CRE_DATE;
      c = da < db ? -1 : (db < da ? 1 : 0);
    } else {
      c = a->text(column).compare(b->text(column), Qt::CaseSensitive);
    }
    return ascending ? c < 0 : c > 0;
  });
  list->addTopLevelItems(items);
  list->header()->setSortIndicatorShown(true);
  list->header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  for (QTreeWidgetItem *item : items)
    if (item->text(1) == selected && !selected.isEmpty()) item->setSelected(true);
}

// --- selection -----------------------------------------------------------------------------

namespace {
// Makes the first item named `name` (trimmed, any case) the list's only selection, without
// the list's own selection signals; false when there is none.
bool SelectItemByName(QTreeWidget *list, const QString &name) {
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = list->topLevelItem(i);
    if (!SameTrimmedName(item->text(1), name)) continue;
    {
      const QSignalBlocker block(list);
      list->clearSelection();
      list->setCurrentItem(item);
      item->setSelected(true);
    }
    list->scrollToItem(item);
    return true;
  }
  return false;
}
} // namespace

bool TfmProject::SelectProjectByName(const QString &name) {
  if (!SelectItemByName(ui->lsvProject, name)) return false;
  ProjectSelected();
  return true;
}

bool TfmProject::SelectAggregateByName(const QString &name) {
  if (!SelectItemByName(ui->lsvAggregate, name)) return false;
  UpdateIcons();
  UpdateButtons();
  return true;
}

void TfmProject::SaveLastSelection() {
  Config().Write("CONFIG", "LAST_PROJ", SelectedProjectName());
  Config().Write("CONFIG", "LAST_AGG", SelectedAggregateName());
}

void TfmProject::RestoreLastSelection() {
  const QString project = Config().Read("CONFIG", "LAST_PROJ", QString()).toString();
  if (project.isEmpty() || !SelectProjectByName(project)) return;
  ui->lsvProject->setFocus();
  const QString aggregate = Config().Read("CONFIG", "LAST_AGG", QString()).toString();
  if (!aggregate.isEmpty() && SelectAggregateByName(aggregate) && ui->btnOpen->isEnabled()) ui->btnOpen->setFocus();
}

// --- language ------------------------------------------------------------------------------

void TfmProject::ChangeLanguage(int index) {
  SetLanguage(index);
  TFormTranslator::LanguageChanged();
  // Every window of the program translates itself again, now rather than when the posted
  // change arrives, so that the lists below are refilled under the new captions.
  QEvent change(QEvent::LanguageChange);
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w != this) QApplication::sendEvent(w, &change);
  QApplication::sendEvent(this, &change);
  const QString project = SelectedProjectName(), aggregate = SelectedAggregateName();
  ListProjects(ui->eFilter->text());
  if (!project.isEmpty() && SelectProjectByName(project) && !aggregate.isEmpty()) SelectAggregateByName(aggregate);
}

void TfmProject::MainLanguageChangeRequested(int index) {
  // The aggregate window has let its aggregate go; it is freed once its own handling ends.
  QPointer<TfMain> old = FMain;
  FMain = nullptr;
  QTimer::singleShot(0, this, [this, old, index] {
    if (old) {
      old->disconnect(this);
      old->hide();
      delete old.data();
    }
    ChangeLanguage(index);
    if (SelectedAggregate())
      btnOpenClick();
    else
      show();
  });
}

// --- projects ------------------------------------------------------------------------------

void TfmProject::btnNewProjectClick() {
  TfmNewProject dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString name = dialog.ProjectName(), user = dialog.UserName();
  if (!Guarded([&] { Projects::CreateProject(name, user); })) return;
  ListProjects(ui->eFilter->text());
  if (!SelectProjectByName(name)) {
    // The filter hides the new project: show all, so that the user sees it.
    ui->eFilter->clear();
    SelectProjectByName(name);
  }
}

void TfmProject::btnSampleProjectClick() {
  QString name;
  {
    TGuiFeedback feedback(this);
    if (!Guarded([&] { name = MakeSampleProject(QString(), feedback); })) return;
  }
  ListProjects(QString());
  if (SelectProjectByName(name) && ui->lsvAggregate->topLevelItemCount() > 0)
    ui->lsvAggregate->setCurrentItem(ui->lsvAggregate->topLevelItem(0));
}

void TfmProject::btnDeleteProjectClick() {
  const TProjectRec *p = SelectedProject();
  if (!p) return;
  const QString name = p->PROJ_NAME;
  if (ui->lsvAggregate->topLevelItemCount() > 0) {
    ShowInformation(Tr("Projektet måste vara tomt om det ska tas bort"));
    return;
  }
  if (!AskYesNo(Format(Tr("Vill du verkligen ta bort projektet %s?"), {name}))) return;
  Guarded([&] { Projects::DeleteProject(name); });
  ListProjects(ui->eFilter->text());
}

void TfmProject::btnRenameProjectClick() {
  const TProjectRec *p = SelectedProject();
  if (!p) return;
  const QString oldName = p->PROJ_NAME;
  TfmRenameProject dialog(oldName, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString newName = dialog.NewName();
  if (newName == oldName) return;
  const bool renamed = Guarded([&] { Projects::RenameProject(oldName, newName); });
  ListProjects(ui->eFilter->text());
  if (!SelectProjectByName(renamed ? newName : oldName) && renamed) {
    ui->eFilter->clear();
    SelectProjectByName(newName);
  }
}

void TfmProject::btnProjectInfoClick() {
  const TProjectRec *p = SelectedProject();
  if (!p) return;
  const QString name = p->PROJ_NAME;
  Projects::TProjectInfo info;
  if (!Guarded([&] {
        Projects::SelectProject(name);
        info = Projects::ReadProjectInfo();
      }))
    return;
  TfmProjectInfo dialog(name, info, this);
  if (dialog.exec() != QDialog::Accepted) return;
  Guarded([&] {
    Projects::SelectProjectForWriting(name);
    Projects::WriteProjectInfo(dialog.Info());
  });
}

// --- aggregates ----------------------------------------------------------------------------

void TfmProject::btnNewAggregateClick() {
  const TProjectRec *p = SelectedProject();
  if (!p || FSelectedProject.isEmpty()) return;
  TfmNAggregate dialog(FSelectedProject, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString name = dialog.AggregateName();
  ListAggregates();
  SelectAggregateByName(name);
  UpdateButtons();
}

void TfmProject::btnRenameAggregateClick() {
  const TAggregateRec *a = SelectedAggregate();
  if (!a) return;
  TfmNewAggregate dialog(*a, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString name = dialog.AggregateName();
  ListAggregates();
  SelectAggregateByName(name);
  UpdateButtons();
}

void TfmProject::btnCopyAggregateClick() {
  const TAggregateRec *a = SelectedAggregate();
  if (!a) return;
  const TAggregateRec source = *a;
  QString copyName;
  if (!Guarded([&] { Projects::CopyAggregate(source, &copyName); })) return;
  ListAggregates();
  SelectAggregateByName(copyName);
  UpdateButtons();
}

void TfmProject::btnDeleteAggregateClick() {
  const TAggregateRec *a = SelectedAggregate();
  if (!a) return;
  const int id = a->AGG_ID;
  if (!AskYesNo(Format(Tr("Vill du verkligen ta bort aggregatet %s?"), {a->AGG_NAME}))) return;
  Guarded([&] { Projects::DeleteAggregate(id); });
  ListAggregates();
  UpdateIcons();
  UpdateButtons();
}

void TfmProject::btnOpenClick() {
  if (FShowing) return;
  const TAggregateRec *a = SelectedAggregate();
  if (!a || FSelectedProject.isEmpty()) return;
  // A series the system database lacks cannot be designed.
  if (a->AGG_SERIE.isEmpty()) return;
  OpenUnit(FSelectedProject, a->AGG_NAME);
}

void TfmProject::OpenUnit(const QString &project, const QString &name) {
  if (FMain) delete FMain.data();
  FMain = new TfMain(project, name, this);
  FMain->setAttribute(Qt::WA_DeleteOnClose, false);
  connect(FMain, &TfMain::LanguageChangeRequested, this, [this](int index) { MainLanguageChangeRequested(index); });
  connect(FMain, &TfMain::ReloadRequested, this, [this, project, name] {
    FMain->close();
    OpenUnit(project, name);
  }, Qt::QueuedConnection);
  FMain->show();
  SaveLastSelection();
  hide();
}
