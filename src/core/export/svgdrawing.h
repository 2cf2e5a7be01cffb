#pragma once
// The dimension drawing as an SVG file: the canvas in drawing units (millimetres of the
// unit) as the viewBox, the picture's size in millimetres at the drawing scale. The symbols
// are copied into the file, so it stands alone (the reports take it from the temporary
// folder). Checked with librsvg (rsvg-convert), QtSvg and Firefox.
#include "drawing/aggregatedrawing.h"
#include "drawing/drawingpicture.h"

#include <QIODevice>
#include <QString>

void WriteDrawingSvg(const TDrawingPicture &picture, double scale, QIODevice &out);
// Throws EError when the file cannot be written.
void SaveDrawingSvg(const TDrawingPicture &picture, double scale, const QString &path);
// Draws at the report scale and writes "AggDrawing.svg" into the temporary folder; returns
// its path, empty when the aggregate has nothing to draw.
QString WriteReportDrawing(TAggregateDrawing &drawing);
