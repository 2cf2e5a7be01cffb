#pragma once
// The aggregate's 3D model on screen, with its DXF export.
class QWidget;
class TAggregate;

class TdlgExportPreviewAggregate {
public:
  // Shows the dialog modally over `parent`; true when it was closed with "Stäng".
  static bool Open(TAggregate &aggregate, QWidget *parent);
};
