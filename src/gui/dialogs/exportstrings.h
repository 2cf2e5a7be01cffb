#pragma once
// The debug menu's "Export native strings": the translators' catalogue of the database texts,
// written where the person chooses.
class QWidget;

// Asks for the file (the translators' Language folder when there is one), writes it and says
// where; errors are shown, and a cancelled dialog writes nothing.
void ExportNativeStringsWithDialog(QWidget *parent);
