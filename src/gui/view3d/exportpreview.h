#pragma once
// "3D-vy av aggregat": the aggregate's 3D model lit, partly transparent and with each
// component's symbol on its front, turned, panned and zoomed with the mouse, and its DXF
// export, and with a design session "Spara som IFC". Where no OpenGL context can be had the
// dialog says so and still exports.
#include "drawing/aggregatemodel.h"

#include <QDialog>
#include <QPoint>
#include <functional>
#include <memory>

class QWidget;
class TAggregate;
class TAggregateScene;
class TDesignSession;
class TsdGLPanel;
struct TViewState;
namespace Ui {
class TdlgExportPreviewAggregate;
}

class TdlgExportPreviewAggregate : public QDialog {
  Q_OBJECT
public:
  // Without a session the IFC export is not offered (it needs the unit's current results).
  TdlgExportPreviewAggregate(TAggregate &aggregate, QWidget *parent = nullptr, TDesignSession *session = nullptr);
  ~TdlgExportPreviewAggregate() override;

  // Shows the dialog modally over `parent`; true when it was closed with "Stäng".
  static bool Open(TAggregate &aggregate, QWidget *parent, TDesignSession *session = nullptr);
  // "Spara som IFC": the session's reason shown when the results are not current, else the
  // save dialog and the file; the file written, or empty.
  static QString SaveAsIfc(TDesignSession &session, QWidget *parent);

  // For tests: pretend that no OpenGL context can be created; answer the save dialog (an
  // empty answer cancels). Null functions restore the real ones.
  static void SetForceContextFailure(bool fail);
  static void SetChooseFileHook(std::function<QString(const QString &proposed)> hook);

  // The OpenGL area, or none when the view could not be shown.
  TsdGLPanel *GLPanel() const { return glpAggregate; }
  // Why there is no view (empty when there is one).
  QString NoViewReason() const { return FNoViewReason; }
  // The first OpenGL error seen while drawing (0: none).
  unsigned GLError() const { return FGLError; }
  // Where the camera stands (changes take effect on the next paint).
  TViewState &View();
  const TAggregateModel &Model() const { return FModel; }

protected:
  void changeEvent(QEvent *event) override;

private:
  void CreatePanel();
  void ShowNoView(const QString &reason);
  void RefillTexts();
  void btnDxfExportClick();
  void btnIfcExportClick();
  void glpAggregateMouseDown(QMouseEvent *event);
  void glpAggregateMouseMove(QMouseEvent *event);
  void glpAggregateMouseUp(QMouseEvent *event);
  void glpAggregateMouseWheel(QWheelEvent *event);
  void KeepGLError();

  std::unique_ptr<Ui::TdlgExportPreviewAggregate> ui;
  TAggregate &FAgg;
  TDesignSession *FSession;
  TAggregateModel FModel;
  bool FModelValid = false;
  std::unique_ptr<TAggregateScene> FScene;
  TsdGLPanel *glpAggregate = nullptr;
  QString FNoViewReason;
  unsigned FGLError = 0;
  bool FhaveMouse = false, handleAsClick = false;
  QPoint lockmouse, lastmouse;
};
