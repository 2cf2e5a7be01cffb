#include "reports/reportpreview.h"

#include "previewwheel.h"
#include "reportpainter.h"
#include "sys/errors.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

TfmReportPreview::TfmReportPreview(const QString &pdfFile, const TReportDocument &doc, QWidget *parent)
    : QDialog(parent), FPdfFile(pdfFile), FDoc(doc) {
  setObjectName("fmReportPreview");
  setWindowTitle(Tr("Förhandsgranskning av rapport"));
  resize(840, 740);
  FDocument = new QPdfDocument(this);
  FDocument->load(pdfFile);
  FView = new QPdfView(this);
  FView->setObjectName("pdfView");
  FView->setDocument(FDocument);
  FView->setPageMode(QPdfView::PageMode::SinglePage);
  FView->setZoomMode(QPdfView::ZoomMode::Custom);
  FView->setZoomFactor(1.0);
  FView->viewport()->installEventFilter(this);

  auto button = [&](const char *name, const QString &text, auto slot) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    if (text.size() <= 2) b->setMaximumWidth(36); // page and zoom arrows
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  FPageLabel = new QLabel(this);
  auto *bar = new QHBoxLayout;
  bar->addWidget(button("btnFirst", "|<", [this] { GoToPage(0); }));
  bar->addWidget(button("btnPrev", "<", [this] { GoToPage(CurrentPage() - 1); }));
  bar->addWidget(FPageLabel);
  bar->addWidget(button("btnNext", ">", [this] { GoToPage(CurrentPage() + 1); }));
  bar->addWidget(button("btnLast", ">|", [this] { GoToPage(FDocument->pageCount() - 1); }));
  bar->addSpacing(12);
  bar->addWidget(button("btnZoomOut", "-", [this] { Zoom(1 / 1.25); }));
  bar->addWidget(button("btnZoomIn", "+", [this] { Zoom(1.25); }));
  bar->addStretch();
  bar->addWidget(button("btnPrint", Tr("Skriv ut..."), [this] { PrintClick(); }));
  bar->addWidget(button("btnSave", Tr("Spara..."), [this] { SaveClick(); }));
  bar->addWidget(button("btnClose", Tr("Stäng"), [this] { accept(); }));
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(FView, 1);
  connect(FView->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this] { UpdatePageLabel(); });
  UpdatePageLabel();
}

int TfmReportPreview::CurrentPage() const { return FView->pageNavigator()->currentPage(); }

void TfmReportPreview::GoToPage(int page, bool bottom) {
  if (FDocument->pageCount() <= 0) return;
  page = std::clamp(page, 0, FDocument->pageCount() - 1);
  FView->pageNavigator()->jump(page, QPointF(), FView->zoomFactor());
  QScrollBar *v = FView->verticalScrollBar();
  v->setValue(bottom ? v->maximum() : 0);
  UpdatePageLabel();
}

void TfmReportPreview::UpdatePageLabel() {
  FPageLabel->setText(Tr("Sida") + " " + QString::number(CurrentPage() + 1) + " " + Tr("av") + " " +
                      QString::number(FDocument->pageCount()));
}

void TfmReportPreview::Zoom(double factor) {
  FView->setZoomFactor(std::clamp(FView->zoomFactor() * factor, 0.25, 4.0));
}

bool TfmReportPreview::Wheel(bool up, Qt::KeyboardModifiers modifiers) {
  QScrollBar *v = FView->verticalScrollBar();
  QScrollBar *h = FView->horizontalScrollBar();
  TWheelState s;
  s.Up = up;
  s.Ctrl = modifiers & Qt::ControlModifier;
  s.Alt = modifiers & Qt::AltModifier;
  s.Shift = modifiers & Qt::ShiftModifier;
  s.Page = CurrentPage();
  s.PageCount = FDocument->pageCount();
  s.Position = v->value();
  s.Visible = v->pageStep();
  s.Range = v->maximum() + v->pageStep();
  const TWheelAction a = PreviewWheelAction(s);
  switch (a.Kind) {
  case TWheelAction::ZoomIn: Zoom(1.1); break;
  case TWheelAction::ZoomOut: Zoom(1 / 1.1); break;
  case TWheelAction::ScrollLeft: h->setValue(h->value() - a.Step); break;
  case TWheelAction::ScrollRight: h->setValue(h->value() + a.Step); break;
  case TWheelAction::ScrollUp: v->setValue(v->value() - a.Step); break;
  case TWheelAction::ScrollDown: v->setValue(v->value() + a.Step); break;
  case TWheelAction::PreviousPageBottom: GoToPage(s.Page - 1, true); break;
  case TWheelAction::NextPageTop: GoToPage(s.Page + 1, false); break;
  }
  return true;
}

bool TfmReportPreview::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FView->viewport() && event->type() == QEvent::Wheel) {
    auto *wheel = static_cast<QWheelEvent *>(event);
    const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
    if (delta == 0) return false;
    Wheel(delta > 0, wheel->modifiers());
    event->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfmReportPreview::PrintClick() { PrintReportDocument(FDoc, this); }

void TfmReportPreview::SaveClick() {
  const QString path = QFileDialog::getSaveFileName(this, Tr("Spara"), QString(), "PDF files (*.pdf)");
  if (path.isEmpty()) return;
  try {
    WriteReportPdf(FDoc, path);
  } catch (const EError &e) {
    QMessageBox::warning(this, windowTitle(), e.Message());
  }
}

bool PrintReportDocument(const TReportDocument &doc, QWidget *parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName("Rave Report");
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(Tr("Utskriftsalternativ"));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintShowPageSize);
  if (dialog.exec() != QDialog::Accepted) return false;
  PaintReportDocument(doc, printer);
  return true;
}

QString TGuiReportFront::ChooseOutputFile(const QString &proposed, TOutputMethod method) {
  QString filter;
  switch (method) {
  case omRtf: filter = "RTF files (*.rtf)"; break;
  case omTxt: filter = "TXT files (*.txt)"; break;
  default: filter = "PDF files (*.pdf)";
  }
  QFileDialog dialog(FParent, QString(), proposed, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(OutputExtension(method));
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

void TGuiReportFront::ShowPreview(const QString &pdfFile, const TReportDocument &doc) {
  TfmReportPreview preview(pdfFile, doc, FParent);
  preview.exec();
}

void TGuiReportFront::Print(const TReportDocument &doc) { PrintReportDocument(doc, FParent); }

void TGuiReportFront::FileWritten(const QString &path) { ShowInExplorer(path); }
