#include "gui/browser/projectwork.h"

#include "gui/dialogs/guifeedback.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/reports/reportpreview.h"
#include "gui/startup/formtranslator.h"
#include "report/reportdata.h"
#include "reportrunner.h"
#include "session/projectsession.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

// The progress form of project-wide work: the unit's line over the step it is at, and
// "Avbryt"; the work runs in the window's thread and lets the window repaint at every check.
// A hundred units are not stopped for a question each: the fan choice keeps the row chosen
// before and questions are answered no, as the command line does.
class TProjectProgress : public TGuiFeedback {
public:
  TProjectProgress(QWidget *parent, const QString &title) : TGuiFeedback(parent), FDialog(parent) {
    FDialog.setObjectName("ProjectProgress");
    FDialog.setWindowTitle(title);
    FDialog.setWindowModality(Qt::WindowModal);
    FDialog.setCancelButtonText(TrMnemonic(N_("&Avbryt")));
    FDialog.setMinimumDuration(0);
    FDialog.setAutoClose(false);
    FDialog.setAutoReset(false);
    FDialog.setMinimumWidth(420);
  }
  void Unit(int index, int count, const QString &name) {
    FUnit = Format(Tr("Aggregat %s av %s"), {QString::number(index), QString::number(count)}) + ": " + name;
    FDialog.setMaximum(count);
    FDialog.setLabelText(FUnit);
    FDialog.setValue(index - 1);
    FDialog.show();
    QCoreApplication::processEvents();
  }
  void SetStatus(const QString &text) override {
    FDialog.setLabelText(FUnit.isEmpty() ? text : FUnit + "\n" + text);
    QCoreApplication::processEvents();
  }
  int ChooseFan(bool supply, const std::vector<TFanChoiceRow> &rows, int preselected,
                const TFanChoiceRow *supplyReference) override {
    return IFeedback::ChooseFan(supply, rows, preselected, supplyReference);
  }
  bool Confirm(const QString &question) override { return IFeedback::Confirm(question); }
  bool IsCanceled() const override {
    QCoreApplication::processEvents();
    return FDialog.wasCanceled() || TGuiFeedback::IsCanceled();
  }
  void Close() { FDialog.hide(); }

private:
  mutable QProgressDialog FDialog;
  QString FUnit;
};

} // namespace

QString RunProjectDocuments(QWidget *parent, const QString &project) {
  try {
    QString leftOut;
    const TReportTypes types = ChooseReports("all", &leftOut);
    TGuiReportFront front(parent);
    const QString path = front.ChooseOutputFile(MakeValidFileName(ShownName(project)) + ".pdf", omPdf);
    if (path.isEmpty()) return QString();
    TProjectProgress progress(parent, Tr("Dokument för projektet"));
    try {
      WriteProjectDossier(project, types, path, progress,
                          [&](int i, int n, const QString &name) { progress.Unit(i, n, name); });
    } catch (const ECanceled &) {
      progress.Close();
      ShowInformation(Tr("Avbrutet; ingen fil skrevs."));
      return QString();
    }
    progress.Close();
    front.FileWritten(path);
    return path;
  } catch (const EError &e) {
    ShowError(e.Message());
  }
  return QString();
}

void RunProjectCalculation(QWidget *parent, const QString &project) {
  try {
    TProjectProgress progress(parent, Tr("Beräkna alla aggregat"));
    std::vector<TProjectUnitLine> lines;
    try {
      lines = CalculateProject(project, progress, [&](int i, int n, const QString &name) { progress.Unit(i, n, name); });
    } catch (const ECanceled &) {
      progress.Close();
      ShowInformation(Tr("Avbrutet; de aggregat som hann beräknas är sparade."));
      return;
    }
    progress.Close();
    int failed = 0;
    QStringList errors;
    for (const TProjectUnitLine &line : lines)
      if (!line.Error.isEmpty()) {
        ++failed;
        errors << line.Name + ": " + line.Error;
      }
    QString text = Format(Tr("%s aggregat beräknade, %s med fel."),
                          {QString::number(int(lines.size()) - failed), QString::number(failed)});
    if (!errors.isEmpty()) text += "\n\n" + errors.join("\n");
    ShowInformation(text);
  } catch (const EError &e) {
    ShowError(e.Message());
  }
}
