/*
 * Picks one wheel action, testing modifiers before direction and page edges.
 */
#include "previewwheel.h"

TWheelAction PreviewWheelAction(const TWheelState &s) {
  const int step = s.Shift ? 100 : 20;
  if (s.Ctrl && s.Alt) return {s.Up ? TWheelAction::ZoomIn : TWheelAction::ZoomOut, step};
  if (s.Ctrl) return {s.Up ? TWheelAction::ScrollLeft : TWheelAction::ScrollRight, step};
  if (s.Up) {
    if (s.Position <= 0 && s.Page > 0) return {TWheelAction::PreviousPageBottom, step};
    return {TWheelAction::ScrollUp, step};
  }
  // Page counts from 0: with PageCount 3, page 2 is the last and just scrolls.
  if (s.Page + 1 < s.PageCount && s.Visible + s.Position >= s.Range) return {TWheelAction::NextPageTop, step};
  return {TWheelAction::ScrollDown, step};
}
