#pragma once
// The drawing tab's own controls besides the picture and its scale: the mouse wheel (scale
// steps with Ctrl+Alt, otherwise scrolling), the context menu that saves the drawing, the
// 3D model button and, in debug mode, the section list written to the trace. The context menu
// also saves the unit as IFC.
#include <QObject>
#include <QString>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class QWidget;
class TAggregate;
class TAggregateDrawing;
class TDesignSession;

// What one wheel turn does on the drawing tab.
struct TDrawingWheelAction {
  enum TKind { None, ScaleStep, ScrollHorizontal, ScrollVertical } Kind = None;
  int Amount = 0; // trackbar steps or pixels; positive forward (wheel down)
};
// Ctrl+Alt: one trackbar step (down +1, up -1) when the trackbar is enabled, else nothing;
// otherwise scrolling, sideways with Ctrl, by 100 with Shift, else by 20.
TDrawingWheelAction DrawingWheelAction(bool down, Qt::KeyboardModifiers modifiers, bool scaleEnabled);

class TDrawingTab : public QObject {
  Q_OBJECT
public:
  struct TControls {
    QWidget *Page;
    QScrollArea *Area;
    QLabel *Image;
    QSlider *Scale; // its "tag" property holds the scale's denominator
    QCheckBox *AutoScale;
    QBoxLayout *ButtonRow; // the buttons are added at its end
  };
  TDrawingTab(const TControls &controls, std::function<TAggregate *()> aggregate,
              std::function<TDesignSession *()> session, QWidget *window);

  // Applies one wheel turn while the tab is shown; true when it was used.
  bool Wheel(bool down, Qt::KeyboardModifiers modifiers);
  // Draws the unit at the scale the tab shows; false when it has nothing to draw.
  bool Draw(TAggregateDrawing &drawing) const;
  // Saves the drawing as `path` in the format its extension names; the file written, or
  // empty (with the reason shown) when nothing was written.
  QString SaveDrawingAs(const QString &path);
  // "Spara ritning": the save dialog, then SaveDrawingAs.
  void SaveDrawingClicked();
  // "Spara som IFC" (export/aggregateifc.h), refused while the results are not current.
  void SaveIfcClicked();
  QMenu *ContextMenu() const { return FMenu; }
  // The texts made in code, in the current language.
  void Retranslate();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Show3DModel();
  void TraceClicked();

  TControls FControls;
  std::function<TAggregate *()> FAggregate;
  std::function<TDesignSession *()> FSession;
  QWidget *FWindow;
  QMenu *FMenu;
  QPushButton *F3DButton;
  QPushButton *FTraceButton;
};
