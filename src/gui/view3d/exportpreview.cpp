#include "gui/view3d/exportpreview.h"

#include "drawing/aggregatelayout.h"
#include "export/aggregatedxf.h"
#include "glscene.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/view3d/glpanel.h"
#include "model/aggregate.h"
#include "session/designsession.h"
#include "sys/errors.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"
#include "ui_exportpreview.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStandardPaths>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

namespace {

bool ForceContextFailure = false;
std::function<QString(const QString &)> ChooseFileHook;

// Whether a desktop OpenGL context with the fixed-function pipeline can be made here; the
// reason when not. The widget would otherwise stay black without a word.
QString ContextProblem() {
  if (ForceContextFailure) return QStringLiteral("no context");
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal")
    return QString("the %1 platform has no OpenGL windows").arg(platform);
  QOpenGLContext context;
  context.setFormat(TsdGLPanel::PanelFormat());
  if (!context.create()) return QStringLiteral("no context");
  if (context.isOpenGLES()) return QStringLiteral("OpenGL ES only");
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return QStringLiteral("the context cannot be used");
  context.doneCurrent();
  return QString();
}

} // namespace

TdlgExportPreviewAggregate::TdlgExportPreviewAggregate(TAggregate &aggregate, QWidget *parent, TDesignSession *session)
    : QDialog(parent), ui(new Ui::TdlgExportPreviewAggregate), FAgg(aggregate), FSession(session) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  ui->layBottom->setAlignment(ui->btnClose, Qt::AlignBottom);
  resize(624, 442);
  connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btnDxfExport, &QPushButton::clicked, this, &TdlgExportPreviewAggregate::btnDxfExportClick);
  connect(ui->btnIfcExport, &QPushButton::clicked, this, &TdlgExportPreviewAggregate::btnIfcExportClick);
  ui->btnIfcExport->setVisible(FSession != nullptr);

  // The model as the DXF export writes it, centred on the origin.
  const TAggregateLayout layout = LayoutAggregate(FAgg);
  FModelValid = layout.Valid;
  if (FModelValid) {
    BuildAggregateModel(layout, FModel);
    FModel.CenterModel();
  }
  ui->btnDxfExport->setEnabled(FModelValid);
  ui->btnIfcExport->setEnabled(FModelValid);
  if (!FModelValid) {
    ShowNoView(Tr("Aggregatet har ingen storlek och kan inte ritas."));
    return;
  }
  const QString problem = ContextProblem();
  if (!problem.isEmpty()) {
    ShowNoView(problem);
    return;
  }
  CreatePanel();
}

TdlgExportPreviewAggregate::~TdlgExportPreviewAggregate() {
  // The panel frees the textures through its destroying hook while the scene still exists.
  delete glpAggregate;
  glpAggregate = nullptr;
}

void TdlgExportPreviewAggregate::CreatePanel() {
  FScene = std::make_unique<TAggregateScene>(FModel);
  const QSize area = ui->pnlView->size().isEmpty() ? QSize(624, 387) : ui->pnlView->size();
  // The whole unit in view when the dialog opens, however long it is.
  FScene->View.FtransZ = FScene->FittingDistance(double(area.width()) / area.height());
  glpAggregate = new TsdGLPanel(ui->pnlView);
  glpAggregate->setObjectName("glpAggregate");
  glpAggregate->setAccessibleName(Tr("3D-vy av aggregat"));
  ui->lbNoView->hide();
  ui->layView->addWidget(glpAggregate);
  TAggregateScene *scene = FScene.get();
  glpAggregate->FOnGLInit = [this, scene] {
    scene->Init();
    KeepGLError();
  };
  glpAggregate->FOnGLPrep = [this, scene] {
    scene->Prepare();
    KeepGLError();
  };
  glpAggregate->FGLSetViewport = [scene](int w, int h) { scene->SetViewport(w, h); };
  glpAggregate->FBeforeGLDraw = [scene] { scene->Draw(); };
  glpAggregate->FAfterGLDraw = [this] { KeepGLError(); };
  glpAggregate->FOnGLDestroying = [scene] { scene->FreePartTextures(); };
  // A context that the widget could not create after all: say so instead of a black area
  // (after the paint, which must not lose its widget).
  glpAggregate->FOnContextFailed = [this] {
    QTimer::singleShot(0, this, [this] {
      if (glpAggregate && !glpAggregate->isValid()) ShowNoView(QStringLiteral("no context"));
    });
  };
  glpAggregate->FOnMouseDown = [this](QMouseEvent *e) { glpAggregateMouseDown(e); };
  glpAggregate->FOnMouseMove = [this](QMouseEvent *e) { glpAggregateMouseMove(e); };
  glpAggregate->FOnMouseUp = [this](QMouseEvent *e) { glpAggregateMouseUp(e); };
  glpAggregate->FOnMouseWheel = [this](QWheelEvent *e) { glpAggregateMouseWheel(e); };
}

void TdlgExportPreviewAggregate::KeepGLError() {
  if (!FScene) return;
  const unsigned e = FScene->TakeGLError();
  if (FGLError == 0) FGLError = e;
}

void TdlgExportPreviewAggregate::ShowNoView(const QString &reason) {
  FNoViewReason = reason;
  if (glpAggregate) {
    glpAggregate->hide();
    glpAggregate->deleteLater();
    glpAggregate = nullptr;
  }
  RefillTexts();
  ui->lbNoView->show();
}

void TdlgExportPreviewAggregate::RefillTexts() {
  if (FNoViewReason.isEmpty()) return;
  if (!FModelValid)
    ui->lbNoView->setText(FNoViewReason);
  else
    ui->lbNoView->setText(Format(Tr("3D-vyn kan inte visas: OpenGL kunde inte startas (%s)."), {FNoViewReason}) +
                          "\n\n" + Tr("DXF-exporten fungerar ändå."));
}

TViewState &TdlgExportPreviewAggregate::View() {
  static TViewState none;
  return FScene ? FScene->View : none;
}

bool TdlgExportPreviewAggregate::Open(TAggregate &aggregate, QWidget *parent, TDesignSession *session) {
  TdlgExportPreviewAggregate dialog(aggregate, parent, session);
  return dialog.exec() == QDialog::Accepted;
}

void TdlgExportPreviewAggregate::SetForceContextFailure(bool fail) { ForceContextFailure = fail; }

void TdlgExportPreviewAggregate::SetChooseFileHook(std::function<QString(const QString &)> hook) {
  ChooseFileHook = std::move(hook);
}

void TdlgExportPreviewAggregate::btnDxfExportClick() {
  if (!FModelValid) return;
  const QString proposed = MakeValidFileName(FAgg.ProjectName + " - " + FAgg.AggregateName + ".dxf");
  QString path;
  if (ChooseFileHook) {
    path = ChooseFileHook(proposed);
  } else {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(this, Tr("Exportera som..."), folder,
                       Tr("DXF filer") + " (*.dxf);;" + Tr("Alla filer") + " (*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("dxf");
    dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return;
  try {
    ExportAggregateDxf(FModel, path);
  } catch (const EError &e) {
    // The preview stays open; nothing was written.
    ShowError(e.Message());
    return;
  }
  ShowInExplorer(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void TdlgExportPreviewAggregate::btnIfcExportClick() {
  if (FModelValid && FSession) SaveAsIfc(*FSession, this);
}

QString TdlgExportPreviewAggregate::SaveAsIfc(TDesignSession &session, QWidget *parent) {
  // Stale results never go out as the selection's data; the person calculates first.
  const QString stale = session.StaleResultsReason();
  if (!stale.isEmpty()) {
    ShowError(stale);
    return QString();
  }
  const QString proposed = MakeValidFileName(session.ProjectName() + " - " + session.UnitName() + ".ifc");
  QString path;
  if (ChooseFileHook) {
    path = ChooseFileHook(proposed);
  } else {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(parent, Tr("Spara som IFC"), folder, Tr("IFC-filer") + " (*.ifc);;" + Tr("Alla filer") + " (*)");
    dialog.setObjectName("dlgSaveIfc");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("ifc");
    dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return QString();
  try {
    session.ExportIfc(path);
  } catch (const EError &e) {
    ShowError(e.Message());
    return QString();
  }
  ShowInExplorer(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  return path;
}

void TdlgExportPreviewAggregate::glpAggregateMouseDown(QMouseEvent *event) {
  FhaveMouse = true;
  handleAsClick = true;
  lockmouse = lastmouse = event->globalPosition().toPoint();
  glpAggregate->setCursor(Qt::BlankCursor);
  glpAggregate->setFocus();
}

void TdlgExportPreviewAggregate::glpAggregateMouseMove(QMouseEvent *event) {
  if (!FhaveMouse || !FScene) return;
  const QPoint now = event->globalPosition().toPoint();
  const QPoint d = now - lastmouse;
  const Qt::MouseButtons b = event->buttons();
  if (!FScene->View.Drag(b & Qt::LeftButton, b & Qt::RightButton, d.x(), d.y())) return;
  handleAsClick = false;
  // The cursor goes back where the drag began, so the model can be turned round and round;
  // where the pointer cannot be moved (some window systems) the next step starts from here.
  QCursor::setPos(lockmouse);
  lastmouse = QCursor::pos() == lockmouse ? lockmouse : now;
  glpAggregate->NewGLPrep();
}

void TdlgExportPreviewAggregate::glpAggregateMouseUp(QMouseEvent *) {
  if (!FhaveMouse) return;
  FhaveMouse = false;
  if (!handleAsClick) QCursor::setPos(lockmouse);
  glpAggregate->unsetCursor();
}

void TdlgExportPreviewAggregate::glpAggregateMouseWheel(QWheelEvent *event) {
  if (!FScene) return;
  FScene->View.Wheel(event->angleDelta().y());
  glpAggregate->NewGLPrep();
}

void TdlgExportPreviewAggregate::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    RefillTexts();
  }
  QDialog::changeEvent(event);
}
