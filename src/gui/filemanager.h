#pragma once
// The freedesktop file manager's "show this item" call, over D-Bus.
#include <QString>

// Selects the file in a window of the user's file manager; false when none answers.
bool ShowItemInFileManager(const QString &absolutePath);
