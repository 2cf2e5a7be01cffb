#pragma once
// The project browser, the program's main window: the projects (one file each) and the
// aggregates of the selected one; creates, renames, copies, deletes and opens them, and
// changes the interface language of the whole program.
#include "sys/systypes.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace Ui {
class TfmProject;
}
class QMenu;
class QActionGroup;
class QTreeWidgetItem;
class TfMain;

class TfmProject : public QWidget {
  Q_OBJECT
public:
  explicit TfmProject(QWidget *parent = nullptr);
  ~TfmProject() override;

  // The project list's sort state: the column's digit and "^" (ascending) or "?"
  // (descending); empty before the first click on a header.
  QString SortState() const { return FSortProj; }
  // The open main aggregate window, if any.
  TfMain *MainWindow() const;

  void ChangeLanguage(int index);
  void SaveLastSelection();
  void RestoreLastSelection();
  // Fills the project list from the project folder, with the filter box's text.
  void ListProjects(const QString &filter);
  QString SelectedProjectName() const;
  QString SelectedAggregateName() const;
  // Selects by name (trimmed, any case) and runs the selection; false when no item matches.
  bool SelectProjectByName(const QString &name);
  bool SelectAggregateByName(const QString &name);

signals:
  // The browser has closed: the program ends.
  void Closed();

protected:
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void FormCreate();
  void RetranslateGenerated();
  void BuildLanguageMenu();
  void ProjectSelected();
  void ListAggregates();
  void UpdateButtons();
  void UpdateIcons();
  void SortProjects(int column, bool toggle);

  void lsvProjectHeaderClick(int column);
  void btnNewProjectClick();
  void btnSampleProjectClick();
  void btnDeleteProjectClick();
  void btnRenameProjectClick();
  void btnProjectInfoClick();
  void btnNewAggregateClick();
  void btnRenameAggregateClick();
  void btnCopyAggregateClick();
  void btnDeleteAggregateClick();
  void btnOpenClick();
  // Opens the unit in the aggregate window and steps back behind it.
  void OpenUnit(const QString &project, const QString &name);
  void MainLanguageChangeRequested(int index);

  const TProjectRec *SelectedProject() const;
  const TAggregateRec *SelectedAggregate() const;

  std::unique_ptr<Ui::TfmProject> ui;
  QMenu *pmLanguage = nullptr;
  QMenu *pmWholeProject = nullptr; // the project's documents, the calculation of all units
  QActionGroup *FLanguageGroup = nullptr;
  // The records behind the list items, by the index each item carries.
  std::vector<TProjectRec> FProjects;
  std::vector<TAggregateRec> FAggregates;
  QString FSortProj;
  QString FSelectedProject; // the project whose aggregates are listed
  bool FShowing = false;    // while the window is being shown
  bool FRestored = false;
  QPointer<TfMain> FMain;
};
