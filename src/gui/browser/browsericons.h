#pragma once
// The small pictures of the browser's lists, drawn from Resources/Icons/<name>.svg beside
// the program; a missing file gives an empty icon.
#include <QIcon>
#include <QString>

QIcon BrowserIcon(const QString &name);
// The picture of a file at a pixel size (device pixels); empty when the file is missing.
QPixmap SvgPicture(const QString &file, const QSize &size);
