/*
 * Chooses the drawing format from a path's last suffix, in any letter case, and renames wmf paths
 * to svg, the format that suffix is mapped to.
 */
#include "export/drawingformat.h"

#include <QFileInfo>

TDrawingFormat DrawingFormatOf(const QString &path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == "jpg" || ext == "jpeg") return TDrawingFormat::dfJpeg;
  if (ext == "bmp") return TDrawingFormat::dfBmp;
  if (ext == "png") return TDrawingFormat::dfPng;
  if (ext == "svg" || ext == "wmf") return TDrawingFormat::dfSvg;
  if (ext == "pdf") return TDrawingFormat::dfPdf;
  return TDrawingFormat::dfNone;
}

QString DrawingFilePath(const QString &path) {
  const QFileInfo info(path);
  if (info.suffix().toLower() != "wmf") return path;
  // Only the suffix is cut and the dot stays: "plan.WMF" becomes "plan.svg".
  return path.left(path.size() - info.suffix().size()) + "svg";
}

bool IsVectorDrawingFormat(TDrawingFormat format) {
  return format == TDrawingFormat::dfSvg || format == TDrawingFormat::dfPdf;
}
