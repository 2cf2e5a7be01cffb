// "Förvalsvärden", opened from the main window's menu: values stored and shown the next time,
// a cleared default removed, the features that are off, the flow unit that the open window and
// the next one follow, empty pressures, a project that cannot be written, how it reads.
#include "dialoghelper.h"
#include "panelhelper.h"
#include "windowcheck.h"
#include "data/datamodule.h"
#include "gui/mainwindow/sizechart.h"
#include "gui/startup/formtranslator.h"
#include "model/aggregate.h"
#include "sys/formats.h"
#include "sys/language.h"
#include "sys/translate.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>
#include <functional>

using namespace PanelTest;

namespace {

class Settings : public ::testing::Test {
protected:
  void SetUp() override {
    TestEnv::NewProject("Hus");
    FSnapshot = std::make_unique<TSettingsSnapshot>();
    Features(false, false);
    Config().SetFlowUnit(fuPerSecond);
  }
  void TearDown() override { FSnapshot.reset(); }
  std::unique_ptr<TfMain> OpenUnit(const QString &name = "LB 01") {
    auto w = Open(&FBrowser, Projects::NewAggregate(name), name);
    Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
    Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.45));
    return w;
  }
  // Opens the dialog from the menu and lets `act` work in it; `act` presses OK or Avbryt.
  static void Defaults(TfMain *w, std::function<void(QDialog *)> act) {
    QAction *item = w->findChild<QAction *>("actDefaults");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    TDialogAnswer answer([act](QWidget *d) {
      auto *dialog = qobject_cast<QDialog *>(d);
      EXPECT_EQ(d->objectName(), "TfmSettings");
      if (!dialog) {
        d->close();
        return;
      }
      act(dialog);
      if (dialog->isVisible()) dialog->reject(); // a failed test step must not hang
    });
    item->trigger();
    EXPECT_TRUE(answer.Answered());
  }
  static void Ok(QDialog *d) { Child<QPushButton>(d, "btnOK")->click(); }
  static void Close(std::unique_ptr<TfMain> &w) {
    TDialogAnswer a([](QWidget *d) { ClickButton(d, Tr("Spara inte")); });
    w->close();
    w.reset();
  }
  QWidget FBrowser;
  std::unique_ptr<TSettingsSnapshot> FSnapshot;
};

TEST_F(Settings, AValueIsStoredAndShownNextTime) {
  auto w = OpenUnit();
  Defaults(w.get(), [](QDialog *d) {
    QTabWidget *tabs = Child<QTabWidget>(d, "pgcSettings");
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tsTechData");
    QWidget *heater = Child<QWidget>(d, "frHeater");
    QWidget *cooler = Child<QWidget>(d, "frCooler");
    // Flows and efficiencies have no defaults.
    for (QWidget *frame : {heater, cooler})
      for (const char *name : {"edValueQV", "edValueEFF"}) {
        EXPECT_FALSE(Child<QLineEdit>(frame, name)->isEnabled()) << name;
        EXPECT_TRUE(Child<QLineEdit>(frame, name)->text().isEmpty()) << name;
      }
    EXPECT_FALSE(Child<QComboBox>(cooler, "cbValueFSKYDD")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(cooler, "edValueFHALT")->isEnabled());
    Type(heater, "edValueTGU", "19");
    Type(cooler, "edValueTVI", "8");
    Type(Child<QWidget>(d, "frDim"), "edValueVTGDIM", "-22");
    Type(d, "edESA", "150");
    Ok(d);
  });
  EXPECT_EQ(Config().Read("VARM_DATA", "TGU", 0).toInt(), 19);
  EXPECT_EQ(Config().Read("KYL_DATA", "TVI", 0).toInt(), 8);
  EXPECT_EQ(Config().Read("DIM_DATA", "VTGDIM", 0).toInt(), -22);
  EXPECT_EQ(Config().Read("CONFIG", "ESA", 0).toInt(), 150);
  Defaults(w.get(), [](QDialog *d) {
    EXPECT_DOUBLE_EQ(StrToFloatDef(Child<QLineEdit>(Child<QWidget>(d, "frHeater"), "edValueTGU")->text(), 0), 19);
    EXPECT_EQ(Child<QLineEdit>(Child<QWidget>(d, "frDim"), "edValueVTGDIM")->text(), "-22");
    EXPECT_EQ(Child<QLineEdit>(d, "edESA")->text(), "150");
    // Cancel stores nothing.
    Type(Child<QWidget>(d, "frHeater"), "edValueTGU", "25");
    Child<QPushButton>(d, "btnCancel")->click();
  });
  EXPECT_EQ(Config().Read("VARM_DATA", "TGU", 0).toInt(), 19);
  Close(w);
}

TEST_F(Settings, ClearingAHeaterDefaultRemovesItAndEmptyPressureIsZero) {
  Config().Write("VARM_DATA", "TGU", 18);
  auto w = OpenUnit();
  Defaults(w.get(), [](QDialog *d) {
    QLineEdit *tgu = Child<QLineEdit>(Child<QWidget>(d, "frHeater"), "edValueTGU");
    EXPECT_EQ(tgu->text(), "18");
    tgu->clear();
    Child<QLineEdit>(d, "edESA")->clear();
    Ok(d);
  });
  EXPECT_FALSE(Config().ValueExists("VARM_DATA", "TGU"));
  EXPECT_TRUE(Config().ValueExists("CONFIG", "ESA"));
  EXPECT_EQ(Config().Read("CONFIG", "ESA", -1).toInt(), 0);
  Close(w);
  // The next new heater section starts with its column's typed zero.
  w = OpenUnit("LB 02");
  TAggregate *a = w->Aggregate();
  if (!a->FindPart(ptHeater)) {
    QComboBox *list = Child<QComboBox>(w.get(), "cbValueHEATER_TYPE_ID");
    list->setCurrentIndex(list->findData(a->HeaterType() == 2 ? 3 : 2));
    emit list->activated(list->currentIndex());
  }
  const TAggregatePart *part = a->FindPart(ptHeater);
  ASSERT_NE(part, nullptr);
  EXPECT_FALSE((*part->TechData())["TGU"].IsEmpty());
  EXPECT_DOUBLE_EQ((*part->TechData())["TGU"].AsFloat(), 0);
  Close(w);
}

TEST_F(Settings, FeaturesOffHaveNoTabAndNoDefaults) {
  Config().Write("LCC_DATA", "RK", 9);
  auto w = OpenUnit();
  Defaults(w.get(), [](QDialog *d) {
    QTabWidget *tabs = Child<QTabWidget>(d, "pgcSettings");
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->isTabVisible(i)) shown << tabs->tabText(i);
    EXPECT_EQ(shown, (QStringList{"Tekniska data", "Övrigt"}));
    Ok(d);
  });
  EXPECT_EQ(Config().Read("LCC_DATA", "RK", 0).toInt(), 9);
  EXPECT_FALSE(Config().ValueExists("LCC_DATA", "DRIFT"));
  EXPECT_FALSE(Config().ValueExists("ENERGI_DATA", "DTYP"));
  Close(w);
  // On: both tabs, their values and choices stored.
  Features(true, true);
  w = OpenUnit("LB 02");
  Defaults(w.get(), [](QDialog *d) {
    QTabWidget *tabs = Child<QTabWidget>(d, "pgcSettings");
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(Child<QWidget>(d, "tsLcc"))));
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(Child<QWidget>(d, "tsEnergy"))));
    EXPECT_EQ(Child<QLineEdit>(d, "edValueRK")->text(), "9");
    EXPECT_EQ(Child<QLabel>(d, "lbNameRK")->text(), "Kalkylränta: ");
    // What was never stored shows what a new unit gets; energy and LCC one price, one climate.
    EXPECT_EQ(Child<QLineEdit>(d, "edValueTB")->text(), "20");
    EXPECT_FALSE(Child<QLineEdit>(d, "edValueEPRIS")->text().isEmpty());
    EXPECT_EQ(Child<QLineEdit>(d, "edValuePEE")->text(), Child<QLineEdit>(d, "edValueEPRIS")->text());
    EXPECT_EQ(Child<QLineEdit>(d, "edValueTM")->text(), Child<QLineEdit>(d, "edValueMTEMP")->text());
    Type(d, "edValueRK", "6");
    Child<QRadioButton>(d, "rbDRIFT_V")->setChecked(true);
    Child<QComboBox>(d, "cbTGUF")->setCurrentIndex(1);
    Child<QComboBox>(d, "cbDTYP")->setCurrentIndex(0);
    Type(d, "edValueDTID", "8760");
    Ok(d);
  });
  EXPECT_EQ(Config().Read("LCC_DATA", "RK", 0).toInt(), 6);
  EXPECT_EQ(Config().Read("LCC_DATA", "DRIFT", "").toString(), "V");
  EXPECT_EQ(Config().Read("LCC_DATA", "TGUF", 0).toInt(), 22);
  EXPECT_EQ(Config().Read("ENERGI_DATA", "DTYP", "").toString(), "H");
  Close(w);
  // A new unit starts with them.
  w = OpenUnit("LB 03");
  QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
  tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsLcc"));
  EXPECT_TRUE(Child<QRadioButton>(w.get(), "rbDRIFT_V")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(Child<QWidget>(w.get(), "frLccData"), "edValueRK")->text(), "6");
  tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsEnergy"));
  EXPECT_EQ(Child<QComboBox>(Child<QWidget>(w.get(), "frEnergyData"), "cbDTYP")->currentText(), "Heldygn");
  Close(w);
}

TEST_F(Settings, TheFlowUnitReachesTheOpenWindowAndTheNext) {
  auto w = OpenUnit();
  ASSERT_NE(w->Aggregate(), nullptr);
  const QString size = w->Aggregate()->Size();
  const auto check = [](TfMain *window, const QString &unit, double flowSa) {
    EXPECT_EQ(Child<QLineEdit>(window, "edValueFLOW_SA")->text(), FormatFlow(flowSa));
    EXPECT_TRUE(Child<QLabel>(window, "lbFlow")->text().contains(unit))
        << Child<QLabel>(window, "lbFlow")->text().toStdString();
    TSizeChart *chart = window->SizeChart();
    const auto axes = chart->chart()->axes(Qt::Horizontal) + chart->chart()->axes(Qt::Vertical);
    bool titled = false;
    double top = 0;
    for (QAbstractAxis *axis : axes)
      if (axis->titleText() == unit) {
        titled = true;
        if (auto *values = qobject_cast<QValueAxis *>(axis)) top = values->max();
      }
    EXPECT_TRUE(titled);
    EXPECT_GT(top, unit == "m³/h" ? 1000 : 0.5);
    EXPECT_LT(top, unit == "m³/h" ? 20000 : 5);
    EXPECT_EQ(chart->MarkerText(true), "T: " + FormatFlow(flowSa));
  };
  check(w.get(), "m³/s", 0.5);
  Defaults(w.get(), [](QDialog *d) {
    Child<QTabWidget>(d, "pgcSettings")->setCurrentWidget(Child<QWidget>(d, "tsOther"));
    EXPECT_TRUE(Child<QRadioButton>(d, "rbFlowPerSecond")->isChecked());
    Child<QRadioButton>(d, "rbFlowPerHour")->click();
    Ok(d);
  });
  EXPECT_EQ(Config().FlowUnit(), fuPerHour);
  EXPECT_EQ(Child<QLineEdit>(w.get(), "edValueFLOW_SA")->text(), "1800");
  check(w.get(), "m³/h", 0.5);
  // The size stays and its bar is still the selected one; the stored flow is in m³/s.
  EXPECT_EQ(w->Aggregate()->Size(), size);
  EXPECT_DOUBLE_EQ(w->Aggregate()->FlowSa(), 0.5);
  EXPECT_EQ(w->SizeChart()->BarColour(3), QColor(0, 128, 0));
  // A flow typed now is read per hour.
  Enter(w.get(), "edValueFLOW_SA", "1440");
  EXPECT_NEAR(w->Aggregate()->FlowSa(), 0.4, 1e-9);
  Close(w);
  auto next = OpenUnit("LB 02");
  check(next.get(), "m³/h", 0.5);
  Close(next);
}

TEST_F(Settings, AProjectThatCannotBeWrittenShowsTheErrorAndKeepsTheDialog) {
  auto w = OpenUnit();
  const QString file = dmData().ProjConnection().FileName();
  QString error;
  bool stayed = false;
  Defaults(w.get(), [&](QDialog *d) {
    Type(Child<QWidget>(d, "frHeater"), "edValueTGU", "23");
    Child<QRadioButton>(d, "rbFlowPerHour")->setChecked(true);
    ASSERT_TRUE(QFile::rename(file, file + ".moved"));
    TDialogAnswer message([](QWidget *m) { ClickButton(m, Tr("OK")); }, d);
    Ok(d);
    EXPECT_TRUE(message.Answered());
    error = message.Text();
    stayed = d->isVisible();
    EXPECT_TRUE(QFile::rename(file + ".moved", file));
    Child<QPushButton>(d, "btnCancel")->click();
  });
  EXPECT_TRUE(error.contains(Format(Tr("Projektet %s finns inte längre."), {"Hus"}))) << error.toStdString();
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(dmData().ProjConnection().InTransaction());
  EXPECT_NE(Config().Read("VARM_DATA", "TGU", 0).toInt(), 23);
  EXPECT_EQ(Config().FlowUnit(), fuPerSecond);
  Close(w);
}

// Every tab reads aloud; pictures of each in Swedish and English.
TEST_F(Settings, EveryTabReadsAloudAndScreenshots) {
  Features(true, true);
  auto w = OpenUnit();
  TFormTranslator::Install();
  for (const QString language : {"sv", "en"}) {
    SetLanguage(IndexOfLanguage(language));
    TFormTranslator::LanguageChanged();
    QApplication::processEvents();
    Defaults(w.get(), [language](QDialog *d) {
      EXPECT_EQ(d->windowTitle(), Tr("Förvalsvärden"));
      QTabWidget *tabs = Child<QTabWidget>(d, "pgcSettings");
      EXPECT_EQ(tabs->count(), 4);
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        EXPECT_EQ(WindowCheck::Problems(d), QStringList());
        EXPECT_EQ(WindowCheck::DuplicateMnemonics(d), QStringList());
        const QString file =
            QString("%1/settings_%2_%3.png").arg(ScreenshotFolder(), language, tabs->widget(i)->objectName());
        EXPECT_TRUE(d->grab().save(file)) << file.toStdString();
      }
      Child<QPushButton>(d, "btnCancel")->click();
    });
  }
  SetLanguage(IndexOfLanguage("sv"));
  TFormTranslator::LanguageChanged();
  QApplication::processEvents();
  Close(w);
}

} // namespace
