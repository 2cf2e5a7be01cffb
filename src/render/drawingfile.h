#pragma once
// Saves the dimension drawing in the format its file name asks for: JPEG, BMP and PNG as
// pixels on white, SVG and PDF as lines and texts. The drawing keeps its scale: one
// millimetre of the picture is one millimetre in the file (the raster formats carry their
// resolution). ".wmf" writes the vector drawing as SVG beside it.
#include "drawing/drawingpicture.h"

#include <QString>

// The resolution of the raster formats, lowered for very large pictures.
constexpr double DrawingRasterDpi = 150;
// The longest side of a raster picture, in pixels.
constexpr int DrawingRasterMaxPixels = 12000;

// Writes the file and returns its path (for ".wmf" the ".svg" written instead). An extension
// the program cannot write raises EError before anything is written; so does a file that
// cannot be written, which is then left as it was.
QString SaveDrawingFile(const TDrawingPicture &picture, double scale, const QString &path);
