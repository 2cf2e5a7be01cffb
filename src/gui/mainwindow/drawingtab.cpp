/*
 * Adds a menu, buttons and wheel handling to controls that the window owns. The unit and the
 * session are fetched through functions at each use and not kept, so a null answer makes the
 * action do nothing. A wheel event on the viewport goes through eventFilter to Wheel, which asks
 * DrawingWheelAction what to do and moves the slider or a scroll bar. A save draws the unit anew
 * with the tab's scale settings through Draw and does not take the picture on screen.
 */
#include "gui/mainwindow/drawingtab.h"

#include "drawing/aggregatedrawing.h"
#include "drawingfile.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/view3d/exportpreview.h"
#include "model/aggregate.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/translate.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

TDrawingWheelAction DrawingWheelAction(bool down, Qt::KeyboardModifiers modifiers, bool scaleEnabled) {
  const int direction = down ? 1 : -1;
  // Tested before Ctrl alone, which would match here too and scroll sideways. With the trackbar
  // disabled the result is None, not scrolling. A turn up with Ctrl and Shift passes this test by
  // and gives ScrollHorizontal with -1 * 100 = -100.
  if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier)) {
    if (!scaleEnabled) return {};
    return {TDrawingWheelAction::ScaleStep, direction};
  }
  const int step = (modifiers & Qt::ShiftModifier) ? 100 : 20;
  if (modifiers & Qt::ControlModifier) return {TDrawingWheelAction::ScrollHorizontal, direction * step};
  return {TDrawingWheelAction::ScrollVertical, direction * step};
}

namespace {
// Kept untranslated and passed through Tr at each use, so that the menu and the dialog title
// follow the current language.
const char *const SaveDrawingText = N_("Spara ritning");
const char *const SaveIfcText = N_("Spara som IFC");
} // namespace

TDrawingTab::TDrawingTab(const TControls &controls, std::function<TAggregate *()> aggregate,
                         std::function<TDesignSession *()> session, QWidget *window)
    : QObject(window), FControls(controls), FAggregate(std::move(aggregate)), FSession(std::move(session)),
      FWindow(window) {
  setObjectName("drawingTab");
  FMenu = new QMenu(controls.Page);
  FMenu->setObjectName("mnuDrawing");
  // Retranslate finds the actions by position, the drawing at 0 and IFC at 1, so the order in
  // which they are added must match it.
  QAction *save = FMenu->addAction(QString());
  save->setObjectName("actSaveDrawing");
  connect(save, &QAction::triggered, this, &TDrawingTab::SaveDrawingClicked);
  QAction *ifc = FMenu->addAction(QString());
  ifc->setObjectName("actSaveIfc");
  connect(ifc, &QAction::triggered, this, &TDrawingTab::SaveIfcClicked);
  // Both widgets are connected so that the menu also opens beside the picture. The position is
  // relative to the widget that was clicked, hence the captured w.
  for (QWidget *w : {static_cast<QWidget *>(controls.Image), controls.Area->viewport()}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &at) {
      if (FAggregate && FAggregate()) FMenu->popup(w->mapToGlobal(at));
    });
  }
  F3DButton = new QPushButton(controls.Page);
  F3DButton->setObjectName("btn3DModelDrawing");
  connect(F3DButton, &QPushButton::clicked, this, &TDrawingTab::Show3DModel);
  FTraceButton = new QPushButton(controls.Page);
  FTraceButton->setObjectName("btnTrace");
  FTraceButton->setVisible(Debug().IsDebugMode());
  connect(FTraceButton, &QPushButton::clicked, this, &TDrawingTab::TraceClicked);
  controls.ButtonRow->addWidget(F3DButton);
  controls.ButtonRow->addWidget(FTraceButton);
  // The filter sees wheel events before the scroll area does and can keep it from scrolling by
  // itself.
  controls.Area->viewport()->installEventFilter(this);
  Retranslate();
}

void TDrawingTab::Retranslate() {
  FMenu->actions().at(0)->setText(Tr(SaveDrawingText));
  FMenu->actions().at(1)->setText(Tr(SaveIfcText));
  // The ampersand makes the first character of the translated text the access key, here the 3.
  F3DButton->setText("&" + Tr("3D-modell"));
  FTraceButton->setText(Tr("T&race"));
}

bool TDrawingTab::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FControls.Area->viewport() && event->type() == QEvent::Wheel) {
    auto *wheel = static_cast<QWheelEvent *>(event);
    // With Alt held, Qt can report the turn in x instead of y, and scaling uses Ctrl+Alt. Only the
    // sign counts, so one event is one step however large its delta; a negative delta is a turn
    // down.
    const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
    if (delta == 0) return false;
    Wheel(delta < 0, wheel->modifiers());
    // The event is used up even when Wheel did nothing, so Ctrl+Alt with a disabled trackbar does
    // not scroll the area either.
    event->accept();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// The slider and the scroll bars keep setValue within their range, so a turn at the end changes
// nothing but still counts as used.
bool TDrawingTab::Wheel(bool down, Qt::KeyboardModifiers modifiers) {
  if (!FControls.Page->isVisible()) return false;
  const TDrawingWheelAction action = DrawingWheelAction(down, modifiers, FControls.Scale->isEnabled());
  QScrollBar *h = FControls.Area->horizontalScrollBar();
  QScrollBar *v = FControls.Area->verticalScrollBar();
  switch (action.Kind) {
  case TDrawingWheelAction::None: return false;
  case TDrawingWheelAction::ScaleStep: FControls.Scale->setValue(FControls.Scale->value() + action.Amount); break;
  case TDrawingWheelAction::ScrollHorizontal: h->setValue(h->value() + action.Amount); break;
  case TDrawingWheelAction::ScrollVertical: v->setValue(v->value() + action.Amount); break;
  }
  return true;
}

bool TDrawingTab::Draw(TAggregateDrawing &drawing) const {
  if (FControls.AutoScale->isChecked())
    return drawing.GetDrawingAutoScale(FControls.Area->viewport()->width() - 20, FControls.Image->logicalDpiX()) > 0;
  const int tag = FControls.Scale->property("tag").toInt();
  return drawing.GetDrawing(tag > 0 ? 1.0 / tag : 0);
}

QString TDrawingTab::SaveDrawingAs(const QString &path) {
  TAggregate *a = FAggregate ? FAggregate() : nullptr;
  // Returns empty without a message; the failures below are thrown as EError and shown by the one
  // handler.
  if (!a || path.isEmpty()) return QString();
  try {
    TAggregateDrawing drawing(*a);
    if (!Draw(drawing)) throw EError(Tr("Aggregatet har ingen storlek och kan inte ritas."));
    return SaveDrawingFile(drawing.Picture(), drawing.DrawingScale(), path);
  } catch (const EError &e) {
    ShowError(e.Message());
    return QString();
  }
}

void TDrawingTab::SaveDrawingClicked() {
  struct TType {
    const char *Filter, *Suffix;
  };
  // Static, so the lambda below can use it without a capture. The filters are listed in the same
  // order, which lets a filter's index pick its suffix.
  static const TType types[] = {{N_("JPEG-filer (*.jpg)"), "jpg"},
                                {N_("BMP-filer (*.bmp)"), "bmp"},
                                {N_("PNG-filer (*.png)"), "png"},
                                {N_("SVG-filer (*.svg)"), "svg"},
                                {N_("PDF-filer (*.pdf)"), "pdf"}};
  QStringList filters;
  for (const TType &t : types) filters << Tr(t.Filter);
  QFileDialog dialog(FWindow, Tr(SaveDrawingText));
  dialog.setObjectName("dlgSaveDrawing");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix("jpg");
  dialog.selectFile("AggDrawing.jpg");
  // The default suffix is added to a name typed without one, and the suffix decides the file's
  // format, so it has to follow the chosen filter.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString &filter) {
    const qsizetype i = filters.indexOf(filter);
    if (i >= 0) dialog.setDefaultSuffix(types[i].Suffix);
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SaveDrawingAs(dialog.selectedFiles().first());
}

void TDrawingTab::SaveIfcClicked() {
  if (TDesignSession *session = FSession ? FSession() : nullptr)
    TdlgExportPreviewAggregate::SaveAsIfc(*session, FWindow);
}

void TDrawingTab::Show3DModel() {
  // The unit is required here, while the session may be null and is passed on as such;
  // SaveIfcClicked, by contrast, needs the session.
  if (TAggregate *a = FAggregate ? FAggregate() : nullptr)
    TdlgExportPreviewAggregate::Open(*a, FWindow, FSession ? FSession() : nullptr);
}

void TDrawingTab::TraceClicked() {
  if (TAggregate *a = FAggregate ? FAggregate() : nullptr) a->TraceCurrentList();
}
