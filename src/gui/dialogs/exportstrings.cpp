#include "gui/dialogs/exportstrings.h"
#include "data/nativestrings.h"
#include "gui/dialogs/messagedialog.h"
#include "sys/errors.h"
#include "sys/translate.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void ExportNativeStringsWithDialog(QWidget *parent) {
  QString suggested = NativeStrings::DefaultFile();
  if (!QFileInfo(QFileInfo(suggested).absolutePath()).isDir()) suggested = QDir::homePath() + "/exported.po";
  const QString file = QFileDialog::getSaveFileName(parent, Tr("Exportera databastexter"), suggested,
                                                    Tr("Översättningskataloger (*.po)"));
  if (file.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    const int count = NativeStrings::ExportNativeStrings(file);
    QApplication::restoreOverrideCursor();
    ShowInformation(Format(Tr("%d texter exporterade till %s."),
                           {QString::number(count), QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())}));
  } catch (const EError &e) {
    QApplication::restoreOverrideCursor();
    ShowError(e.Message());
  }
}
