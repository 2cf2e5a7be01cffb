#pragma once
// The dimension drawing painted with QPainter: on the screen, and as PNG for saving. Texts
// use Arial where it is installed, else the platform's sans-serif font.
#include "drawing/drawingpicture.h"

#include <QImage>
#include <QString>

class QPainter;

// Paints in drawing units: the caller's painter maps them onto the device.
void PaintDrawing(const TDrawingPicture &picture, QPainter &painter);
// The picture at a drawing scale on a screen of pixelsPerInch: a canvas of W mm becomes
// W * scale mm, so W * scale / 25.4 * pixelsPerInch pixels.
QImage RenderDrawing(const TDrawingPicture &picture, double scale, double pixelsPerInch = 96);
// Throws EError when the file cannot be written.
void SaveDrawingPng(const TDrawingPicture &picture, double scale, const QString &path, double pixelsPerInch = 96);
// The family the drawing's texts are painted with.
QString DrawingFontFamily();
