#pragma once
// The variants tab of the main window: the series' accessory frame on the tab, and the damper
// frame that the damper dialog borrows. The frames are made anew for every aggregate.
#include <QWidget>

class QLabel;
class TAggregateEditor;
class TfrAccQva;
class TfrAccSpj;

class TVariantsTab : public QWidget {
  Q_OBJECT
public:
  // Builds the frames and shows the accessories; a new aggregate gets every preset.
  TVariantsTab(TAggregateEditor &editor, bool newAggregate, QWidget *parent);
  ~TVariantsTab() override;

  // Entering the tab: the frames show the accessories; the tab counts as shown.
  bool Enter();
  // Leaving the tab, saving, calculating: the tab's inputs reach the aggregate. False (error
  // shown) when the editor refused one.
  bool ReadBack();
  // The frames show the accessories without the tab counting as shown.
  bool ShowAccessories();
  bool WasShown() const { return FShown; }
  // The damper dialog with the damper frame; the choices reach the aggregate, which
  // regenerates for every changed damper. False (error shown) when one was refused.
  bool ChooseDampers(QWidget *dialogParent);

  TfrAccQva *AccFrame() const { return frAccData; }
  TfrAccSpj *DamperFrame() const { return frAccSpjData; }

protected:
  void changeEvent(QEvent *event) override;

private:
  template <typename F> bool Guarded(F &&step);
  TAggregateEditor &FEditor;
  TfrAccQva *frAccData = nullptr; // the compact series only
  TfrAccSpj *frAccSpjData = nullptr;
  QLabel *lblNoVariants = nullptr;
  bool FShown = false;
};
