#pragma once
// What one turn of the mouse wheel does in the report preview: zoom with Ctrl+Alt, sideways
// with Ctrl, otherwise up and down, turning to the previous page at a page's top and to the
// next page at its bottom. Steps of 20 pixels, 100 with Shift.

struct TWheelState {
  bool Up = false; // the wheel turned away from the user
  bool Ctrl = false, Alt = false, Shift = false;
  int Page = 0, PageCount = 1; // from 0
  int Position = 0;            // vertical scroll position
  int Range = 0;               // the scroll range's maximum plus the visible height
  int Visible = 0;             // visible height
};

struct TWheelAction {
  enum TKind { ZoomIn, ZoomOut, ScrollLeft, ScrollRight, ScrollUp, ScrollDown, PreviousPageBottom, NextPageTop };
  TKind Kind;
  int Step = 20;
};

TWheelAction PreviewWheelAction(const TWheelState &s);
