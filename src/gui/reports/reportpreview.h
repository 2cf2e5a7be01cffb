#pragma once
// The report preview: the run's PDF shown with Qt PDF at 840 x 740 and 100 %, one page at a
// time, with page navigation, zoom, printing and saving, and the mouse-wheel rules of the
// old preview (previewwheel.h).
#include "reportdocument.h"
#include "reportrunner.h"

#include <QDialog>

class QPdfDocument;
class QPdfView;
class QLabel;

class TfmReportPreview : public QDialog {
public:
  TfmReportPreview(const QString &pdfFile, const TReportDocument &doc, QWidget *parent = nullptr);

  QPdfView *View() const { return FView; }
  int CurrentPage() const;
  void GoToPage(int page, bool bottom = false);
  // Applies one wheel turn as the preview does; true when handled.
  bool Wheel(bool up, Qt::KeyboardModifiers modifiers);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void PrintClick();
  void SaveClick();
  void UpdatePageLabel();
  void Zoom(double factor);

  QString FPdfFile;
  const TReportDocument &FDoc;
  QPdfDocument *FDocument;
  QPdfView *FView;
  QLabel *FPageLabel;
};

// The desktop program's answers to the report runner: file dialogs, the preview, the print
// dialog, the file manager.
class TGuiReportFront : public IReportFront {
public:
  explicit TGuiReportFront(QWidget *parent) : FParent(parent) {}
  QString ChooseOutputFile(const QString &proposed, TOutputMethod method) override;
  void ShowPreview(const QString &pdfFile, const TReportDocument &doc) override;
  void Print(const TReportDocument &doc) override;
  void FileWritten(const QString &path) override;

private:
  QWidget *FParent;
};

// Prints through the print dialog (printer, copies, collation, duplex); false when cancelled.
bool PrintReportDocument(const TReportDocument &doc, QWidget *parent);
