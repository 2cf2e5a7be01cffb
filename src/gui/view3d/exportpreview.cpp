#include "gui/view3d/exportpreview.h"
#include "gui/dialogs/messagedialog.h"
#include "sys/translate.h"

// Until the 3D view is built the buttons say so.
bool TdlgExportPreviewAggregate::Open(TAggregate &, QWidget *) {
  ShowInformation(Tr("3D-vy av aggregat"));
  return false;
}
