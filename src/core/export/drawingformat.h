#pragma once
// The file formats the dimension drawing can be saved in, told by the file's extension
// (without regard to case). The old metafile extension ".wmf" stands for the vector drawing,
// which this program writes as SVG.
#include <QString>

enum class TDrawingFormat { dfNone, dfJpeg, dfBmp, dfPng, dfSvg, dfPdf };

// The format a file name asks for; dfNone for an extension the program cannot write.
TDrawingFormat DrawingFormatOf(const QString &path);
// The file actually written for `path`: the same, except ".wmf", which becomes ".svg".
QString DrawingFilePath(const QString &path);
// Whether the format keeps the drawing as lines and texts (SVG, PDF) rather than pixels.
bool IsVectorDrawingFormat(TDrawingFormat format);
