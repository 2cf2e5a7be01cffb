// The data binder, the technical-data frames and the technical-data tab, against real
// aggregates of a project made from the template.
#include "testenv.h"
#include "data/datamgr.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "gui/binder/databinder.h"
#include "gui/binder/techdataframes.h"
#include "gui/binder/techdatapage.h"
#include "gui/dialogs/progress.h"
#include "gui/startup/formtranslator.h"
#include "project/projects.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A compact unit of 0.5 m³/s with the given heater type (1 none, 2 water, 3 electric).
std::unique_ptr<TAggregateEditor> NewUnit(int heaterType) {
  // The counter gives every call its own project name, binder1, binder2 and so on, so a unit never
  // meets what an earlier test left in its project. NewProject has to run before NewAggregate,
  // because the unit is created in the project that is current at that moment.
  static int n = 0;
  const QString project = QString("binder%1").arg(++n);
  TestEnv::NewProject(project);
  const int id = Projects::NewAggregate("LB 01");
  auto editor = std::make_unique<TAggregateEditor>(id, 2, project, "LB 01");
  editor->LeaveFlowField(AsIn, 0.5);
  editor->LeaveFlowField(AsOut, 0.5);
  editor->ChangeHeater(heaterType);
  return editor;
}

// The result is not checked here and most callers dereference it at once, so use it on units made
// with heater type 2 or 3.
TAggregatePart *Heater(TAggregate &a) { return a.FindPart(ptHeater); }

// The locale's decimal separator for the length of a test.
struct TSeparator {
  QChar Old;
  // The old separator is read in the initializer list, before the body overwrites it, so the
  // destructor can put it back. The destructor also runs when a failed ASSERT leaves the test
  // early. Text shown or typed before this object exists uses the previous separator.
  explicit TSeparator(QChar c) : Old(FormatSettings().DecimalSeparator) { FormatSettings().DecimalSeparator = c; }
  ~TSeparator() { FormatSettings().DecimalSeparator = Old; }
};

// The field name is appended to the prefix, so "VTGDIM" finds edValueVTGDIM. The search covers
// nested children too. A name without a control gives null, which the callers here do not check.
QLineEdit *Edit(QWidget *frame, const char *field) {
  return frame->findChild<QLineEdit *>(QStringLiteral("edValue") + QLatin1String(field));
}
// Same lookup for the lists. The fan type list has a name of its own, cbFanType, and is not
// reachable this way.
QComboBox *Combo(QWidget *frame, const char *field) {
  return frame->findChild<QComboBox *>(QStringLiteral("cbValue") + QLatin1String(field));
}

// Types into an edit as a person does.
void Type(QLineEdit *edit, const QString &text) {
  edit->setFocus();
  edit->selectAll();
  // Sending the keys of an empty string sends no key at all and would leave the selected old text
  // standing, so clearing needs a real key press. Otherwise the first key replaces the selection
  // and the rest append.
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Backspace);
  else
    QTest::keyClicks(edit, text);
}

} // namespace

// Zero and null look the same in the edit, and both come back as 0, so after a round trip a null
// field can no longer be told from a zero one.
TEST(DataBinder, ZeroShowsEmptyAndReadsBackZeroCaptionsAndUnitsComeFromTheDefinitions) {
  TSeparator point('.');
  auto editor = NewUnit(2);
  TAggregate &a = editor->Aggregate();
  a.TechData()["VTGDIM"].SetAsFloat(0);
  a.TechData()["STGDIM"].SetAsFloat(26.5);
  a.TechData()["ETF_T"].SetValue(QVariant::fromValue(nullptr));
  TfrTechDataDim frame;
  frame.BindGui(a.TechData(), true, nullptr, &a);
  frame.TechDataToGui();
  EXPECT_EQ(Edit(&frame, "VTGDIM")->text(), "");
  EXPECT_EQ(Edit(&frame, "ETF_T")->text(), "");
  EXPECT_EQ(Edit(&frame, "STGDIM")->text(), "26.5");
  EXPECT_TRUE(Edit(&frame, "STGDIM")->alignment() & Qt::AlignRight);
  EXPECT_EQ(frame.findChild<QLabel *>("lbNameVTGDIM")->text(), "Dim. utetemperatur vinter: ");
  EXPECT_EQ(frame.findChild<QLabel *>("lbUnitVTGDIM")->text(), "°C");
  EXPECT_EQ(frame.findChild<QLabel *>("lbNameVTGDIM")->buddy(), Edit(&frame, "VTGDIM"));

  // The list now differs from the empty edit. Without this the field would still hold the 0 set at
  // the start, and the read-back could not be seen to write anything.
  a.TechData()["VTGDIM"].SetAsFloat(-20);
  frame.GuiToTechData();
  EXPECT_EQ(a.TechData()["VTGDIM"].Value().typeId(), QMetaType::Double);
  EXPECT_EQ(a.TechData()["VTGDIM"].AsFloat(), 0.0);
  EXPECT_EQ(a.TechData()["ETF_T"].AsFloat(), 0.0);
  EXPECT_EQ(a.TechData()["STGDIM"].AsFloat(), 26.5);

  // Not a number leaves the value as it was (never 0); GetValue reads the control first,
  // SetValue shows the value.
  const double kept = a.TechData()["STGF"].AsFloat();
  // setText goes past the key filter, so this is how text that is no number gets into the field.
  Edit(&frame, "STGF")->setText("abc");
  EXPECT_EQ(TDataBinder::GetValue(Edit(&frame, "STGF")).toDouble(), kept);
  // One call changes both sides: the edit shows 21.5 and the bound field holds it, without a
  // separate GuiToTechData.
  TDataBinder::SetValue(Edit(&frame, "VTGF"), 21.5);
  EXPECT_EQ(Edit(&frame, "VTGF")->text(), "21.5");
  EXPECT_EQ(a.TechData()["VTGF"].AsFloat(), 21.5);
}

TEST(DataBinder, KeystrokesOfANumberFieldFollowTheLocale) {
  auto editor = NewUnit(2);
  TAggregate &a = editor->Aggregate();
  TSeparator comma(',');
  TfrTechDataLV frame;
  // The keystrokes alone: without the input rules, which would switch some of these fields off.
  frame.BindGui(*Heater(a)->TechData(), false, Heater(a), &a);
  frame.TechDataToGui();
  QLineEdit *qv = Edit(&frame, "QV");   // 2 decimals
  QLineEdit *eff = Edit(&frame, "EFF"); // 1 decimal
  QLineEdit *whole = Edit(&frame, "FHALT");
  struct Case {
    QLineEdit *Edit;
    const char *Typed;
    const char *Shown;
  };
  // A disabled widget ignores key presses, so the three fields are switched on explicitly before
  // anything is typed.
  SetControlsEnabled(true, {qv, eff, whole});
  const Case cases[] = {
      {qv, "-12,5", "-12,5"}, // minus first, digits, one separator
      {qv, "1,2,3", "1,23"},  // a second separator is dropped
      {qv, "12-3", "123"},    // a minus after the first character is dropped
      {qv, "--4", "-4"},      // one minus only
      {qv, "1a.b5", "15"},    // letters and the other separator are dropped
      {whole, "-3,5", "-35"}, // a whole-number field takes no separator
      {eff, "7,25", "7,25"},
  };
  for (const Case &c : cases) {
    // Each case starts from an empty field because the position decides about a minus: in "-12,5"
    // it comes at position 0 and is kept, in "12-3" it comes at position 2 and is dropped.
    Type(c.Edit, "");
    QTest::keyClicks(c.Edit, QString::fromUtf8(c.Typed));
    EXPECT_EQ(c.Edit->text(), QString::fromUtf8(c.Shown)) << c.Typed;
  }
  // With the whole text selected a minus or separator replaces it.
  qv->setText("-1,5");
  // The old text already has a minus and a separator. The filter must judge what is left once the
  // selection is gone, otherwise the new character would count as a second one and be refused.
  qv->selectAll();
  QTest::keyClicks(qv, "-");
  EXPECT_EQ(qv->text(), "-");
  qv->setText("-1,5");
  qv->selectAll();
  QTest::keyClicks(qv, ",");
  EXPECT_EQ(qv->text(), ",");
  // The comma text reads back with the locale.
  qv->setText("-12,5");
  EXPECT_DOUBLE_EQ(TDataBinder::GetValue(qv).toDouble(), -12.5);
}

// One bound edit sits beside the unknown controls. Its -18 shows that binding and display did run,
// so the untouched texts are not merely the result of nothing having happened.
TEST(DataBinder, AControlOfAnUnknownFieldIsLeftAlone) {
  auto editor = NewUnit(2);
  TAggregate &a = editor->Aggregate();
  QWidget form;
  auto *caption = new QLabel("Formens text:", &form);
  caption->setObjectName("lbNameNOSUCH");
  auto *unit = new QLabel("xx", &form);
  unit->setObjectName("lbUnitNOSUCH");
  auto *edit = new QLineEdit("abc", &form);
  edit->setObjectName("edValueNOSUCH");
  auto *known = new QLineEdit(&form);
  known->setObjectName("edValueVTGDIM");
  a.TechData()["VTGDIM"].SetAsFloat(-18);
  bool changed = false;
  TDataBinder::BindTechDataToGui(a.TechData(), &form, QString(), [&](QWidget *) { changed = true; });
  TDataBinder::DataToGui(a.TechData(), &form);
  TDataBinder::GuiToData(&form, a.TechData());
  EXPECT_EQ(caption->text(), "Formens text:");
  EXPECT_EQ(unit->text(), "xx");
  EXPECT_EQ(edit->text(), "abc");
  // A control without a field is recognised by a null BoundField, and its GetValue is an invalid
  // QVariant rather than 0 or the text.
  EXPECT_EQ(TDataBinder::BoundField(edit), nullptr);
  EXPECT_FALSE(TDataBinder::GetValue(edit).isValid());
  EXPECT_EQ(known->text(), "-18");
  EXPECT_FALSE(changed); // showing data is no change
  QTest::keyClicks(edit, "x");
  EXPECT_FALSE(changed);
  // The counterpart of the silent edit above: the same callback does fire for a key typed into a
  // bound field.
  QTest::keyClicks(known, "5");
  EXPECT_TRUE(changed);
}

// The liquid fields start at 40, so an empty edit must come from the heater type and not from a
// zero in the data. TGU belongs to the air side and keeps its 18 through both passes.
TEST(HeaterFrame, AnElectricHeaterEmptiesAndDisablesTheLiquidSideOnEveryFullPass) {
  auto editor = NewUnit(3);
  TAggregate &a = editor->Aggregate();
  TAggregatePart *heater = Heater(a);
  ASSERT_NE(heater, nullptr);
  TDataList &data = *heater->TechData();
  for (const char *f : {"TVI", "TVU", "QV", "FHALT", "EFF"}) data[f].SetAsFloat(40);
  data["FSKYDD"].SetAsInteger(1);
  data["TGU"].SetAsFloat(18);
  TfrTechDataLV frame;
  frame.BindGui(data, true, heater, &a);
  for (int pass = 0; pass < 2; ++pass) {
    frame.TechDataToGui();
    for (const char *f : {"TVI", "TVU", "QV", "FHALT", "EFF"}) {
      EXPECT_EQ(Edit(&frame, f)->text(), "") << f;
      EXPECT_FALSE(Edit(&frame, f)->isEnabled()) << f;
    }
    EXPECT_EQ(Combo(&frame, "FSKYDD")->currentIndex(), -1);
    EXPECT_FALSE(Combo(&frame, "FSKYDD")->isEnabled());
    EXPECT_EQ(Edit(&frame, "TGU")->text(), "18");
    EXPECT_TRUE(Edit(&frame, "TGU")->isEnabled());
    frame.GuiToTechData();
    EXPECT_EQ(data["EFF"].AsFloat(), 0.0);
    // The empty selection, index -1, is stored as -1, so the earlier 1 does not survive the
    // read-back.
    EXPECT_EQ(data["FSKYDD"].AsInteger(), -1);
    // The read-back has just zeroed these fields. With 40 in them again, the second pass has
    // something to empty.
    for (const char *f : {"TVI", "QV"}) data[f].SetAsFloat(40); // back for the second pass
  }
}

TEST(HeaterFrame, ExclusionsAndFrostProtectionFollowTheInputs) {
  auto editor = NewUnit(2);
  TAggregate &a = editor->Aggregate();
  TAggregatePart *heater = Heater(a);
  TDataList &data = *heater->TechData();
  // Zeros in both pairs, TGU with EFF and TVU with QV, mean that neither side counts as given when
  // the frame opens. The null FSKYDD leaves the frost list without a stored choice.
  data["TGU"].SetAsFloat(0);
  data["EFF"].SetAsFloat(0);
  data["TVU"].SetAsFloat(0);
  data["QV"].SetAsFloat(0);
  data["FSKYDD"].SetValue(QVariant::fromValue(nullptr));
  TfrTechDataLV frame;
  frame.BindGui(data, true, heater, &a);
  QSignalSpy changes(&frame, &TfrTechDataBase::Changed);
  frame.TechDataToGui();
  EXPECT_EQ(changes.count(), 0); // showing is no change
  QComboBox *frost = Combo(&frame, "FSKYDD");
  EXPECT_EQ(frost->count(), 3);
  EXPECT_EQ(frost->itemText(0), Tr("Vatten"));
  EXPECT_EQ(frost->currentIndex(), 0); // an unselected list gets its first entry
  EXPECT_FALSE(Edit(&frame, "FHALT")->isEnabled());

  struct Case {
    const char *Field, *Typed, *Other;
    bool OtherEnabled;
  };
  // The order matters: a case that gives a value is followed by one that takes it away, so the
  // next pair starts with both fields open. TGU "20" closes EFF, then TGU "" opens it again. For
  // EFF a typed "0" counts as not given, just like an empty text.
  const Case cases[] = {{"TGU", "20", "EFF", false}, {"TGU", "", "EFF", true},   {"EFF", "12", "TGU", false},
                        {"EFF", "0", "TGU", true},   {"TVU", "40", "QV", false}, {"TVU", "", "QV", true},
                        {"QV", "0,5", "TVU", false}, {"QV", "", "TVU", true}};
  TSeparator comma(',');
  // Of two inputs that say the same thing, the one given switches the other off (while both are
  // open, only one of them can be given).
  for (const Case &c : cases) {
    // setText also works on a disabled field, so the other input is empty whatever state the
    // previous case left it in.
    Edit(&frame, c.Other)->setText("");
    Type(Edit(&frame, c.Field), c.Typed);
    EXPECT_EQ(Edit(&frame, c.Other)->isEnabled(), c.OtherEnabled) << c.Field << "=" << c.Typed;
    if (!c.OtherEnabled) {
      EXPECT_EQ(Edit(&frame, c.Other)->text(), "") << c.Field;
    }
  }
  EXPECT_GT(changes.count(), 0);
  // The signal carries the widget that was changed as its first argument.
  EXPECT_NE(changes.last().at(0).value<QWidget *>(), nullptr);

  // Frost protection other than the first entry takes a concentration.
  frost->setCurrentIndex(2);
  // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the test sends
  // it by hand after moving the index. The same pair of calls stands for a user's pick in the rest
  // of these tests.
  emit frost->activated(2);
  EXPECT_TRUE(Edit(&frame, "FHALT")->isEnabled());
  Type(Edit(&frame, "FHALT"), "30");
  frost->setCurrentIndex(0);
  emit frost->activated(0);
  EXPECT_FALSE(Edit(&frame, "FHALT")->isEnabled());
  EXPECT_EQ(Edit(&frame, "FHALT")->text(), "");

  // The manual inlet temperature only with the manual choice.
  QComboBox *inlet = Combo(&frame, "TGITYP");
  for (int i : {0, 1, 2}) {
    inlet->setCurrentIndex(i);
    emit inlet->activated(i);
    EXPECT_EQ(Edit(&frame, "TGIM")->isEnabled(), i == 2) << i;
  }
  SetControlsEnabled(false, {inlet});
  frame.TechDataToGui();
  EXPECT_FALSE(Edit(&frame, "TGIM")->isEnabled());

  // Without events nothing runs.
  frame.EventsEnabled = false;
  // EFF is opened by force first. With events on, a typed TGU would close it, as in the cases
  // above, so finding it still open shows that the handler did not run.
  Edit(&frame, "EFF")->setEnabled(true);
  Type(Edit(&frame, "TGU"), "21");
  EXPECT_TRUE(Edit(&frame, "EFF")->isEnabled());
}

TEST(CoolerFrame, DirectExpansionTakesAnEvaporatingTemperatureInsteadOfTheLiquid) {
  TestEnv::NewProject("Kyl"); // the defaults come from a project file, also when run alone
  TDataList data;
  TLoadOptions o;
  o.WhereFields = {"AGG_ID", "AIRSTREAM"};
  // The values pair with WhereFields by position: AGG_ID is -1 and AIRSTREAM is "T".
  o.WhereValues = {-1, "T"};
  o.IgnoreFields = {"KYL_DATA_ID"};
  o.LookForDefaults = true;
  DataManager().LoadData(data, dmData().GetProjQuery(), "KYL_DATA", o);
  // Leaves the test here if the load gave no row, before the fields below are written.
  ASSERT_NE(data.CurrentRow(), nullptr);
  data["K_TYP"].SetAsInteger(1);
  // Both TVI and TA get a value, so the empty TVI and the shown 5 depend on K_TYP 1 and not on
  // missing data.
  data["TVI"].SetAsFloat(7);
  data["TA"].SetAsFloat(5);
  TfrTechDataLK frame;
  // The frame is bound without a part or an aggregate and works from the data list alone.
  frame.BindGui(data, true, nullptr, nullptr);
  frame.TechDataToGui();
  for (const char *f : {"TVI", "TVU", "QV"}) {
    EXPECT_FALSE(Edit(&frame, f)->isEnabled()) << f;
    EXPECT_EQ(Edit(&frame, f)->text(), "") << f;
  }
  EXPECT_TRUE(Edit(&frame, "TA")->isEnabled());
  EXPECT_EQ(Edit(&frame, "TA")->text(), "5");

  QComboBox *type = Combo(&frame, "K_TYP");
  type->setCurrentIndex(0);
  emit type->activated(0);
  EXPECT_FALSE(Edit(&frame, "TA")->isEnabled());
  EXPECT_EQ(Edit(&frame, "TA")->text(), "");
  EXPECT_TRUE(Edit(&frame, "TVI")->isEnabled());
  Type(Edit(&frame, "TGU"), "14");
  EXPECT_FALSE(Edit(&frame, "EFF")->isEnabled());
  // TA still holds the 5 from above until this call writes the emptied edit back as 0.
  frame.GuiToTechData();
  EXPECT_EQ(data["K_TYP"].AsInteger(), 0);
  EXPECT_EQ(data["TA"].AsFloat(), 0.0);
  EXPECT_EQ(data["TGU"].AsFloat(), 14.0);
}

TEST(FanFrame, TheCompactSeriesOffersOneFanTypeAndTheListIsDisabled) {
  auto editor = NewUnit(1);
  TAggregate &a = editor->Aggregate();
  TAggregatePart *fan = a.FindPart(ptFan, AsIn);
  ASSERT_NE(fan, nullptr);
  (*fan->TechData())["FAN_TYPE_ID"].SetAsInteger(0);
  TfrTechDataFan frame;
  frame.BindGui(*fan->TechData(), true, fan, &a);
  frame.TechDataToGui();
  auto *combo = frame.findChild<QComboBox *>("cbFanType");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 1);
  // The type id is kept as item data, so it is compared with currentData and not with the index,
  // which is 0 for a single entry.
  EXPECT_EQ(combo->currentData().toInt(), 3); // no stored type: the default
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_EQ(frame.findChild<QLabel *>("lbNameFAN_TYPE_ID")->text(), "Fläkttyp: ");
  // Reading back also covers the disabled list: the stored 0 becomes the default 3 although nobody
  // chose it.
  frame.GuiToTechData();
  EXPECT_EQ((*fan->TechData())["FAN_TYPE_ID"].AsInteger(), 3);
}

TEST(TechDataPage, BuildsTheFramesOfTheUnitInAirFlowOrder) {
  auto editor = NewUnit(2);
  TAggregate &a = editor->Aggregate();
  TTechDataPage page;
  QSignalSpy changed(&page, &TTechDataPage::Changed);
  QSignalSpy calc(&page, &TTechDataPage::CalculateRequested);
  page.Build(a);
  page.Build(a); // again, as after a calculation: the frames are replaced, not added
  // The expected number of frames is counted from the unit's own heaters and fans, so it follows
  // the parts the unit really has.
  int supply = 0, extract = 0;
  for (TAirStream s : {AsIn, AsOut}) {
    const IPartList parts = a.GetParts(s);
    for (TAggregatePart *p : *parts)
      if (p->IsPartType(ptHeater) || p->IsPartType(ptFan)) ++(s == AsIn ? supply : extract);
  }
  ASSERT_EQ(int(page.SectionFrames().size()), supply + extract);
  EXPECT_GE(supply, 2); // heater and fan
  EXPECT_GE(extract, 1);
  EXPECT_NE(page.findChild<TfrTechDataLV *>(), nullptr);
  EXPECT_EQ(changed.count(), 0);

  // Positions mean nothing until the page is shown and its layouts have run, hence the fixed size
  // and the event pass before measuring.
  page.resize(900, 700);
  page.show();
  QApplication::processEvents();
  // The frames are listed supply first, then extract. With two supply frames, indexes 0 and 1 must
  // start left of the extract heading and the rest level with it or to its right. Mapping to the
  // page makes positions under different parents comparable.
  for (size_t i = 0; i < page.SectionFrames().size(); ++i) {
    const bool inSupply = int(i) < supply;
    const int x = page.SectionFrames()[i]->mapTo(&page, QPoint()).x();
    const int extractX = page.findChild<QLabel *>("lblExhaustAir")->mapTo(&page, QPoint()).x();
    EXPECT_EQ(x < extractX, inSupply) << i;
  }
  QLineEdit *tgu = Edit(page.findChild<TfrTechDataLV *>(), "TGU");
  Type(tgu, "22");
  EXPECT_EQ(changed.count(), 2); // one per keystroke
  page.GuiToTechData();
  EXPECT_EQ((*Heater(a)->TechData())["TGU"].AsFloat(), 22.0);
  auto *button = page.findChild<QPushButton *>("btnCalc");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "&Beräkna");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(calc.count(), 1);

  const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
  QDir().mkpath(dir);
  EXPECT_TRUE(page.grab().save(dir + "/techdatapage.png"));

  // Another language: the forms' texts, the field captions and the lists follow; the inputs stay.
  TFormTranslator::Install();
  Translation::SetLanguage("en");
  TFormTranslator::LanguageChanged();
  QApplication::processEvents();
  auto *heater = page.findChild<TfrTechDataLV *>();
  EXPECT_EQ(heater->findChild<QLabel *>("lbNameTGU")->text(), Tr("Lufttemperatur ut") + ": ");
  // Comparing with Tr alone would also pass if the text had stayed Swedish, so this line rules
  // that out.
  EXPECT_NE(heater->findChild<QLabel *>("lbNameTGU")->text(), "Lufttemperatur ut: ");
  EXPECT_EQ(Combo(heater, "FSKYDD")->itemText(0), Tr("Vatten"));
  EXPECT_EQ(Edit(heater, "TGU")->text(), "22");
  EXPECT_EQ(page.findChild<QLabel *>("lblSupplyAir")->text(), Tr("TILLUFT"));
  EXPECT_EQ(button->text(), "&Calculate");
  EXPECT_EQ(changed.count(), 2); // a language is no change of the data
  for (int i = 0; i < 3; ++i) {  // the layouts settle from the inside out
    // Handling a layout request can post a new one to the parent widget, so one round is not
    // enough for nested layouts. The widths below are read after three.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
  EXPECT_GE(Edit(page.DimFrame(), "VTGDIM")->width(), 70);
  for (const char *name : {"lbNameVTGDIM", "lbNameETF_T"}) {
    auto *label = page.findChild<QLabel *>(name);
    EXPECT_GE(label->width(), label->sizeHint().width()) << name; // nothing cut
  }
  EXPECT_TRUE(page.grab().save(dir + "/techdatapage_en.png"));
  // The language is shared by the whole process, and other tests compare with Swedish texts such
  // as "Fläkttyp: ", so it is set back before the test ends.
  Translation::SetLanguage("sv");
  TFormTranslator::LanguageChanged();
  QApplication::processEvents();
}
