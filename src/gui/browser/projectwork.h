#pragma once
// The work the browser does on all units of a project at once: the project's documents as
// one PDF and the calculation of every unit, each under a progress form "Aggregat 12 av 100"
// with "Avbryt", which stops between units (or between reports while the PDF is written)
// and leaves no file behind.
#include <QString>

class QWidget;

// Asks for the file and writes every unit's reports into it; returns the file written, empty
// when the person cancelled the file choice or the run. Errors are shown.
QString RunProjectDocuments(QWidget *parent, const QString &project);

// Calculates and saves every unit; the summary (and the units that failed) is shown at the end.
void RunProjectCalculation(QWidget *parent, const QString &project);
