#include "gui/accessories/accframes.h"
#include "ui_accqva.h"
#include "ui_accspj.h"
#include "editor/aggregateeditor.h"
#include "model/aggregate.h"
#include "sys/debuglog.h"
#include "sys/translate.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>

namespace {

const QString AccPrefix = QStringLiteral("ACC_ID_");
const char *const TagProperty = "tag";
const char *const GroupProperty = "accGroupId";
const char *const HelpContextProperty = "helpContext";
// The catalogue name a generated caption shows, kept for a language change.
const char *const NameProperty = "accName";

// The whole number that follows `prefix` in `text` (at most four digits), 0 when none.
int IdAfter(const QString &text, qsizetype at) {
  bool ok = false;
  const int id = text.mid(at, 4).toInt(&ok);
  return ok && id > 0 ? id : 0;
}

// Puts `replacement` where `old` stands in its parent's layout.
void ReplaceInLayout(QWidget *old, QWidget *replacement) {
  QWidget *parent = old->parentWidget();
  if (parent && parent->layout()) delete parent->layout()->replaceWidget(old, replacement);
}

bool IsInput(TAccControlKind kind) { return kind != ackLabel && kind != ackUnknown; }

int ControlValue(QWidget *control) {
  switch (AccControlKind(control)) {
  case ackCheckBox: return static_cast<QCheckBox *>(control)->isChecked() ? 1 : 0;
  case ackComboBox: return std::max(0, static_cast<QComboBox *>(control)->currentIndex());
  case ackSpinEdit: return static_cast<QSpinBox *>(control)->value();
  case ackRadioButton: return static_cast<QRadioButton *>(control)->isChecked() ? 1 : 0;
  default: return 0;
  }
}

} // namespace

TAccControlKind AccControlKind(const QWidget *control) {
  if (qobject_cast<const QCheckBox *>(control)) return ackCheckBox;
  if (qobject_cast<const QComboBox *>(control)) return ackComboBox;
  if (qobject_cast<const QSpinBox *>(control)) return ackSpinEdit;
  if (qobject_cast<const QRadioButton *>(control)) return ackRadioButton;
  if (qobject_cast<const QLabel *>(control)) return ackLabel;
  return ackUnknown;
}

void StyleHeader(QLabel *header) {
  header->setAutoFillBackground(true);
  QPalette p = header->palette();
  p.setColor(QPalette::Window, p.color(QPalette::Dark));
  p.setColor(QPalette::WindowText, Qt::white);
  header->setPalette(p);
  QFont f = header->font();
  f.setBold(true);
  header->setFont(f);
  header->setContentsMargins(6, 2, 6, 2);
}

QString WithMnemonic(const QString &caption, QString &used) {
  QString text = caption;
  text.replace('&', "&&");
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i].toLower();
    if (!c.isLetter() || used.contains(c)) continue;
    used += c;
    return text.left(i) + '&' + text.mid(i);
  }
  return text;
}

// --- the base frame ---------------------------------------------------------------------------

TfrAccDataBase::TfrAccDataBase(TAggregateEditor &editor, QWidget *parent) : QWidget(parent), FEditor(editor) {}

TfrAccDataBase::~TfrAccDataBase() = default;

TAggregate &TfrAccDataBase::Aggregate() const { return FEditor.Aggregate(); }

int TfrAccDataBase::Tag(const QObject *control) { return control ? control->property(TagProperty).toInt() : 0; }

QList<QWidget *> TfrAccDataBase::TaggedControls() const {
  QList<QWidget *> tagged;
  for (QWidget *w : findChildren<QWidget *>())
    if (Tag(w) > 0) tagged << w;
  return tagged;
}

void TfrAccDataBase::LoadRefAccGui() {
  TAggregate &a = Aggregate();
  // The list is taken first: placeholders are replaced on the way.
  const QList<QWidget *> controls = findChildren<QWidget *>();
  for (QWidget *w : controls) {
    auto *label = qobject_cast<QLabel *>(w);
    TAccessoryInfo info;
    if (label && label->text().startsWith(AccPrefix)) {
      // A placeholder: the catalogue decides what it becomes.
      const int id = IdAfter(label->text(), AccPrefix.size());
      if (!id || !a.FindAccessory(id, info)) {
        label->setProperty(TagProperty, 0);
        continue;
      }
      if (info.MaxCount == 1) {
        auto *check = new QCheckBox(label->parentWidget());
        check->setObjectName("cb" + AccPrefix + QString::number(id));
        check->setProperty(TagProperty, id);
        ReplaceInLayout(label, check);
        delete label;
      } else {
        label->setObjectName("lbl" + AccPrefix + QString::number(id));
        label->setProperty(TagProperty, id);
        auto *row = new QWidget(label->parentWidget());
        row->setObjectName("pnl" + AccPrefix + QString::number(id));
        ReplaceInLayout(label, row);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        label->setParent(row);
        label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 30);
        layout->addWidget(label);
        auto *spin = new QSpinBox(row);
        spin->setObjectName("se" + AccPrefix + QString::number(id));
        spin->setProperty(TagProperty, id);
        layout->addWidget(spin);
        layout->addStretch(1);
        label->setBuddy(spin);
        label->show();
      }
      continue;
    }
    const QString name = w->objectName();
    const qsizetype at = name.indexOf(AccPrefix);
    if (at >= 0) {
      const int id = IdAfter(name, at + AccPrefix.size());
      w->setProperty(TagProperty, id && a.FindAccessory(id, info) ? id : 0);
      continue;
    }
    const qsizetype group = name.indexOf("AccGroupId");
    if (label && group >= 0) label->setProperty(GroupProperty, IdAfter(name, group + 10));
  }
  for (QWidget *w : findChildren<QWidget *>()) {
    const int id = Tag(w);
    TAccessoryInfo info;
    if (id > 0 && a.FindAccessory(id, info)) {
      // The data definition's text tells apart what the catalogue names alike ("Rumsgivare (COR)").
      const QString field = QString("ACC_ID_%1").arg(id);
      const TDataField *def = a.AccData().HasItem(field) ? &a.AccData()[field] : nullptr;
      w->setProperty(NameProperty, def && !def->Text().isEmpty() ? def->Text() : info.Name);
      if (auto *spin = qobject_cast<QSpinBox *>(w)) spin->setRange(0, std::max(1, info.MaxCount));
    }
  }
  Caption(this);
}

// The generated captions in the interface language; each input's caption or label gets a
// mnemonic of its own.
void TfrAccDataBase::Caption(QWidget *root) {
  QString used;
  for (QWidget *w : root->findChildren<QWidget *>()) {
    auto *label = qobject_cast<QLabel *>(w);
    const int group = w->property(GroupProperty).toInt();
    if (label && group > 0) {
      const QString text = AccGroupText(group);
      if (!text.isEmpty()) label->setText(text);
      continue;
    }
    QString name = w->property(NameProperty).toString();
    if (Tag(w) <= 0 || name.isEmpty()) continue;
    name = Tr(name);
    switch (AccControlKind(w)) {
    // The box stands before its text, which therefore needs no colon.
    case ackCheckBox: static_cast<QCheckBox *>(w)->setText(WithMnemonic(name, used)); break;
    case ackRadioButton: static_cast<QRadioButton *>(w)->setText(WithMnemonic(name, used)); break;
    case ackLabel: label->setText(label->buddy() ? WithMnemonic(name + ":", used) : name + ":"); break;
    default: break;
    }
  }
  // New texts of a hidden frame: its layouts measure again when it is shown.
  for (QLayout *layout : root->findChildren<QLayout *>()) layout->invalidate();
}

void TfrAccDataBase::SetControlValue(QWidget *control, int value) {
  const QSignalBlocker block(control);
  switch (AccControlKind(control)) {
  case ackCheckBox: static_cast<QCheckBox *>(control)->setChecked(value != 0); break;
  case ackComboBox: static_cast<QComboBox *>(control)->setCurrentIndex(value); break;
  case ackSpinEdit: static_cast<QSpinBox *>(control)->setValue(value); break;
  case ackRadioButton: static_cast<QRadioButton *>(control)->setChecked(value != 0); break;
  case ackLabel: break;
  case ackUnknown:
    Debug().Log(Format("Unknown control %s", {QString::fromLatin1(control->metaObject()->className())}));
    break;
  }
}

void TfrAccDataBase::AccessoriesToGui() {
  TAggregate &a = Aggregate();
  for (QWidget *w : TaggedControls()) SetControlValue(w, a.GetAccCnt(Tag(w)));
  DoOnAccessoryChange(true, true, true);
}

void TfrAccDataBase::GuiToAccessories() {
  TAggregate &a = Aggregate();
  for (QWidget *w : TaggedControls()) {
    if (!IsInput(AccControlKind(w))) continue;
    const int id = Tag(w);
    const int value = ControlValue(w);
    if (value == a.GetAccCnt(id)) continue;
    FEditor.SetAccessory(id, value, Tr(w->property(NameProperty).toString()));
  }
}

void TfrAccDataBase::DoOnAccessoryChange(bool setVisibility, bool setEnabled, bool readBackFirst) {
  if (readBackFirst) GuiToAccessories();
  TAggregate &a = Aggregate();
  for (QWidget *w : TaggedControls()) {
    const int id = Tag(w);
    if (setVisibility) w->setVisible(a.IsAccVisible(id));
    if (setEnabled) w->setEnabled(a.IsAccEnabled(id));
    if (IsInput(AccControlKind(w)) && a.IsAccForcedOff(id)) SetControlValue(w, 0);
  }
  // The control group's panel exists only for a unit with control equipment.
  if (setVisibility)
    for (QWidget *w : findChildren<QWidget *>())
      if (w->property(HelpContextProperty).toInt() == 2) w->setVisible(a.HasStyr());
}

void TfrAccDataBase::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    RetranslateForm();
    Caption(this);
  }
  QWidget::changeEvent(event);
}

// --- the compact series' accessories -------------------------------------------------------------

TfrAccQva::TfrAccQva(TAggregateEditor &editor, QWidget *parent)
    : TfrAccDataBase(editor, parent), ui(std::make_unique<Ui::TfrAccQva>()) {
  ui->setupUi(this);
  StyleHeader(ui->lblAccGroupId1);
  StyleHeader(ui->lblAccGroupId2);
}

TfrAccQva::~TfrAccQva() = default;

void TfrAccQva::RetranslateForm() { ui->retranslateUi(this); }

// --- the dampers -----------------------------------------------------------------------------

TfrAccSpj::TfrAccSpj(TAggregateEditor &editor, QWidget *parent)
    : TfrAccDataBase(editor, parent), ui(std::make_unique<Ui::TfrAccSpj>()) {
  ui->setupUi(this);
  StyleHeader(ui->lblAccGroupId3);
  for (QComboBox *combo : {ui->cbACC_ID_41, ui->cbACC_ID_42, ui->cbACC_ID_43, ui->cbACC_ID_44})
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { TakeOfferedEntry(combo); });
}

TfrAccSpj::~TfrAccSpj() = default;

void TfrAccSpj::RetranslateForm() {
  ui->retranslateUi(this);
  ApplyOffers();
}

QComboBox *TfrAccSpj::Combo(int accId) const { return findChild<QComboBox *>("cbACC_ID_" + QString::number(accId)); }

bool TfrAccSpj::Offers(int index) const {
  return EnabledItems.empty() || (index >= 0 && index < int(EnabledItems.size()) && EnabledItems[index]);
}

void TfrAccSpj::AccessoriesToGui() {
  // The compact series offers no tightness class 2.
  if (Aggregate().IsCompactSeries())
    EnabledItems = {true, false, true};
  else
    EnabledItems.clear();
  ApplyOffers();
  TfrAccDataBase::AccessoriesToGui();
}

// Entries that are not offered cannot be picked and show greyed.
void TfrAccSpj::ApplyOffers() {
  for (QComboBox *combo : {ui->cbACC_ID_41, ui->cbACC_ID_42, ui->cbACC_ID_43, ui->cbACC_ID_44}) {
    if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
      for (int i = 0; i < model->rowCount(); ++i) model->item(i)->setEnabled(Offers(i));
    TakeOfferedEntry(combo);
  }
}

// An entry that is not offered gives way to the last offered one.
void TfrAccSpj::TakeOfferedEntry(QComboBox *combo) {
  const int index = combo->currentIndex();
  if (index < 0 || Offers(index)) return;
  int last = -1;
  for (int i = 0; i < combo->count(); ++i)
    if (Offers(i)) last = i;
  if (last < 0) return;
  const QSignalBlocker block(combo);
  combo->setCurrentIndex(last);
}

void TfrAccSpj::SetControlValue(QWidget *control, int value) {
  TfrAccDataBase::SetControlValue(control, value);
  if (auto *combo = qobject_cast<QComboBox *>(control)) TakeOfferedEntry(combo);
}
