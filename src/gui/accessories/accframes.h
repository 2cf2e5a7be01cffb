#pragma once
// The accessory frames: controls built from placeholders and names of the form, bound to the
// aggregate's accessory values through the accessory catalogue. A control keeps the id of its
// accessory in its "tag" property (0: the series has no such accessory; it is never written).
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class TAggregate;
class TAggregateEditor;

namespace Ui {
class TfrAccQva;
class TfrAccSpj;
} // namespace Ui

// What a control of an accessory frame holds and how its value travels.
enum TAccControlKind {
  ackCheckBox,    // 1 when ticked, else 0; ticked when the value is not 0
  ackComboBox,    // the item index
  ackSpinEdit,    // its value
  ackRadioButton, // 1 when selected, else 0
  ackLabel,       // nothing
  ackUnknown      // not set; a debug line names its class
};
TAccControlKind AccControlKind(const QWidget *control);

class TfrAccDataBase : public QWidget {
  Q_OBJECT
public:
  TfrAccDataBase(TAggregateEditor &editor, QWidget *parent);
  ~TfrAccDataBase() override;

  // Builds the controls from the placeholders and names of the form and the catalogue of the
  // aggregate's series. May run again: what was built is bound anew.
  virtual void LoadRefAccGui();
  // Every tagged control shows its value; then the visibility and availability pass.
  virtual void AccessoriesToGui();
  // Every tagged input that shows another value than the aggregate holds is written through
  // the editor (a damper regenerates the unit). An EError of the editor passes on.
  virtual void GuiToAccessories();
  // Shows or hides (setVisibility) and enables or disables (setEnabled) every tagged control
  // by the aggregate's rules; a control that must be 0 shows 0. With readBackFirst the inputs
  // are written first.
  void DoOnAccessoryChange(bool setVisibility, bool setEnabled, bool readBackFirst);

  // Change handlers are attached to the generated controls only when true; the owner reads
  // the frame back explicitly.
  bool EventsEnabled = false;

  TAggregate &Aggregate() const;
  static int Tag(const QObject *control);

protected:
  void changeEvent(QEvent *event) override;
  // The frame's own texts after a language change (the generated captions follow by themselves).
  virtual void RetranslateForm() {}
  // Shows a value without firing the control's change handler.
  virtual void SetControlValue(QWidget *control, int value);
  // The tagged controls in the frame's order.
  QList<QWidget *> TaggedControls() const;
  TAggregateEditor &FEditor;

private:
  void Caption(QWidget *control);
};

// The compact series' general and control accessories.
class TfrAccQva : public TfrAccDataBase {
  Q_OBJECT
public:
  TfrAccQva(TAggregateEditor &editor, QWidget *parent);
  ~TfrAccQva() override;

protected:
  void RetranslateForm() override;

private:
  std::unique_ptr<Ui::TfrAccQva> ui;
};

// The four duct dampers.
class TfrAccSpj : public TfrAccDataBase {
  Q_OBJECT
public:
  TfrAccSpj(TAggregateEditor &editor, QWidget *parent);
  ~TfrAccSpj() override;

  void AccessoriesToGui() override;
  // Whether the combo boxes offer an entry (all of them when nothing is set).
  bool Offers(int index) const;
  QComboBox *Combo(int accId) const;

protected:
  void RetranslateForm() override;
  void SetControlValue(QWidget *control, int value) override;

private:
  void ApplyOffers();
  void TakeOfferedEntry(QComboBox *combo);
  std::unique_ptr<Ui::TfrAccSpj> ui;
  // The offered entries of the combo boxes as bits; empty: all.
  std::vector<bool> EnabledItems;
};

// Gives a panel header the look of a title bar: bold, light on the button-shadow colour.
void StyleHeader(QLabel *header);
// A caption with a mnemonic on its first letter that `used` does not hold yet; the letter
// joins `used`. Ampersands of the text are kept as text.
QString WithMnemonic(const QString &caption, QString &used);
