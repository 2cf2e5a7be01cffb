#include "gui/binder/databinder.h"
#include "data/datamgr.h"
#include "data/inputcheck.h"
#include "gui/dialogs/messagedialog.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

const char *const FieldProperty = "solvoField";
const char *const ListProperty = "solvoData";
const char *const BindingName = "solvoBinding";

// Typed characters of a bound number edit pass through AcceptsKey; keys without text (arrows,
// delete, shortcuts) are not typing and pass.
class TNumberKeyFilter : public QObject {
public:
  TNumberKeyFilter(QObject *parent, bool decimals) : QObject(parent), FDecimals(decimals) {}

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!edit || key->key() == Qt::Key_Backspace) return false;
    const QString text = key->text();
    if (text.size() != 1 || !text[0].isPrint()) return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    return !TDataBinder::AcceptsKey(edit, text[0], FDecimals);
  }

private:
  bool FDecimals;
};

// The prefixes and what the binder does with each kind.
enum TKind { kName, kUnit, kEdit, kCombo, kNone };
TKind KindOf(const QWidget *w, QString &field) {
  const QString name = w->objectName();
  struct Prefix {
    const char *Text;
    TKind Kind;
  };
  for (const Prefix &p :
       {Prefix{"lbName", kName}, Prefix{"lbUnit", kUnit}, Prefix{"edValue", kEdit}, Prefix{"cbValue", kCombo}}) {
    const QString prefix = QString::fromLatin1(p.Text);
    if (!name.startsWith(prefix) || name.size() == prefix.size()) continue;
    if (p.Kind == kName || p.Kind == kUnit) {
      if (!qobject_cast<const QLabel *>(w)) return kNone;
    } else if (p.Kind == kEdit ? !qobject_cast<const QLineEdit *>(w) : !qobject_cast<const QComboBox *>(w))
      return kNone;
    field = name.mid(prefix.size());
    return p.Kind;
  }
  return kNone;
}

TDataList *ListOf(const QWidget *control) {
  return reinterpret_cast<TDataList *>(control->property(ListProperty).value<quintptr>());
}

void ShowField(QWidget *control, const TDataField &f) {
  if (auto *edit = qobject_cast<QLineEdit *>(control)) {
    const bool none = f.IsEmpty() || f.Value().isNull() || f.AsFloat() == 0;
    edit->setText(none ? QString() : f.FormatInput());
  } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
    const int index = f.IsEmpty() || f.Value().isNull() ? -1 : f.AsInteger();
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  }
}

void StoreField(const QWidget *control, TDataField &f) {
  if (const auto *edit = qobject_cast<const QLineEdit *>(control)) {
    // An empty field is none; a text that is no number leaves the value as it was (the field
    // refused it with a message when it was left).
    const QString text = edit->text().trimmed();
    double v = 0;
    if (text.isEmpty())
      f.SetAsFloat(0);
    else if (TryStrToFloat(text, v))
      f.SetAsFloat(v);
  } else if (const auto *combo = qobject_cast<const QComboBox *>(control))
    f.SetAsInteger(combo->currentIndex());
}

// Leaving a number field: the core checks the text against the field's definition; a refused
// text is named in a message and the field shows the value it keeps.
void CheckLeftField(QLineEdit *edit) {
  static bool showing = false; // the message takes the focus, which leaves the field again
  TDataField *f = TDataBinder::BoundField(edit);
  const QString text = edit->text().trimmed();
  if (showing || !f || text.isEmpty()) return;
  try {
    ParseNumberInput(Tr(f->Text()), text, FieldRange(*f));
  } catch (const EError &e) {
    showing = true;
    ShowError(e.Message());
    showing = false;
    ShowField(edit, *f);
  }
}

template <class F> void ForEachBound(QWidget *root, F f) {
  for (QWidget *w : root->findChildren<QWidget *>()) {
    if (w->property(FieldProperty).toString().isEmpty()) continue;
    if (TDataField *field = TDataBinder::BoundField(w)) f(w, *field);
  }
}

} // namespace

void TDataBinder::BindTechDataToGui(TDataList &data, QWidget *root, const QString &suffix, TChangeHandler onChange) {
  for (QWidget *w : root->findChildren<QWidget *>()) {
    QString name;
    const TKind kind = KindOf(w, name);
    if (kind == kNone) continue;
    if (!suffix.isEmpty() && name.endsWith(suffix)) name.chop(suffix.size());
    // A former binding goes with its connections and filters.
    delete w->findChild<QObject *>(BindingName, Qt::FindDirectChildrenOnly);
    TDataField *f = data.CurrentRow() ? data.DataFields().FindFieldByName(name) : nullptr;
    if (!f) { // unknown field: the control keeps what the form gave it
      w->setProperty(FieldProperty, QString());
      w->setProperty(ListProperty, QVariant());
      continue;
    }
    w->setProperty(FieldProperty, f->Name());
    w->setProperty(ListProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&data)));
    auto *binding = new QObject(w);
    binding->setObjectName(BindingName);
    switch (kind) {
    case kName: static_cast<QLabel *>(w)->setText(Tr(f->Text()) + ": "); break;
    case kUnit: static_cast<QLabel *>(w)->setText(Tr(f->Units())); break;
    case kEdit: {
      auto *edit = static_cast<QLineEdit *>(w);
      edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      edit->installEventFilter(new TNumberKeyFilter(binding, f->Decimals() > 0));
      if (onChange) QObject::connect(edit, &QLineEdit::textEdited, binding, [onChange, edit] { onChange(edit); });
      QObject::connect(edit, &QLineEdit::editingFinished, binding, [edit] { CheckLeftField(edit); });
      break;
    }
    case kCombo: {
      auto *combo = static_cast<QComboBox *>(w);
      if (onChange) QObject::connect(combo, &QComboBox::activated, binding, [onChange, combo] { onChange(combo); });
      break;
    }
    case kNone: break;
    }
  }
}

void TDataBinder::DataToGui(const TDataList &data, QWidget *root) {
  ForEachBound(root, [&](QWidget *w, TDataField &f) {
    if (ListOf(w) == &data) ShowField(w, f);
  });
}

void TDataBinder::GuiToData(QWidget *root, TDataList &data) {
  ForEachBound(root, [&](QWidget *w, TDataField &f) {
    if (ListOf(w) == &data) StoreField(w, f);
  });
}

void TDataBinder::CheckTypedNumbers(QWidget *root) {
  ForEachBound(root, [](QWidget *w, TDataField &f) {
    const auto *edit = qobject_cast<const QLineEdit *>(w);
    const QString text = edit ? edit->text().trimmed() : QString();
    if (!text.isEmpty()) ParseNumberInput(Tr(f.Text()), text, FieldRange(f));
  });
}

TDataField *TDataBinder::BoundField(const QWidget *control) {
  const QString name = control ? control->property(FieldProperty).toString() : QString();
  TDataList *list = name.isEmpty() ? nullptr : ListOf(control);
  if (!list || !list->CurrentRow()) return nullptr;
  return list->DataFields().FindFieldByName(name);
}

QString TDataBinder::BoundFieldName(const QWidget *control) {
  return control ? control->property(FieldProperty).toString() : QString();
}

QVariant TDataBinder::GetValue(QWidget *control) {
  TDataField *f = BoundField(control);
  if (!f) return QVariant();
  StoreField(control, *f);
  return f->Value();
}

void TDataBinder::SetValue(QWidget *control, const QVariant &value) {
  TDataField *f = BoundField(control);
  if (!f) return;
  f->SetValue(value);
  ShowField(control, *f);
}

void TDataBinder::FilterNumberKeys(QLineEdit *edit, bool decimals) {
  edit->installEventFilter(new TNumberKeyFilter(edit, decimals));
}

bool TDataBinder::AcceptsKey(const QLineEdit *edit, QChar key, bool decimals) {
  if (key.isDigit() && key.unicode() < 128) return true;
  const QString text = edit->text();
  const bool allSelected = !text.isEmpty() && edit->selectedText() == text;
  const int position = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  if (key == '-') return allSelected || (position == 0 && !text.contains('-'));
  const QChar separator = FormatSettings().DecimalSeparator;
  if (decimals && key == separator) return allSelected || !text.contains(separator);
  return false;
}
