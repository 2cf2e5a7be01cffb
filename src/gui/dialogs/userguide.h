#pragma once
// The user guide (HTML, installed with the program) opened in the desktop's browser: F1 and
// the help entries of the windows.
class QWidget;
class QShortcut;

// Opens the guide in the interface language; says so when it is missing or nothing opens it.
void OpenUserGuide();
// F1 anywhere in the window opens the guide.
QShortcut *AddUserGuideShortcut(QWidget *window);
