#pragma once
// Binds controls to named values by their object names: "lbName<FIELD>" gets the field's text,
// "lbUnit<FIELD>" its unit, "edValue<FIELD>" (a line edit) and "cbValue<FIELD>" (a combo box)
// show and take its value. Controls are found through all nested containers; a control whose
// field does not exist is left alone.
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;
class QLineEdit;
class TDataList;
class TDataField;

class TDataBinder {
public:
  using TChangeHandler = std::function<void(QWidget *sender)>;

  // Binds every control below `root`; the suffix is what the control names carry after the
  // field name. A person's edit in a bound edit or combo box calls `onChange` with the control.
  static void BindTechDataToGui(TDataList &data, QWidget *root, const QString &suffix, TChangeHandler onChange);
  // Every bound control shows its field: an edit the formatted value (empty for none and 0),
  // a combo box the item of the field's integer value.
  static void DataToGui(const TDataList &data, QWidget *root);
  // Every bound edit and combo box stores into its field: an edit its number (0 when the text
  // is not a number), a combo box its item index.
  static void GuiToData(QWidget *root, TDataList &data);
  // Raises EError, as leaving the field would name it, for the first number field below `root`
  // whose text its definition refuses: for taking what is being typed without leaving a field.
  static void CheckTypedNumbers(QWidget *root);
  // Stores the control into its field, then returns the field's value (invalid when unbound).
  static QVariant GetValue(QWidget *control);
  // Stores the value into the control's field and shows it in the control.
  static void SetValue(QWidget *control, const QVariant &value);
  // The field a control is bound to, or null.
  static TDataField *BoundField(const QWidget *control);
  // The name of the field a control is bound to, empty when it is not bound.
  static QString BoundFieldName(const QWidget *control);

  // The keystroke rules of a number edit, for `key` typed into `edit` (exposed for tests):
  // digits and backspace always; a minus as the first character when there is none yet (or
  // the whole text is selected); with decimals, the locale's decimal separator when there is
  // none yet (or the whole text is selected). Everything else is dropped.
  static bool AcceptsKey(const QLineEdit *edit, QChar key, bool decimals);
  // Gives an edit that is not bound the keystroke rules of a number edit.
  static void FilterNumberKeys(QLineEdit *edit, bool decimals);
};
