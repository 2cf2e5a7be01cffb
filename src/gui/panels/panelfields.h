#pragma once
// What the energy and LCC panels share: numbers shown and read in their bound edits.
#include <QString>

class QLineEdit;
class QWidget;

namespace PanelFields {
// The edit shows the number with its field's decimals; 0 shows as an empty field.
void ShowNumber(QLineEdit *edit, double value);
// The edit's number, 0 when it holds none.
double ReadNumber(const QLineEdit *edit);
// A flow edit shows and reads its flow in the configured flow unit (the number handed over
// is in that unit too).
void ShowFlow(QLineEdit *edit, double shown);
double ReadFlow(const QLineEdit *edit);
} // namespace PanelFields
