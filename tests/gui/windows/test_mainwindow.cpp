// The main aggregate window on the offscreen platform: the configuration tab's reactions, the
// size chart, calculation, saving and closing, driven through the controls' object names
// against the real program folder, compared with solvo-cli on the same unit.
#include "windowcheck.h"
#include "testenv.h"
#include "calc/ecodesign.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "editor/sizelist.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "gui/mainwindow/resultspanel.h"
#include "gui/mainwindow/sizechart.h"
#include "gui/startup/formtranslator.h"
#include "sys/language.h"
#include "model/aggregate.h"
#include "project/projects.h"
#include "session/designsession.h"
#include "sys/config.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Answers the modal dialogs that open while a test acts, one answer per dialog, in order; each
// answer sees the dialog and returns nothing. The texts of the dialogs are kept.
class TDialogAnswers : public QObject {
public:
  using TAnswer = std::function<void(QWidget *)>;
  TDialogAnswers() {
    connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
    FTimer.start(20);
  }
  void Add(TAnswer answer) { FAnswers.push_back(std::move(answer)); }
  // Presses the button with this caption (translated source text).
  void Press(const QString &caption) {
    Add([caption](QWidget *dialog) {
      for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
        if (b->text().remove('&') == caption) return b->click();
      ADD_FAILURE() << "no button " << caption.toStdString();
      dialog->close();
    });
  }
  // Chooses a row of the fan choice (from 0) and presses OK.
  void ChooseFan(int row) {
    Add([row](QWidget *dialog) {
      EXPECT_EQ(dialog->objectName(), "TfmSelectMotor");
      for (QTreeWidget *list : dialog->findChildren<QTreeWidget *>())
        if (list->isVisible() && list->topLevelItemCount() > row) list->setCurrentItem(list->topLevelItem(row));
      QPushButton *ok = dialog->findChild<QPushButton *>("btnOK");
      ASSERT_NE(ok, nullptr);
      ok->click();
    });
  }
  QStringList Texts;
  int Pending() const { return int(FAnswers.size()); }

private:
  void Poll() {
    QWidget *modal = QApplication::activeModalWidget();
    // The calculation's progress form is modal too; it is not a question.
    if (!modal || modal == FLast || FAnswers.empty() || modal->inherits("TfmProgress")) return;
    FLast = modal;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) Texts << box->text();
    TAnswer answer = FAnswers.front();
    FAnswers.erase(FAnswers.begin());
    answer(modal);
  }
  QTimer FTimer;
  QPointer<QWidget> FLast;
  std::vector<TAnswer> FAnswers;
};

template <typename T> T *Child(QWidget *w, const char *name) {
  T *c = w->findChild<T *>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Types into a field and leaves it with Return, as a person does.
void Enter(QWidget *w, const char *name, const QString &text) {
  QLineEdit *e = Child<QLineEdit>(w, name);
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Return);
}

// Chooses the entry with this id, as a person does with the list.
void Choose(QWidget *w, const char *name, int id) {
  QComboBox *c = Child<QComboBox>(w, name);
  const int i = c->findData(id);
  ASSERT_GE(i, 0) << name << " has no " << id;
  c->setCurrentIndex(i);
  emit c->activated(i);
}

struct TResultLike {
  int Code = -1;
  QString Err;
};

int ChosenId(QWidget *w, const char *name) { return Child<QComboBox>(w, name)->currentData().toInt(); }

QString ScreenshotFolder() {
  const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
  QDir().mkpath(dir);
  return dir;
}

// The values a calculation wrote, as solvo-cli lists them.
nlohmann::json Results(TDataList *list) {
  nlohmann::json values = nlohmann::json::object();
  if (!list || !list->CurrentRow()) return values;
  for (int i = 0; i < list->Count(); ++i) {
    const TDataField &f = list->Items(i);
    if (!f.FieldDef()->Writeable() || f.IsEmpty() || f.Value().isNull()) continue;
    const QVariant v = f.Value();
    if (v.typeId() == QMetaType::QString)
      values[f.Name().toStdString()] = v.toString().toStdString();
    else if (v.typeId() == QMetaType::Double)
      values[f.Name().toStdString()] = v.toDouble();
    else
      values[f.Name().toStdString()] = v.toLongLong();
  }
  return values;
}

class MainWindow : public ::testing::Test {
protected:
  void SetUp() override {
    TestEnv::NewProject("Hus");
    FBrowser.setObjectName("fmProject");
  }
  std::unique_ptr<TfMain> Open(int aggId, int series = 2, const QString &name = "LB 01") {
    auto w = std::make_unique<TfMain>(series, aggId, "Hus", name, &FBrowser);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  QWidget FBrowser;
};

TEST_F(MainWindow, OpensWithTheTabsAndMenusInOrder) {
  const int id = Projects::NewAggregate("LB 01");
  auto w = Open(id);
  EXPECT_EQ(w->windowTitle(), TConfig::GetApplicationName() + " - Hus - LB 01");
  QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
  QStringList shown;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->isTabVisible(i)) shown << tabs->tabText(i);
  // The LCC and energy tabs follow their switches, which are off.
  EXPECT_EQ(shown, (QStringList{"Konfiguration", "Måttskiss", "Tekniska Data", "Varianter && Tillbehör", "Frirader",
                                "Utskrift"}));
  EXPECT_EQ(tabs->currentWidget()->objectName(), "tsConfig");
  QStringList menus;
  for (QAction *a : w->menuBar()->actions())
    if (a->isVisible()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&Arkiv", "Redi&gera", "&Inställningar", "&Hjälp"})); // no tool is on
  EXPECT_NE(Child<QPushButton>(w.get(), "btnCalc"), nullptr);
  // A new compact unit: its type is fixed, the filter lists follow the series.
  EXPECT_FALSE(Child<QComboBox>(w.get(), "cbValueAGG_TYPE")->isEnabled());
  EXPECT_FALSE(Child<QComboBox>(w.get(), "cbValueFKLASS_ID_SA")->isEnabled());
  EXPECT_FALSE(Child<QComboBox>(w.get(), "cbValueCOOLER_TYPE_ID")->isVisible());
  EXPECT_FALSE(Child<QComboBox>(w.get(), "cbValueSTYR")->isVisible());
  // No size fits a new unit without flows.
  TSizeChart *chart = w->SizeChart();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(chart->BarColour(i), QColor(0, 0, 0)) << i;
  EXPECT_TRUE(chart->MarkerText(true).isEmpty());
}

// A screen reader finds a name for every input, button and tab on each tab of a calculated-to-be
// unit, and every button answers Alt.
TEST_F(MainWindow, EveryTabReadsAloud) {
  auto w = Open(Projects::NewAggregate("LB 01"));
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i)) continue;
    tabs->setCurrentIndex(i);
    QApplication::processEvents();
    SCOPED_TRACE(tabs->tabText(i).toStdString());
    EXPECT_EQ(WindowCheck::Problems(w.get()), QStringList());
  }
}

// Alt reaches every control of a tab and the menus: no letter twice on any tab or in any menu,
// in any language a person can choose; F1 opens the guide.
TEST_F(MainWindow, NoMnemonicTwiceOnAnyTabInAnyLanguage) {
  auto w = Open(Projects::NewAggregate("LB 01"));
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  TFormTranslator::Install();
  QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
  for (const QString language : {"sv", "en", "da"}) {
    SetLanguage(IndexOfLanguage(language));
    TFormTranslator::LanguageChanged();
    QApplication::processEvents();
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      SCOPED_TRACE((language + " " + tabs->tabText(i)).toStdString());
      EXPECT_EQ(WindowCheck::DuplicateMnemonics(w.get()).join("; ").toStdString(), "");
    }
    EXPECT_EQ(WindowCheck::DuplicateMenuMnemonics(w.get()).join("; ").toStdString(), "") << language.toStdString();
    // The drawing and the size chart are named for a screen reader too.
    EXPECT_EQ(Child<QWidget>(w.get(), "imgDrawing")->accessibleName(), language == "en" ? "Dimension drawing of the unit"
                                                                       : language == "da" ? "Målskitse af aggregatet"
                                                                                          : "Måttskiss av aggregatet");
    EXPECT_FALSE(Child<QWidget>(w.get(), "chSizeSelect")->accessibleName().isEmpty());
  }
  SetLanguage(IndexOfLanguage("sv"));
  TFormTranslator::LanguageChanged();
  QApplication::processEvents();
  QAction *guide = w->findChild<QAction *>("actUserGuide");
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->shortcut(), QKeySequence(Qt::Key_F1));
  TDialogAnswers answers;
  answers.Press(Tr("Spara inte"));
  w->close();
}

TEST_F(MainWindow, FlowsPickTheSizeAndTheChartFollows) {
  auto w = Open(Projects::NewAggregate("LB 01"));
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.45));
  TAggregate *a = w->Aggregate();
  ASSERT_NE(a, nullptr);
  // 0.5 and 0.45 fit sizes 350 to 1000; 550 is the first with ten per cent reserve.
  EXPECT_EQ(a->Size(), "550");
  EXPECT_TRUE(a->NeedsRecalc());
  TSizeChart *chart = w->SizeChart();
  EXPECT_EQ(chart->BarColour(3), QColor(0, 128, 0));
  EXPECT_EQ(chart->BarColour(2), QColor(128, 128, 128));
  EXPECT_EQ(chart->BarColour(0), QColor(0, 0, 0));
  EXPECT_EQ(chart->MarkerText(true), "T: " + FormatFlow(0.5));
  EXPECT_EQ(chart->MarkerText(false), "F: " + FormatFlow(0.45));
  // A click on a fitting bar selects it; a click on a black bar does nothing.
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->BarRect(2).center());
  EXPECT_EQ(a->Size(), "350");
  EXPECT_EQ(chart->BarColour(2), QColor(0, 128, 0));
  EXPECT_EQ(chart->BarColour(3), QColor(128, 128, 128));
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->BarRect(0).center());
  EXPECT_EQ(a->Size(), "350");
  // The bars and markers follow the window's size.
  const QRect before = chart->BarRect(2);
  w->resize(1280, 900);
  QApplication::processEvents();
  EXPECT_NE(chart->BarRect(2), before);
  EXPECT_TRUE(
      chart->MarkerLineRect(true).intersects(QRect(chart->BarRect(2).left(), 0, chart->BarRect(2).width(), 2000)));
}

TEST_F(MainWindow, AFlowOutsideTheSeriesTakesTheBoundWithAMessage) {
  auto w = Open(Projects::NewAggregate("LB 01"));
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  TAggregate *a = w->Aggregate();
  const QString size = a->Size();
  ASSERT_FALSE(size.isEmpty());
  struct TCase {
    double Flow, Bound;
    const char *Text;
  } cases[] = {{0.01, 0.03, "Lägsta tillåtna flöde för ett aggregat är %s"},
               {3.0, 2.3, "Högsta tillåtna flöde för ett aggregat är %s"}};
  for (const TCase &c : cases) {
    TDialogAnswers answers;
    answers.Press(Tr("OK"));
    Enter(w.get(), "edValueFLOW_SA", FormatFlow(c.Flow));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.Pending() == 0; }, 5000));
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], Format(Tr(c.Text), {FormatFlow(c.Bound)}) + " " + Tr("m³/s"));
    EXPECT_EQ(Child<QLineEdit>(w.get(), "edValueFLOW_SA")->text(), FormatFlow(c.Bound));
    EXPECT_DOUBLE_EQ(a->FlowSa(), c.Bound);
    EXPECT_EQ(a->Size(), size); // nothing else happened
  }
}

// A stored unit of a series this program does not design (the modular series) is shown as it
// is, with the reason, and nothing of it can be changed, calculated or saved; the presentation
// still follows its type (a supply-only unit shows no extract inputs).
TEST_F(MainWindow, AUnitOfASeriesWithoutDesignOpensReadOnly) {
  const int id = Projects::InsertAggregate("LB 02", QString(), 3);
  TAggregateEditor(id, 3, "Hus", "LB 02").Save();
  TDialogAnswers answers;
  answers.Press(Tr("OK"));
  auto w = Open(id, 3, "LB 02");
  EXPECT_TRUE(QTest::qWaitFor([&] { return answers.Pending() == 0; }, 5000));
  ASSERT_EQ(answers.Texts.size(), 1);
  EXPECT_TRUE(answers.Texts[0].startsWith("Serien ")) << answers.Texts[0].toStdString();
  EXPECT_TRUE(answers.Texts[0].endsWith(Tr("kan inte dimensioneras i det här programmet."))) << answers.Texts[0].toStdString();
  EXPECT_FALSE(Child<QWidget>(w.get(), "tsConfig")->isEnabled());
  EXPECT_FALSE(Child<QWidget>(w.get(), "tsTechData")->isEnabled());
  EXPECT_FALSE(w->findChild<QAction *>("actSave")->isEnabled());
  EXPECT_FALSE(w->findChild<QAction *>("actCompareVariants")->isEnabled()) << "no variant to take";
  ASSERT_EQ(w->Aggregate()->AggType(), 1);
  for (const char *name : {"edValueFLOW_EA", "edValueEXT_PRESS_EA"})
    EXPECT_TRUE(Child<QLineEdit>(w.get(), name)->text().isEmpty()) << name;
  // Closing asks nothing: there is nothing to save.
  EXPECT_TRUE(w->close());
}

TEST_F(MainWindow, CancelOnClosingKeepsTheWindowAndTheProgram) {
  auto w = Open(Projects::NewAggregate("LB 01"));
  FBrowser.hide();
  {
    TDialogAnswers answers;
    answers.Press(Tr("Avbryt"));
    w->Exit();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.Pending() == 0; }, 5000));
    EXPECT_EQ(answers.Texts, QStringList{Format(Tr("Vill du spara ändringar gjorda i aggregatet %s?"), {"LB 01"})});
  }
  EXPECT_TRUE(w->isVisible());
  EXPECT_NE(w->Aggregate(), nullptr);
  EXPECT_FALSE(FBrowser.isVisible());
  // "Spara inte" closes it and shows the browser again.
  TDialogAnswers answers;
  answers.Press(Tr("Spara inte"));
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(FBrowser.isVisible());
}

// Saving asks only when something changed: a stored unit opened and closed at once closes
// without a question, also on a language change.
TEST_F(MainWindow, AnUnchangedUnitClosesWithoutAQuestion) {
  TDesignSession::Create("Hus", "LB 01");
  auto w = Open(0);
  QList<int> requested;
  QObject::connect(w.get(), &TfMain::LanguageChangeRequested, [&](int index) { requested << index; });
  TDialogAnswers answers;
  answers.Press(Tr("Avbryt")); // would keep the window if anything asked
  w->findChild<QAction *>(QString("actLanguage%1").arg(IndexOfLanguage("en")))->trigger();
  EXPECT_EQ(requested.size(), 1);
  EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(" | ").toStdString();
  EXPECT_TRUE(w->close());
}

// A number in the other decimal form is read as the person meant it, or refused with a message
// that leaves the unit as it was: never read as 0 and replaced by the series' lowest flow.
TEST_F(MainWindow, NumbersAreReadInTheLanguagesFormOrRefused) {
  auto w = Open(Projects::NewAggregate("LB 01"));
  TAggregate *a = w->Aggregate();
  Enter(w.get(), "edValueFLOW_SA", "0.5"); // Swedish: the point cannot be a thousands separator
  EXPECT_DOUBLE_EQ(a->FlowSa(), 0.5);
  Enter(w.get(), "edValueEXT_PRESS_SA", "250");
  EXPECT_EQ(a->ExPressSa(), 250);
  TDialogAnswers answers;
  answers.Press(Tr("OK"));
  Enter(w.get(), "edValueFLOW_SA", ","); // what the field lets through, yet no number
  EXPECT_TRUE(QTest::qWaitFor([&] { return answers.Pending() == 0; }, 5000));
  ASSERT_EQ(answers.Texts.size(), 1);
  EXPECT_TRUE(answers.Texts[0].contains(Tr("Flöde tilluft"))) << answers.Texts[0].toStdString();
  EXPECT_DOUBLE_EQ(a->FlowSa(), 0.5);
  EXPECT_EQ(Child<QLineEdit>(w.get(), "edValueFLOW_SA")->text(), FormatFlow(0.5));
}

// A language item asks first; "Avbryt" keeps everything, "Spara inte" lets the aggregate go
// and asks the browser for the language.
TEST_F(MainWindow, ALanguageChangeAsksAndThenHandsOverToTheBrowser) {
  auto w = Open(Projects::NewAggregate("LB 01"));
  QList<int> requested;
  QObject::connect(w.get(), &TfMain::LanguageChangeRequested, [&](int index) { requested << index; });
  const int english = IndexOfLanguage("en");
  QAction *item = w->findChild<QAction *>(QString("actLanguage%1").arg(english));
  ASSERT_NE(item, nullptr);
  {
    TDialogAnswers answers;
    answers.Press(Tr("Avbryt"));
    item->trigger();
    EXPECT_EQ(answers.Texts, QStringList{Tr("Aggregatet måste laddas om för att språket ska kunna ändras.") + "\n" +
                                         Tr("Vill du spara ändringar?")});
  }
  EXPECT_TRUE(requested.isEmpty());
  EXPECT_NE(w->Aggregate(), nullptr);
  EXPECT_FALSE(item->isChecked());
  {
    TDialogAnswers answers;
    answers.Press(Tr("Spara inte"));
    item->trigger();
  }
  EXPECT_EQ(requested, QList<int>{english});
  EXPECT_EQ(w->Aggregate(), nullptr);
  // Closing now asks nothing.
  EXPECT_TRUE(w->close());
}

// Pictures of every tab of a calculated unit, for looking at: the program's size and 1280×720.
TEST_F(MainWindow, ScreenshotsOfEachTab) {
  const int id = Projects::NewAggregate("LB 01");
  auto w = Open(id);
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.55));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
  tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsTechData"));
  {
    TDialogAnswers answers;
    answers.ChooseFan(0);
    answers.ChooseFan(0);
    answers.Press(Tr("OK"));
    ASSERT_TRUE(w->RunCalculation(true));
  }
  TFormTranslator::Install();
  const QString scale = w->devicePixelRatioF() > 1 ? "_x2" : "";
  for (const QString language : {"sv", "en"}) {
    SetLanguage(IndexOfLanguage(language));
    TFormTranslator::LanguageChanged();
    QApplication::processEvents();
    EXPECT_EQ(tabs->tabText(0), language == "sv" ? "Konfiguration" : "Configuration");
    for (const QSize size : {QSize(1000, 640), QSize(1280, 720)}) {
      w->resize(size);
      for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) continue;
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        const QString file = QString("%1/main_%2_%3_%4x%5%6.png")
                                 .arg(ScreenshotFolder(), language, tabs->widget(i)->objectName())
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(scale);
        EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
        if (tabs->widget(i)->objectName() != "tsConfig") continue;
        // Beside the results panel nothing is cut: every tab, caption, figure and list entry fits.
        SCOPED_TRACE(file.toStdString());
        EXPECT_LE(tabs->tabBar()->tabRect(tabs->count() - 1).right(), tabs->tabBar()->width());
        QList<QWidget *> parts = tabs->widget(i)->findChildren<QWidget *>();
        parts += w->ResultsPanel()->findChildren<QWidget *>();
        for (QWidget *part : parts) {
          if (!part->isVisible()) continue;
          auto *label = qobject_cast<QLabel *>(part);
          auto *combo = qobject_cast<QComboBox *>(part);
          if ((label && !label->wordWrap()) || combo)
            EXPECT_GE(part->width(), part->sizeHint().width()) << part->objectName().toStdString();
        }
      }
      tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsConfig"));
    }
  }
  SetLanguage(IndexOfLanguage("sv"));
  TFormTranslator::LanguageChanged();
  QApplication::processEvents();
  EXPECT_EQ(tabs->tabText(0), "Konfiguration");
  TDialogAnswers answers;
  answers.Press(Tr("Spara inte"));
  w->close();
}

// The road of one unit: open, flows, size, heater, calculate, verdict, save, close, reopen;
// the results are those solvo-cli calculates for the same unit.
TEST_F(MainWindow, TheWholeRoadOfOneAggregate) {
  const int id = Projects::NewAggregate("LB 01");
  auto w = Open(id);
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.55));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  Enter(w.get(), "edValueEXT_PRESS_SA", "180");
  Enter(w.get(), "edValueEXT_PRESS_EA", "160");
  TAggregate *a = w->Aggregate();
  EXPECT_EQ(a->Size(), "550");
  const int heater = a->HeaterType() == 2 ? 3 : 2;
  Choose(w.get(), "cbValueHEATER_TYPE_ID", heater);
  EXPECT_EQ(a->HeaterType(), heater);
  ASSERT_NE(a->FindPart(ptHeater), nullptr);
  QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
  tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsTechData"));
  ASSERT_EQ(tabs->currentWidget()->objectName(), "tsTechData");
  EXPECT_EQ(a->ExPressSa(), 180);
  EXPECT_EQ(a->ExPressEa(), 160);
  {
    TDialogAnswers answers;
    answers.ChooseFan(1); // supply: the second row
    answers.ChooseFan(0); // extract: the first
    answers.Press(Tr("OK"));
    QTest::mouseClick(Child<QPushButton>(w.get(), "btnCalc"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.Pending() == 0; }, 5000));
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts.last(), TEcodesignUtils(*a).VerdictText());
    EXPECT_TRUE(answers.Texts.last().startsWith("Aggregatet uppfyller"));
  }
  EXPECT_TRUE(w->CalcHasBeenDone());
  EXPECT_FALSE(w->NeedsRecalc());
  const nlohmann::json sfp = Results(&a->CalcData());
  ASSERT_TRUE(sfp.contains("SFPINT"));
  std::vector<nlohmann::json> sections;
  for (const auto &p : a->Parts())
    if (p->CalcData() && !p->CalcTable().isEmpty()) sections.push_back(Results(p->CalcData()));
  const nlohmann::json ecodesign = Results(&a->EcodesignData());
  EXPECT_EQ(Results(a->FindPart(ptFan, AsIn)->CalcData())["FAN_VAR"], "2");
  // Saved, then closed without a second question about saving.
  w->findChild<QAction *>("actSave")->trigger();
  {
    TDialogAnswers answers;
    answers.Press(Tr("Spara inte"));
    EXPECT_TRUE(w->close());
  }
  w.reset();
  // Reopened: the same values.
  auto again = Open(id);
  TAggregate *b = again->Aggregate();
  EXPECT_EQ(Child<QLineEdit>(again.get(), "edValueFLOW_SA")->text(), FormatFlow(0.55));
  EXPECT_EQ(Child<QLineEdit>(again.get(), "edValueFLOW_EA")->text(), FormatFlow(0.5));
  EXPECT_EQ(Child<QLineEdit>(again.get(), "edValueEXT_PRESS_SA")->text(), "180");
  EXPECT_EQ(Child<QLineEdit>(again.get(), "edValueEXT_PRESS_EA")->text(), "160");
  EXPECT_EQ(ChosenId(again.get(), "cbValueHEATER_TYPE_ID"), heater);
  EXPECT_EQ(b->Size(), "550");
  EXPECT_EQ(again->SizeChart()->BarColour(3), QColor(0, 128, 0));
  EXPECT_EQ(Results(&b->CalcData())["SFPINT"], sfp["SFPINT"]);

  // solvo-cli calculates the stored unit to the same results.
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
  cli.setProcessEnvironment(env);
  cli.start(SOLVO_CLI,
            {"--home", Paths::HomeFolder(), "agg", "calc", "Hus", "LB 01", "--json", "--fan-sa", "2", "--fan-ea", "1"});
  ASSERT_TRUE(cli.waitForFinished(120000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  const nlohmann::json all = nlohmann::json::parse(cli.readAllStandardOutput().toStdString());
  EXPECT_EQ(all["aggregate"], sfp);
  EXPECT_EQ(all["ecodesign"], ecodesign);
  ASSERT_EQ(all["sections"].size(), sections.size());
  for (size_t n = 0; n < sections.size(); ++n) EXPECT_EQ(all["sections"][n]["results"], sections[n]) << n;
  EXPECT_EQ(QString::fromStdString(all["verdict"].get<std::string>()), TEcodesignUtils(*b).VerdictText());
}

// --- one unit, two doors -------------------------------------------------------------------------

// Answers every question of a calculation as solvo-cli's defaults do: the first fan of each
// choice, OK to each message; keeps the messages' texts.
class TCalculationAnswers : public QObject {
public:
  TCalculationAnswers() {
    connect(&FTimer, &QTimer::timeout, this, [this] {
      QWidget *modal = QApplication::activeModalWidget();
      if (!modal || modal == FLast || modal->inherits("TfmProgress")) return;
      FLast = modal;
      if (modal->objectName() == "TfmSelectMotor") {
        for (QTreeWidget *list : modal->findChildren<QTreeWidget *>())
          if (list->isVisible() && list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
        modal->findChild<QPushButton *>("btnOK")->click();
        return;
      }
      if (auto *box = qobject_cast<QMessageBox *>(modal)) Texts << box->text();
      for (QAbstractButton *b : modal->findChildren<QAbstractButton *>())
        if (b->text().remove('&') == Tr("OK")) return b->click();
      modal->close();
    });
    FTimer.start(20);
  }
  QStringList Texts;

private:
  QTimer FTimer;
  QPointer<QWidget> FLast;
};

// Every stored row of a unit, without what tells two files apart (keys, names, dates, the
// number of saves).
QStringList StoredUnit(const QString &file, const QString &unit) {
  QStringList rows;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "stored-unit");
    db.setDatabaseName(file);
    EXPECT_TRUE(db.open()) << file.toStdString();
    QSqlQuery q(db);
    q.prepare("select AGG_ID from AGG where AGG_NAME = ?");
    q.addBindValue(unit);
    EXPECT_TRUE(q.exec() && q.next());
    const int aggId = q.value(0).toInt();
    const QStringList apart = {"AGG_ID",   "PROJ_ID",  "AGG_NAME", "AGG_CHANGE",
                               "CRE_DATE", "MOD_DATE", "USE_DATE", "AGG_CALC_DATE"};
    for (const QString &table : db.tables()) {
      QSqlQuery info(db);
      info.exec("pragma table_info(" + table + ")");
      QStringList columns;
      bool perUnit = false;
      while (info.next()) {
        const QString name = info.value(1).toString();
        perUnit |= name == "AGG_ID";
        if (info.value(5).toInt() == 0 && !apart.contains(name)) columns << name;
      }
      if (!perUnit || columns.isEmpty()) continue;
      QSqlQuery all(db);
      all.prepare("select " + columns.join(',') + " from " + table + " where AGG_ID = ? order by rowid");
      all.addBindValue(aggId);
      EXPECT_TRUE(all.exec()) << table.toStdString();
      while (all.next()) {
        QStringList values;
        for (int i = 0; i < columns.size(); ++i)
          values << columns[i] + "=" + (all.value(i).isNull() ? "null" : all.value(i).toString());
        rows << table + ": " + values.join(' ');
      }
    }
  }
  QSqlDatabase::removeDatabase("stored-unit");
  return rows;
}

TResultLike RunTool(const QStringList &args) {
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
  env.insert("LANGUAGE", "sv");
  cli.setProcessEnvironment(env);
  cli.start(SOLVO_CLI, QStringList{"--home", Paths::HomeFolder()} + args);
  EXPECT_TRUE(cli.waitForFinished(120000));
  return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardError())};
}

// A change as solvo-cli's KEY=VALUE; the window makes it through the control a person uses.
void ChangeInWindow(TfMain *w, const QString &key, const QString &value) {
  QTabWidget *tabs = Child<QTabWidget>(w, "pgcMain");
  const auto onTab = [&](const char *tab) {
    tabs->setCurrentWidget(Child<QWidget>(w, tab));
    ASSERT_EQ(tabs->currentWidget()->objectName(), tab);
  };
  static const std::map<QString, const char *> fields = {{"flow_sa", "edValueFLOW_SA"},
                                                         {"flow_ea", "edValueFLOW_EA"},
                                                         {"press_sa", "edValueEXT_PRESS_SA"},
                                                         {"press_ea", "edValueEXT_PRESS_EA"}};
  static const std::map<QString, const char *> lists = {
      {"heater", "cbValueHEATER_TYPE_ID"}, {"delivery", "cbValueDEV_ID"}, {"vvx", "cbValueVVX_TYPE"}};
  if (fields.count(key)) {
    onTab("tsConfig");
    Enter(w, fields.at(key), key.startsWith("flow") ? FormatFlow(value.toDouble()) : value);
  } else if (lists.count(key)) {
    onTab("tsConfig");
    Choose(w, lists.at(key), value.toInt());
  } else if (key == "insp_side") {
    onTab("tsConfig");
    Choose(w, "cbValueINSP_SIDE", value == "left" ? sLeft : sRight);
  } else if (key.startsWith("heater.") || key.startsWith("dim.")) {
    onTab("tsTechData");
    const QString name = "edValue" + key.section('.', 1);
    QLineEdit *edit = Child<QLineEdit>(w, name.toLatin1().constData());
    ASSERT_TRUE(edit && edit->isEnabled()) << key.toStdString();
    Enter(w, name.toLatin1().constData(), value);
  } else {
    FAIL() << "no control for " << key.toStdString();
  }
}

// The same changes through the window and through solvo-cli, for units of each kind, end in the
// same stored inputs and results, row for row.
TEST_F(MainWindow, TheWindowAndSolvoCliStoreTheSameUnit) {
  struct TCase {
    const char *Name;
    QStringList Changes;
  } cases[] = {
      {"electric 550", {"flow_sa=0.55", "flow_ea=0.5", "press_sa=180", "press_ea=160", "heater=3", "heater.TGU=19"}},
      {"water, unbalanced", {"flow_sa=0.9", "flow_ea=0.7", "press_sa=250", "press_ea=200", "heater=2", "heater.TGU=20"}},
      {"no heater, top, left", {"flow_sa=0.4", "flow_ea=0.4", "delivery=7", "insp_side=left", "heater=1", "vvx=5"}},
      {"large", {"flow_sa=1.6", "flow_ea=1.5", "press_sa=300", "press_ea=250", "vvx=2"}},
      {"small electric", {"flow_sa=0.15", "flow_ea=0.12", "press_sa=100", "press_ea=90", "heater=3"}},
      {"design temperatures",
       {"flow_sa=0.5", "flow_ea=0.5", "press_sa=200", "press_ea=200", "dim.VTGDIM=-22", "dim.VTGF=22", "heater=2"}},
  };
  ASSERT_EQ(RunTool({"project", "new", "Verktyg"}).Code, 0);
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString unit = QString("LB %1").arg(++n);
    // Through solvo-cli.
    ASSERT_EQ(RunTool({"agg", "new", "Verktyg", unit}).Code, 0);
    const TResultLike set = RunTool(QStringList{"agg", "set", "Verktyg", unit} + c.Changes);
    ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
    const TResultLike calc = RunTool({"agg", "calc", "Verktyg", unit, "--fan-sa", "1", "--fan-ea", "1"});
    ASSERT_EQ(calc.Code, 0) << calc.Err.toStdString();
    // Through the window.
    Projects::SelectProject("Hus");
    const int id = Projects::NewAggregate(unit);
    auto w = Open(id, 2, unit);
    for (const QString &change : c.Changes) ChangeInWindow(w.get(), change.section('=', 0, 0), change.section('=', 1));
    {
      TCalculationAnswers answers;
      QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
      tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsTechData"));
      QTest::mouseClick(Child<QPushButton>(w.get(), "btnCalc"), Qt::LeftButton);
      EXPECT_TRUE(QTest::qWaitFor([&] { return answers.Texts.size() == 1 && !QApplication::activeModalWidget(); }, 20000));
      EXPECT_TRUE(w->CalcHasBeenDone());
    }
    w->findChild<QAction *>("actSave")->trigger();
    EXPECT_FALSE(w->NeedsRecalc());
    EXPECT_TRUE(w->close());
    w.reset();
    const QString user = Paths::HomeFolder() + "/Data/User/";
    const QStringList byWindow = StoredUnit(user + "Hus.fdb", unit);
    const QStringList byTool = StoredUnit(user + "Verktyg.fdb", unit);
    // Inputs and results both: the unit's SFP is there, with the digest of what it came from.
    EXPECT_EQ(byWindow.filter(QRegularExpression("^CALC_AGG: .*SFPV=[0-9.]*[1-9]")).size(), 1) << byWindow.join('\n').toStdString();
    EXPECT_EQ(byWindow.filter(QRegularExpression("^AGG: .*AGG_CALC_DIGEST=[0-9a-f]{64}")).size(), 1);
    EXPECT_EQ(byWindow.join('\n').toStdString(), byTool.join('\n').toStdString());
  }
}

// --- live design ----------------------------------------------------------------------------

// The panel's value label of a figure: its text and what a screen reader says.
QLabel *PanelValue(TfMain *w, const QString &key) {
  return w->findChild<QLabel *>("lblResult_" + key);
}

// Waits for the live calculation the last change started (the pause, then the run).
void WaitForLiveResults(TfMain *w) {
  EXPECT_TRUE(QTest::qWaitFor([w] { return !w->LiveCalculationPending(); }, 20000));
}

// Typed flows, pressures and heater choices are calculated while the person works, and the
// panel shows the figures solvo-cli calculates for the same unit; while a run is pending the
// figures are greyed under "Beräknas…", and a value that cannot be taken is named as the reason.
TEST_F(MainWindow, ThePanelShowsTheFiguresSolvoCliCalculates) {
  struct TCase {
    const char *Name;
    QStringList Changes;
  } cases[] = {
      {"electric 550", {"flow_sa=0.55", "flow_ea=0.5", "press_sa=180", "press_ea=160", "heater=3"}},
      {"water, unbalanced", {"flow_sa=0.9", "flow_ea=0.7", "press_sa=250", "press_ea=200", "heater=2"}},
      {"no heater", {"flow_sa=0.4", "flow_ea=0.4", "press_sa=120", "press_ea=120", "heater=1"}},
  };
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString unit = QString("LV %1").arg(++n);
    auto w = Open(Projects::NewAggregate(unit), 2, unit);
    TResultsPanel *panel = w->ResultsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    for (const QString &change : c.Changes) {
      ChangeInWindow(w.get(), change.section('=', 0, 0), change.section('=', 1));
      // Nothing ran yet: what the panel shows is not current.
      ASSERT_TRUE(w->LiveCalculationPending());
      EXPECT_EQ(panel->StateText(), "Beräknas…");
      EXPECT_FALSE(PanelValue(w.get(), "sfpv")->isEnabled());
    }
    WaitForLiveResults(w.get());
    EXPECT_TRUE(panel->StateText().isEmpty()) << panel->StateText().toStdString();
    EXPECT_FALSE(w->NeedsRecalc());
    QStringList shown;
    for (const TSummaryFigure &f : panel->Shown().Figures) {
      QLabel *value = PanelValue(w.get(), f.Key);
      ASSERT_NE(value, nullptr) << f.Key.toStdString();
      EXPECT_TRUE(value->isEnabled());
      EXPECT_EQ(value->accessibleName(), f.AccessibleText());
      shown << f.Key + "=" + value->text();
    }
    EXPECT_TRUE(PanelValue(w.get(), "sfpv")->accessibleName().startsWith("SFPv "));
    // A live run saves nothing; saving keeps its results as current.
    w->findChild<QAction *>("actSave")->trigger();
    EXPECT_TRUE(w->close());
    w.reset();
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
    env.insert("LANGUAGE", "sv");
    cli.setProcessEnvironment(env);
    cli.start(SOLVO_CLI, {"--home", Paths::HomeFolder(), "agg", "calc", "Hus", unit, "--json"});
    ASSERT_TRUE(cli.waitForFinished(120000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const nlohmann::json all = nlohmann::json::parse(cli.readAllStandardOutput().toStdString());
    EXPECT_EQ(all["summary"]["state"], "current");
    QStringList printed;
    for (const auto &f : all["summary"]["figures"]) {
      const QString value = QString::fromStdString(f["value"].get<std::string>());
      const QString unitText = QString::fromStdString(f["unit"].get<std::string>());
      printed << QString::fromStdString(f["key"].get<std::string>()) + "=" +
                     (value.isEmpty() ? "–" : value + (unitText.isEmpty() ? QString() : " " + unitText));
    }
    EXPECT_EQ(shown.join('\n').toStdString(), printed.join('\n').toStdString());
  }
  // A value the unit cannot take is the reason no figure is shown.
  auto w = Open(Projects::NewAggregate("LV 9"), 2, "LV 9");
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  WaitForLiveResults(w.get());
  QLineEdit *flow = Child<QLineEdit>(w.get(), "edValueFLOW_SA");
  flow->setFocus();
  flow->selectAll();
  QTest::keyClicks(flow, FormatFlow(3.0));
  w->FlushLiveCalculation();
  EXPECT_EQ(w->ResultsPanel()->StateText(),
            "Inte beräknat: " + Format(Tr("Högsta tillåtna flöde för ett aggregat är %s"), {FormatFlow(2.3)}) + " " +
                Tr("m³/s"));
  EXPECT_EQ(PanelValue(w.get(), "sfpv")->text(), "–");
  {
    TDialogAnswers answers;
    answers.Press(Tr("OK"));
    QTest::keyClick(flow, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.Pending() == 0; }, 5000));
  }
  TDialogAnswers answers;
  answers.Press(Tr("Spara inte"));
  w->close();
}

// Typing on the technical-data tab is calculated as typing on the configuration tab is: the
// panel follows the typed design temperature without leaving the field, and a value the field's
// definition refuses is the panel's reason, not a figure.
TEST_F(MainWindow, TypedTechnicalDataIsCalculatedLive) {
  auto w = Open(Projects::NewAggregate("LT 1"), 2, "LT 1");
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  Choose(w.get(), "cbValueHEATER_TYPE_ID", 3);
  WaitForLiveResults(w.get());
  Child<QTabWidget>(w.get(), "pgcMain")->setCurrentWidget(Child<QWidget>(w.get(), "tsTechData"));
  WaitForLiveResults(w.get());
  TResultsPanel *panel = w->ResultsPanel();
  ASSERT_TRUE(panel->StateText().isEmpty()) << panel->StateText().toStdString();
  const QString before = panel->ValueText("heater_power");

  QLineEdit *winter = Child<QLineEdit>(w.get(), "edValueVTGDIM");
  winter->setFocus();
  winter->selectAll();
  QTest::keyClicks(winter, "-35");
  EXPECT_TRUE(w->LiveCalculationPending());
  WaitForLiveResults(w.get());
  EXPECT_TRUE(winter->hasFocus()) << "the field was not left";
  EXPECT_TRUE(panel->StateText().isEmpty()) << panel->StateText().toStdString();
  EXPECT_DOUBLE_EQ(w->Aggregate()->TechData().AsFloatDef("VTGDIM", 0), -35);
  EXPECT_NE(panel->ValueText("heater_power"), before) << "a colder winter needs more heat";

  winter->selectAll();
  QTest::keyClicks(winter, "-99999");
  WaitForLiveResults(w.get());
  EXPECT_TRUE(panel->StateText().startsWith("Inte beräknat: ")) << panel->StateText().toStdString();
  EXPECT_EQ(PanelValue(w.get(), "heater_power")->text(), "–") << "no figure of another temperature";
  EXPECT_DOUBLE_EQ(w->Aggregate()->TechData().AsFloatDef("VTGDIM", 0), -35) << "the refused text is not taken";
  winter->selectAll();
  QTest::keyClicks(winter, "-35");
  TDialogAnswers answers;
  answers.Press(Tr("Spara inte"));
  w->close();
}

// Ten mixed changes of flows, pressures, lists, the inspection side and a technical-data field,
// each one command named after what it changed, undone: the saved unit is the stored one, row
// for row; redone: the unit of the changes again.
TEST_F(MainWindow, UndoOfTenMixedChangesRestoresTheStoredRows) {
  const int id = Projects::NewAggregate("LU 01");
  {
    auto w = Open(id, 2, "LU 01");
    for (const QString &change : {"flow_sa=0.5", "flow_ea=0.5", "press_sa=150", "press_ea=150", "heater=2"})
      ChangeInWindow(w.get(), change.section('=', 0, 0), change.section('=', 1));
    WaitForLiveResults(w.get());
    w->findChild<QAction *>("actSave")->trigger();
    EXPECT_TRUE(w->close());
  }
  const QString file = Paths::HomeFolder() + "/Data/User/Hus.fdb";
  const QStringList stored = StoredUnit(file, "LU 01");
  auto w = Open(id, 2, "LU 01");
  QUndoStack *stack = w->UndoStack();
  QAction *undo = w->findChild<QAction *>("actUndo");
  QAction *redo = w->findChild<QAction *>("actRedo");
  ASSERT_TRUE(undo && redo);
  EXPECT_EQ(stack->count(), 0);
  EXPECT_FALSE(undo->isEnabled());
  const QStringList changes = {"flow_sa=0.7",   "press_ea=210", "heater=3",       "flow_ea=0.6",     "insp_side=left",
                               "press_sa=190",  "vvx=5",        "heater.TGU=19",  "delivery=7",      "flow_sa=0.8"};
  for (const QString &change : changes) ChangeInWindow(w.get(), change.section('=', 0, 0), change.section('=', 1));
  // The technical-data field is handed over when the tab is left.
  Child<QTabWidget>(w.get(), "pgcMain")->setCurrentWidget(Child<QWidget>(w.get(), "tsConfig"));
  EXPECT_EQ(stack->count(), 10);
  EXPECT_EQ(undo->text(), "&Ångra ändra tilluftsflöde");
  EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(redo->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
  QStringList names;
  for (int i = 0; i < stack->count(); ++i) names << stack->text(i);
  EXPECT_EQ(names.filter("ändra värmare").size(), 1) << names.join(", ").toStdString();
  EXPECT_EQ(names.filter("ändra tekniska data").size(), 1) << names.join(", ").toStdString();
  WaitForLiveResults(w.get());
  TAggregate *a = w->Aggregate();
  const QString changed = w->findChild<QLineEdit *>("edValueFLOW_SA")->text();
  const int heater = a->HeaterType();
  for (int i = 0; i < 10; ++i) undo->trigger();
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(Child<QLineEdit>(w.get(), "edValueFLOW_SA")->text(), FormatFlow(0.5));
  EXPECT_EQ(ChosenId(w.get(), "cbValueHEATER_TYPE_ID"), 2);
  WaitForLiveResults(w.get());
  w->findChild<QAction *>("actSave")->trigger();
  // The inputs, row for row; the results are calculated again (a result field the libraries
  // leave out is stored empty by the first calculation and 0 by any later one).
  // The unit's row keeps the digest of the inputs its results belong to: equal inputs, equal digest.
  const auto inputs = [](const QStringList &rows) {
    return rows.filter(QRegularExpression("^(?!CALC_|ECODESIGN_DATA)")).join('\n').toStdString();
  };
  EXPECT_EQ(inputs(StoredUnit(file, "LU 01")), inputs(stored));
  // Redo takes the changes again, with the lists and fields showing them.
  for (int i = 0; i < 10; ++i) redo->trigger();
  EXPECT_EQ(Child<QLineEdit>(w.get(), "edValueFLOW_SA")->text(), changed);
  EXPECT_EQ(w->Aggregate()->HeaterType(), heater);
  EXPECT_EQ(ChosenId(w.get(), "cbValueHEATER_TYPE_ID"), heater);
  // Closing without saving forgets the history.
  TDialogAnswers answers;
  answers.Press(Tr("Spara inte"));
  EXPECT_TRUE(w->close());
  EXPECT_EQ(stack->count(), 0);
}

} // namespace
