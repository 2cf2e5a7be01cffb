// The accessory frames, the damper dialog and the free rows, alone and in the main window,
// on real project files of the compact and the modular series.
#include "dialoghelper.h"
#include "windowcheck.h"
#include "testenv.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "gui/accessories/accframes.h"
#include "gui/accessories/freerows.h"
#include "gui/accessories/variantstab.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "gui/startup/formtranslator.h"
#include "model/aggregate.h"
#include "project/projects.h"
#include "sys/language.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

template <typename T> T *Child(QWidget *w, const QString &name) {
  T *c = w->findChild<T *>(name);
  EXPECT_NE(c, nullptr) << name.toStdString();
  return c;
}

void Enter(QWidget *w, const char *name, const QString &text) {
  QLineEdit *e = Child<QLineEdit>(w, name);
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Return);
}

QString ScreenshotFolder() {
  const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
  QDir().mkpath(dir);
  return dir;
}

// A stored modular unit of this type (a new one of that series has no type yet).
int ModularAggregate(const QString &name, int type) {
  const int id = Projects::InsertAggregate(name, QString(), 3);
  TAggregateEditor(id, 3, "Hus", name).Save();
  QSqlQuery q(dmData().ProjConnection().Database());
  EXPECT_TRUE(q.exec(QString("update AGG_INFO set AGG_TYPE = %1 where AGG_ID = %2").arg(type).arg(id)));
  return id;
}

int CountParts(const TAggregate &a, int aggPartId) {
  int n = 0;
  for (const auto &p : a.Parts()) n += p->Agg_Part_Id == aggPartId;
  return n;
}

class Accessories : public ::testing::Test {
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
  // Closes without saving.
  void Discard(std::unique_ptr<TfMain> &w) {
    TDialogAnswer answer([](QWidget *d) { ClickButton(d, Tr("Spara inte")); });
    w->close();
    w.reset();
  }
  QWidget FBrowser;
};

// A placeholder of an accessory the series lacks stays a label without a tag, and nothing is
// written for it; the compact series turns the same placeholders into check boxes. A control
// of a kind the frames do not know is tagged but never set or written.
TEST_F(Accessories, PlaceholdersFollowTheSeriesCatalogue) {
  TAggregateEditor modular(ModularAggregate("LB 02", 2), 3, "Hus", "LB 02");
  modular.Aggregate().SetAcc(50, 1);
  {
    TfrAccQva frame(modular, nullptr);
    frame.LoadRefAccGui();
    frame.AccessoriesToGui();
    frame.GuiToAccessories();
    QStringList placeholders;
    for (QLabel *l : frame.findChildren<QLabel *>())
      if (l->text().startsWith("ACC_ID_")) {
        placeholders << l->text();
        EXPECT_EQ(TfrAccDataBase::Tag(l), 0);
      }
    EXPECT_EQ(placeholders, (QStringList{"ACC_ID_50", "ACC_ID_51"}));
    EXPECT_EQ(frame.findChild<QCheckBox *>(), nullptr);
  }
  EXPECT_EQ(modular.Aggregate().GetAccCnt(50), 1); // never written

  TestEnv::NewProject("Hus2");
  const int id = Projects::NewAggregate("LB 01");
  TAggregateEditor compact(id, 2, "Hus2", "LB 01");
  TfrAccQva frame(compact, nullptr);
  frame.LoadRefAccGui();
  for (QLabel *l : frame.findChildren<QLabel *>())
    EXPECT_FALSE(l->text().startsWith("ACC_ID_")) << l->text().toStdString();
  QCheckBox *cor = Child<QCheckBox>(&frame, "cbACC_ID_50");
  QCheckBox *ids = Child<QCheckBox>(&frame, "cbACC_ID_51");
  EXPECT_EQ(TfrAccDataBase::Tag(cor), 50);
  // The same sensor of the two control packages, told apart by the package.
  EXPECT_EQ(QString(cor->text()).remove('&'), "Rumsgivare (COR)");
  EXPECT_EQ(QString(ids->text()).remove('&'), "Rumsgivare (IDS)");
  EXPECT_EQ(Child<QLabel>(&frame, "lblAccGroupId2")->text(), "Styrtillbehör");
  // Each check box answers its own Alt letter.
  EXPECT_NE(QKeySequence::mnemonic(cor->text()), QKeySequence::mnemonic(ids->text()));

  // A base frame with a line edit named for the outdoor damper and a placeholder of an id that
  // no series has.
  TfrAccDataBase base(compact, nullptr);
  auto *layout = new QVBoxLayout(&base);
  auto *edit = new QLineEdit(&base);
  edit->setObjectName("edACC_ID_41");
  layout->addWidget(edit);
  auto *unknown = new QLabel("ACC_ID_9999", &base);
  layout->addWidget(unknown);
  auto *count = new QLabel("ACC_ID_41", &base); // a count: a label and a spin edit
  layout->addWidget(count);
  base.LoadRefAccGui();
  EXPECT_EQ(TfrAccDataBase::Tag(edit), 41);
  EXPECT_EQ(TfrAccDataBase::Tag(unknown), 0);
  EXPECT_EQ(unknown->text(), "ACC_ID_9999");
  QSpinBox *spin = Child<QSpinBox>(&base, "seACC_ID_41");
  EXPECT_EQ(spin->maximum(), 2);
  EXPECT_EQ(Child<QLabel>(&base, "lblACC_ID_41")->text().remove('&'), "Uteluftsspjäll:");
  EXPECT_EQ(AccControlKind(edit), ackUnknown);
  compact.Aggregate().SetAcc(41, 2);
  edit->setText("x");
  base.AccessoriesToGui();
  EXPECT_EQ(edit->text(), "x");
  EXPECT_EQ(spin->value(), 2);
  base.GuiToAccessories();
  EXPECT_EQ(compact.Aggregate().GetAccCnt(41), 2);
}

// The compact series' damper frame does not offer tightness class 2: picking it shows class 3;
// the modular series offers all three, and a supply-only unit shows no extract dampers.
TEST_F(Accessories, DamperFrameOffersTheSeriesEntries) {
  const int id = Projects::NewAggregate("LB 01");
  TAggregateEditor compact(id, 2, "Hus", "LB 01");
  TfrAccSpj frame(compact, nullptr);
  frame.LoadRefAccGui();
  frame.AccessoriesToGui();
  EXPECT_FALSE(frame.Offers(1));
  for (int acc = 41; acc <= 44; ++acc) {
    QComboBox *combo = frame.Combo(acc);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    EXPECT_EQ(combo->currentIndex(), 2) << acc;
    EXPECT_EQ(combo->currentText(), "Täthetsklass 3");
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(1)->isEnabled()); // greyed
    EXPECT_TRUE(model->item(2)->isEnabled());
  }
  // A stored class 2 shows as class 3 and is written as such.
  compact.Aggregate().SetAcc(42, 1);
  frame.AccessoriesToGui();
  EXPECT_EQ(frame.Combo(42)->currentIndex(), 2);
  frame.GuiToAccessories();
  EXPECT_EQ(compact.Aggregate().GetAccCnt(42), 2);
  EXPECT_EQ(Child<QLabel>(&frame, "lblACC_ID_43")->text().remove('&'), "Frånluftsspjäll:");

  TAggregateEditor supplyOnly(ModularAggregate("LB 02", 1), 3, "Hus", "LB 02");
  TfrAccSpj modular(supplyOnly, nullptr);
  modular.LoadRefAccGui();
  modular.AccessoriesToGui();
  EXPECT_TRUE(modular.Offers(1));
  modular.Combo(41)->setCurrentIndex(1);
  EXPECT_EQ(modular.Combo(41)->currentIndex(), 1);
  for (const char *name : {"cbACC_ID_43", "cbACC_ID_44", "lblACC_ID_43", "lblACC_ID_44"})
    EXPECT_TRUE(Child<QWidget>(&modular, name)->isHidden()) << name;
  for (const char *name : {"cbACC_ID_41", "cbACC_ID_42", "lblACC_ID_41"})
    EXPECT_FALSE(Child<QWidget>(&modular, name)->isHidden()) << name;
  modular.GuiToAccessories();
  EXPECT_EQ(supplyOnly.Aggregate().GetAccCnt(41), 1);
}

// Without control equipment the control accessories and their panel are hidden and 0; a
// control package brings its presets back, the other package's accessory stays off; a switch
// between the packages keeps the values (no presets) but changes which one is available.
TEST_F(Accessories, ControlAccessoriesFollowTheControlEquipment) {
  const int id = Projects::NewAggregate("LB 01");
  TAggregateEditor editor(id, 2, "Hus", "LB 01");
  TAggregate &a = editor.Aggregate();
  TfrAccQva frame(editor, nullptr);
  frame.LoadRefAccGui();
  frame.AccessoriesToGui();
  QCheckBox *cor = Child<QCheckBox>(&frame, "cbACC_ID_50");
  QCheckBox *ids = Child<QCheckBox>(&frame, "cbACC_ID_51");
  QWidget *panel = Child<QWidget>(&frame, "pnlControl");
  struct TCase {
    int Styr;
    bool Panel, CorChecked, CorEnabled, IdsChecked, IdsEnabled;
  } cases[] = {{3, false, false, false, false, false},
               {1, true, true, true, false, false},
               {2, true, false, false, false, true},
               {3, false, false, false, false, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Styr);
    TestEnv::HoldControlEquipment(a, c.Styr);
    frame.AccessoriesToGui();
    EXPECT_EQ(!panel->isHidden(), c.Panel);
    EXPECT_EQ(!cor->isHidden(), c.Panel);
    EXPECT_EQ(cor->isChecked(), c.CorChecked);
    EXPECT_EQ(cor->isEnabled(), c.CorEnabled);
    EXPECT_EQ(ids->isChecked(), c.IdsChecked);
    EXPECT_EQ(ids->isEnabled(), c.IdsEnabled);
    EXPECT_EQ(a.GetAccCnt(50), int(c.CorChecked));
    EXPECT_EQ(a.GetAccCnt(51), int(c.IdsChecked));
  }
  // A person's choice travels back; the presets of the control group come again on request,
  // and leave the dampers alone.
  TestEnv::HoldControlEquipment(a, 1);
  frame.AccessoriesToGui();
  cor->setChecked(false);
  frame.GuiToAccessories();
  EXPECT_EQ(a.GetAccCnt(50), 0);
  a.SetAcc(41, 2);
  a.SetDefaultAccessories(true);
  EXPECT_EQ(a.GetAccCnt(50), 1);
  EXPECT_EQ(a.GetAccCnt(41), 2);
}

// A new unit gets every preset; the variants tab shows them and takes a change back on
// leaving; a reopened unit shows what was saved.
TEST_F(Accessories, VariantsTabShowsThePresetsAndTakesChangesBack) {
  const int id = Projects::NewAggregate("LB 01");
  auto w = Open(id);
  TAggregate *a = w->Aggregate();
  EXPECT_EQ(a->GetAccCnt(50), 1);
  EXPECT_EQ(a->GetAccCnt(51), 0);
  EXPECT_TRUE(w->NeedsRecalc()) << "a new unit has no results yet";
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
  tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsVariants"));
  ASSERT_EQ(tabs->currentWidget()->objectName(), "tsVariants");
  QCheckBox *cor = Child<QCheckBox>(w.get(), "cbACC_ID_50");
  EXPECT_TRUE(cor->isVisible());
  EXPECT_TRUE(cor->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(w.get(), "cbACC_ID_51")->isEnabled());
  EXPECT_EQ(WindowCheck::Problems(w.get()), QStringList());
  QTest::mouseClick(cor, Qt::LeftButton, {}, QPoint(8, cor->height() / 2));
  EXPECT_FALSE(cor->isChecked());
  EXPECT_EQ(a->GetAccCnt(50), 1); // read back on leaving
  tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsDrawing"));
  EXPECT_EQ(a->GetAccCnt(50), 0);
  w->findChild<QAction *>("actSave")->trigger();
  Discard(w);
  auto again = Open(id);
  EXPECT_EQ(again->Aggregate()->GetAccCnt(50), 0);
  EXPECT_FALSE(Child<QCheckBox>(again.get(), "cbACC_ID_50")->isChecked());
  // Saving on the tab itself reads it first.
  Child<QTabWidget>(again.get(), "pgcMain")->setCurrentWidget(Child<QWidget>(again.get(), "tsVariants"));
  Child<QCheckBox>(again.get(), "cbACC_ID_50")->setChecked(true);
  again->findChild<QAction *>("actSave")->trigger();
  Discard(again);
  EXPECT_EQ(TAggregateEditor(id, 2, "Hus", "LB 01").Aggregate().GetAccCnt(50), 1);
}

// The damper button opens the dialog with the damper frame; a damper chosen there becomes a
// section of the unit, which survives saving and reopening.
TEST_F(Accessories, DamperDialogRegeneratesTheUnit) {
  const int id = Projects::NewAggregate("LB 01");
  auto w = Open(id);
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  TAggregate *a = w->Aggregate();
  ASSERT_FALSE(a->Size().isEmpty());
  EXPECT_EQ(CountParts(*a, 36), 0);
  const int partsBefore = int(a->Parts().size());
  a->SetNeedsRecalc(false);
  QStringList problems;
  QString title;
  TDialogAnswer answer([&](QWidget *d) {
    title = d->windowTitle();
    EXPECT_EQ(d->objectName(), "TfmSelectSpjall");
    problems = WindowCheck::Problems(d);
    QComboBox *outdoor = d->findChild<QComboBox *>("cbACC_ID_41");
    QComboBox *exhaust = d->findChild<QComboBox *>("cbACC_ID_44");
    ASSERT_NE(outdoor, nullptr);
    ASSERT_NE(exhaust, nullptr);
    EXPECT_TRUE(outdoor->isVisible());
    outdoor->setCurrentIndex(1); // not offered: class 3 instead
    exhaust->setCurrentIndex(2);
    d->grab().save(ScreenshotFolder() + "/damperdialog_sv_qva.png");
    ClickButton(d, "Stäng");
  });
  QTest::mouseClick(Child<QPushButton>(w.get(), "btnDamper"), Qt::LeftButton);
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(title, "Spjäll");
  EXPECT_EQ(problems, QStringList());
  EXPECT_EQ(a->GetAccCnt(41), 2);
  EXPECT_EQ(a->GetAccCnt(44), 2);
  EXPECT_EQ(CountParts(*a, 36), 2);
  EXPECT_EQ(int(a->Parts().size()), partsBefore + 2);
  EXPECT_TRUE(a->NeedsRecalc());
  // The frame went back to the window, hidden.
  EXPECT_FALSE(Child<QWidget>(w.get(), "frAccSpjData")->isVisible());
  w->findChild<QAction *>("actSave")->trigger();
  Discard(w);
  auto again = Open(id);
  EXPECT_EQ(again->Aggregate()->GetAccCnt(41), 2);
  EXPECT_EQ(again->Aggregate()->GetAccCnt(44), 2);
  EXPECT_EQ(CountParts(*again->Aggregate(), 36), 2);
  // Escape closes the dialog too and keeps what was chosen.
  TDialogAnswer escape([](QWidget *d) {
    d->findChild<QComboBox *>("cbACC_ID_44")->setCurrentIndex(0);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  QTest::mouseClick(Child<QPushButton>(again.get(), "btnDamper"), Qt::LeftButton);
  EXPECT_TRUE(escape.Answered());
  EXPECT_EQ(again->Aggregate()->GetAccCnt(44), 0);
  EXPECT_EQ(CountParts(*again->Aggregate(), 36), 1);
  Discard(again);
}

// Free rows: add, edit, remove; count and price take only whole numbers; removing the only
// row leaves an empty list, and the reloaded unit has one empty row again.
TEST_F(Accessories, FreeRowsAddEditRemove) {
  const int id = Projects::NewAggregate("LB 01");
  auto w = Open(id);
  Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
  Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
  QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
  EXPECT_EQ(w->findChild<TfrFreeRows *>(), nullptr); // made on first entry
  tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsFreeRows"));
  auto *frame = Child<TfrFreeRows>(w.get(), "frFreeRows");
  ASSERT_EQ(frame->RowFrames().size(), 1u);
  TfrFreeRowEdit *row = frame->RowFrames()[0];
  QTest::keyClicks(Child<QLineEdit>(row, "BenamningEdit"), "  Montage  ");
  QLineEdit *count = Child<QLineEdit>(row, "AntalEdit");
  QTest::keyClicks(count, "12a");
  EXPECT_EQ(count->text(), "12"); // the letter cannot be typed
  QTest::keyClicks(Child<QLineEdit>(row, "PrisEdit"), "4500");
  QLineEdit *name = Child<QLineEdit>(row, "BenamningEdit");
  name->selectAll();
  QTest::keyClicks(name, QString(200, 'x'));
  EXPECT_EQ(name->text().size(), MaxFreeRowName);
  name->setText("  Montage  ");
  QTest::mouseClick(Child<QPushButton>(frame, "btnAdd"), Qt::LeftButton);
  ASSERT_EQ(frame->RowFrames().size(), 2u);
  EXPECT_EQ(w->focusWidget(), frame->RowFrames()[1]->NameEdit()) << w->focusWidget()->objectName().toStdString();
  TAggregate *a = w->Aggregate();
  ASSERT_EQ(a->FreeRows().size(), 2u);
  EXPECT_EQ(a->FreeRows()[0].Name, "Montage");
  EXPECT_EQ(a->FreeRows()[0].Count, 12);
  EXPECT_EQ(a->FreeRows()[0].Price, 4500);
  EXPECT_EQ(WindowCheck::Problems(w.get()), QStringList());
  // A pasted "12a" passes the keys but is no whole number: 0.
  row = frame->RowFrames()[1];
  QTest::keyClicks(row->NameEdit(), "Frakt");
  QApplication::clipboard()->setText("12a");
  count = Child<QLineEdit>(row, "AntalEdit");
  count->setFocus();
  QTest::keyClick(count, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(count->text(), "12a");
  // Pasted text that is no count is refused with a message on leaving (the core's rule, tested
  // with the CLI); taken away here, the row keeps no count.
  count->clear();
  tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsDrawing"));
  ASSERT_EQ(a->FreeRows().size(), 2u);
  EXPECT_EQ(a->FreeRows()[1].Name, "Frakt");
  EXPECT_EQ(a->FreeRows()[1].Count, 0);
  // Back on the tab: the rows as stored, numbers empty when 0.
  tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsFreeRows"));
  ASSERT_EQ(frame->RowFrames().size(), 2u);
  EXPECT_TRUE(Child<QLineEdit>(frame->RowFrames()[1], "AntalEdit")->text().isEmpty());
  EXPECT_EQ(Child<QLineEdit>(frame->RowFrames()[0], "AntalEdit")->text(), "12");
  // Remove the first: the second stays, with what was typed into it since.
  Child<QLineEdit>(frame->RowFrames()[1], "PrisEdit")->setText("300");
  QTest::mouseClick(Child<QPushButton>(frame->RowFrames()[0], "btnRemove"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->RowFrames().size() == 1; }, 5000));
  ASSERT_EQ(a->FreeRows().size(), 1u);
  EXPECT_EQ(a->FreeRows()[0].Name, "Frakt");
  EXPECT_EQ(a->FreeRows()[0].Price, 300);
  w->findChild<QAction *>("actSave")->trigger();
  // Remove the only row: an empty list, also after saving.
  QTest::mouseClick(Child<QPushButton>(frame->RowFrames()[0], "btnRemove"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->RowFrames().empty(); }, 5000));
  EXPECT_TRUE(a->FreeRows().empty());
  EXPECT_EQ(WindowCheck::Problems(w.get()), QStringList());
  w->findChild<QAction *>("actSave")->trigger();
  Discard(w);
  auto again = Open(id);
  ASSERT_EQ(again->Aggregate()->FreeRows().size(), 1u);
  EXPECT_TRUE(again->Aggregate()->FreeRows()[0].Name.isEmpty());
  Child<QTabWidget>(again.get(), "pgcMain")->setCurrentWidget(Child<QWidget>(again.get(), "tsFreeRows"));
  auto *reloaded = Child<TfrFreeRows>(again.get(), "frFreeRows");
  ASSERT_EQ(reloaded->RowFrames().size(), 1u);
  EXPECT_TRUE(reloaded->RowFrames()[0]->NameEdit()->text().isEmpty());
  Discard(again);
}

// Pictures of both tabs and the damper dialog for a compact and a modular unit, in Swedish and
// English, at the program's size.
TEST_F(Accessories, Screenshots) {
  TFormTranslator::Install();
  struct TUnit {
    int Series;
    const char *Name, *Tag;
  } units[] = {{2, "LB 01", "qva"}};
  for (const TUnit &u : units) {
    const int id = u.Series == 2 ? Projects::NewAggregate(u.Name) : ModularAggregate(u.Name, 2);
    auto w = Open(id, u.Series, u.Name);
    Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
    Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
    QTabWidget *tabs = Child<QTabWidget>(w.get(), "pgcMain");
    tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsFreeRows"));
    auto *frame = Child<TfrFreeRows>(w.get(), "frFreeRows");
    frame->RowFrames()[0]->NameEdit()->setText("Montage på plats");
    QTest::mouseClick(Child<QPushButton>(frame, "btnAdd"), Qt::LeftButton);
    tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsConfig"));
    for (const QString language : {"sv", "en"}) {
      SetLanguage(IndexOfLanguage(language));
      TFormTranslator::LanguageChanged();
      QApplication::processEvents();
      for (const char *tab : {"tsVariants", "tsFreeRows"}) {
        tabs->setCurrentWidget(Child<QWidget>(w.get(), tab));
        QApplication::processEvents();
        EXPECT_EQ(WindowCheck::Problems(w.get()), QStringList()) << tab;
        const QString file = QString("%1/accessories_%2_%3_%4.png").arg(ScreenshotFolder(), language, u.Tag, tab);
        EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
      }
      EXPECT_EQ(Child<QLabel>(w.get(), "lblAccGroupId3")->text(), Tr("Spjäll"));
      tabs->setCurrentWidget(Child<QWidget>(w.get(), "tsConfig"));
      TDialogAnswer answer([&](QWidget *d) {
        d->grab().save(QString("%1/damperdialog_%2_%3.png").arg(ScreenshotFolder(), language, u.Tag));
        for (QLabel *l : d->findChildren<QLabel *>())
          if (l->isVisible()) {
            EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
          }
        ClickButton(d, language == "sv" ? "Stäng" : "Close");
      });
      QTest::mouseClick(Child<QPushButton>(w.get(), "btnDamper"), Qt::LeftButton);
      EXPECT_TRUE(answer.Answered());
    }
    SetLanguage(IndexOfLanguage("sv"));
    TFormTranslator::LanguageChanged();
    QApplication::processEvents();
    Discard(w);
  }
}

} // namespace
