#pragma once
// The report runner: the chosen reports in print order, their parameters, one document, and
// the destination: PDF, RTF or text file, mail (a PDF in the temporary folder), preview or
// printer. The front end answers the questions (which file, show the preview, print).
#include "reportdocument.h"
#include "sys/feedback.h"

#include <functional>

class TAggregate;

class IReportFront {
public:
  virtual ~IReportFront() = default;
  // The file to write, proposed as `proposed`; empty ends the run silently.
  virtual QString ChooseOutputFile(const QString &proposed, TOutputMethod method) {
    (void)method;
    return proposed;
  }
  // Shows the PDF until the person closes the preview.
  virtual void ShowPreview(const QString &pdfFile, const TReportDocument &doc) {
    (void)pdfFile;
    (void)doc;
  }
  // Sends the document to a printer the person chooses.
  virtual void Print(const TReportDocument &doc) { (void)doc; }
  // After a file was written (the desktop program shows it in the file manager).
  virtual void FileWritten(const QString &path) { (void)path; }
};

// The document of every chosen report, filled from the temporary tables.
TReportDocument BuildReportDocument(const TReportData &data, double discountPercent,
                                    const QString &layoutFolder = QString());

// The cover of a dossier: the project's fields (from `data`), the units and their total.
TDocReport BuildCover(const TReportData &data, const std::vector<TCoverUnit> &units, bool wholeProject,
                      const QString &layoutFolder = QString());

// The unit's summary page, with its 3D picture (left out where no picture can be drawn), for
// a run of two or more reports.
TDocReport BuildSummary(TAggregate &aggregate, const TReportData &data);

// One unit's documents as the customer gets them: with two or more reports a dossier (cover,
// contents, the unit's summary, pages numbered through); a single report as it is.
TReportDocument BuildUnitDossier(TAggregate &aggregate, const TReportData &data);

// Runs the reports to the data's destination; returns the file written (empty for preview,
// printer, or a cancelled file choice). Raises EError.
QString RunReports(TAggregate &aggregate, const TReportData &data, IReportFront &front);

// Writes a document to a file in the format its extension names (pdf, rtf, txt).
void WriteReportFile(const TReportDocument &doc, const QString &path, TOutputMethod method);

// Every unit's documents of a project as one PDF dossier at `path`: each unit prepared and its
// reports spooled in turn (never the whole document in memory), a cover listing all units,
// pages numbered through. `onUnit` hears of each unit before its turn (from 1, of all). A stop
// asked for through `feedback` ends the run with ECanceled between units or reports, and no
// file appears at `path`. Returns the number of units. Raises EError naming the unit whose
// documents could not be made.
int WriteProjectDossier(const QString &project, const TReportTypes &types, const QString &path, IFeedback &feedback,
                        const std::function<void(int, int, const QString &)> &onUnit = {});
