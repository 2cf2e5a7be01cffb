// Variants side by side in the window: the named table whose choice cells are edited from the
// keyboard, figures calculated again when a choice changes, "Välj" as one undoable command, the
// printed page; and the size chart worked with the arrow keys.
#include "dialoghelper.h"
#include "panelhelper.h"
#include "testenv.h"
#include "windowcheck.h"
#include "comparisonreport.h"
#include "reportpainter.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "gui/mainwindow/comparedialog.h"
#include "gui/mainwindow/resultspanel.h"
#include "gui/mainwindow/sizechart.h"
#include "gui/startup/formtranslator.h"
#include "model/aggregate.h"
#include "model/calcstamp.h"
#include "project/projects.h"
#include "sys/language.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

using PanelTest::Enter;

QString ScreenshotFolder() {
  const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
  QDir().mkpath(dir);
  return dir;
}

class CompareWindow : public ::testing::Test {
protected:
  void SetUp() override { TestEnv::NewProject("Jämför"); }
  // A unit with flows and pressures, its live results in.
  std::unique_ptr<TfMain> OpenUnit(const QString &name) {
    auto w = std::make_unique<TfMain>(2, Projects::NewAggregate(name), "Jämför", name, &FBrowser);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    Enter(w.get(), "edValueFLOW_SA", FormatFlow(0.5));
    Enter(w.get(), "edValueFLOW_EA", FormatFlow(0.5));
    Enter(w.get(), "edValueEXT_PRESS_SA", "200");
    Enter(w.get(), "edValueEXT_PRESS_EA", "200");
    w->FlushLiveCalculation();
    return w;
  }
  void CloseWithoutSaving(std::unique_ptr<TfMain> &w) {
    TDialogAnswer answer([](QWidget *d) { ClickButton(d, Tr("Spara inte")); });
    w->close();
  }
  QWidget FBrowser;
};

// Closes a dialog that an assertion left open, so that the test ends instead of waiting.
struct TCloser {
  QDialog *Dialog;
  ~TCloser() {
    if (Dialog->isVisible()) Dialog->reject();
  }
};

} // namespace

// A header cell changed by the keyboard calculates its variant again; the best values carry the
// star; "Välj" makes the variant the unit as one command, and undo gives the unit back.
TEST_F(CompareWindow, AVariantChosenByKeyboardBecomesTheUnitAndUndoGivesItBack) {
  auto w = OpenUnit("LC 01");
  ASSERT_EQ(w->Aggregate()->Size(), "550");
  const QString before = ContentDigest(*w->Aggregate());
  const int commands = w->UndoStack()->count();
  QString variantStamp, sfpv700;
  bool checked = false;
  TDialogAnswer answer([&](QWidget *dialog) {
    auto *d = qobject_cast<TfmCompare *>(dialog);
    ASSERT_NE(d, nullptr);
    const TCloser closer{d};
    EXPECT_EQ(d->windowTitle(), "Jämför varianter");
    QTableWidget *table = d->Table();
    EXPECT_EQ(table->accessibleName(), "Jämförelse av varianter");
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(WindowCheck::Problems(d), QStringList());
    // The size cell of the second variant: F2 opens its list, Down takes the next size.
    const int sizeRow = d->RowOf("size");
    table->setFocus();
    table->setCurrentCell(sizeRow, 1);
    QTest::keyClick(table, Qt::Key_F2);
    auto *list = table->findChild<QComboBox *>("cbVariantChoice");
    ASSERT_NE(list, nullptr) << "F2 opens the cell's list";
    EXPECT_EQ(table->indexWidget(table->currentIndex()), list);
    EXPECT_EQ(list->currentText(), "550");
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentText(), "700");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->Comparison().Value(1, "size") == "700"; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->item(sizeRow, 1)->text() == "700"; }, 5000));
    // The figures are the variant's, as its summary has them, named for a screen reader.
    const TResultsSummary &summary = d->Comparison().Summary(1);
    ASSERT_EQ(summary.State, TResultsSummary::Current);
    const int sfpRow = d->RowOf("sfpv");
    QTableWidgetItem *sfp = table->item(sfpRow, 1);
    sfpv700 = summary.Find("sfpv")->Value;
    EXPECT_TRUE(sfp->text().startsWith(sfpv700 + " kW/(m³/s)")) << sfp->text().toStdString();
    EXPECT_NE(table->item(sfpRow, 0)->text(), sfp->text()) << "the two sizes differ";
    EXPECT_TRUE(sfp->data(Qt::AccessibleTextRole).toString().startsWith("SFPv, Variant 2: " + sfpv700));
    // The best of the row: the star and bold type, not colour alone.
    const std::vector<TComparisonRow> rows = d->Comparison().Rows();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(table->item(sfpRow, i)->text().endsWith("★"), bool(rows[sfpRow].Best[i])) << i;
      EXPECT_EQ(table->item(sfpRow, i)->font().bold(), bool(rows[sfpRow].Best[i])) << i;
    }
    EXPECT_TRUE(rows[sfpRow].Best[1]) << "the larger size has the lower SFP";
    // A choice the compact series does not let change is not edited.
    EXPECT_FALSE(table->item(d->RowOf("fklass_sa"), 1)->flags() & Qt::ItemIsEditable);
    // The printed page.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("compare.pdf");
    WriteReportPdf(d->Document(), pdf);
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains("Jämförelse av varianter"));
    EXPECT_TRUE(page.contains(QRegularExpression("Storlek +550 +700")));
    EXPECT_TRUE(page.contains(QRegularExpression("SFPv .*" + QRegularExpression::escape(sfpv700) + " ★")));
    EXPECT_FALSE(page.contains('\f' + QString("Jämförelse"))) << "one page";
    // Chosen: the second variant becomes the unit.
    variantStamp = d->Comparison().Session(1).ContentStamp();
    table->setCurrentCell(sfpRow, 1);
    QTest::mouseClick(d->findChild<QPushButton *>("btnChoose"), Qt::LeftButton);
    checked = true;
  });
  w->findChild<QAction *>("actCompareVariants")->trigger();
  ASSERT_TRUE(answer.Answered());
  ASSERT_TRUE(checked);
  TAggregate *a = w->Aggregate();
  EXPECT_EQ(a->Size(), "700");
  EXPECT_EQ(ContentDigest(*a), variantStamp) << "the unit's inputs are the copy's";
  EXPECT_FALSE(w->NeedsRecalc()) << "with the variant's results";
  EXPECT_EQ(w->ResultsPanel()->ValueText("sfpv"), sfpv700 + " kW/(m³/s)");
  ASSERT_EQ(w->UndoStack()->count(), commands + 1);
  EXPECT_EQ(w->findChild<QAction *>("actUndo")->text(), "&Ångra välja variant");
  w->findChild<QAction *>("actUndo")->trigger();
  EXPECT_EQ(ContentDigest(*a), before);
  EXPECT_EQ(a->Size(), "550");
  w->findChild<QAction *>("actRedo")->trigger();
  EXPECT_EQ(ContentDigest(*a), variantStamp);
  CloseWithoutSaving(w);
}

// The dialog in Swedish, English and Danish: no letter twice, every control named; pictures
// in Swedish and English where nothing is cut.
TEST_F(CompareWindow, TheDialogReadsInEveryLanguage) {
  auto w = OpenUnit("LC 02");
  TFormTranslator::Install();
  bool done = false;
  TDialogAnswer answer([&](QWidget *dialog) {
    auto *d = qobject_cast<TfmCompare *>(dialog);
    ASSERT_NE(d, nullptr);
    const TCloser closer{d};
    d->AddVariant();
    d->ChangeChoice(1, "size", "700");
    d->ChangeChoice(2, "heater", "2");
    for (const QString language : {"sv", "en", "da"}) {
      SetLanguage(IndexOfLanguage(language));
      TFormTranslator::LanguageChanged();
      QApplication::processEvents();
      d->layout()->activate();
      SCOPED_TRACE(language.toStdString());
      EXPECT_EQ(WindowCheck::DuplicateMnemonics(d).join("; ").toStdString(), "");
      EXPECT_EQ(WindowCheck::Problems(d), QStringList());
      EXPECT_EQ(WindowCheck::DuplicateMenuMnemonics(w.get()).join("; ").toStdString(), "");
      if (language == "da") continue;
      EXPECT_EQ(d->windowTitle(), language == "sv" ? "Jämför varianter" : "Compare variants");
      // Every caption and figure has room: nothing is cut.
      QTableWidget *table = d->Table();
      for (int r = 0; r < table->rowCount(); ++r) {
        const QString caption = table->verticalHeaderItem(r)->text();
        EXPECT_GE(table->verticalHeader()->width(), table->fontMetrics().horizontalAdvance(caption) + 6)
            << caption.toStdString();
        for (int c = 0; c < table->columnCount(); ++c) {
          const QString text = table->item(r, c)->text();
          if (text.contains(' ') && r < d->RowOf("flow_sa")) continue; // a choice's name may wrap
          EXPECT_GE(table->columnWidth(c), table->fontMetrics().horizontalAdvance(text) + 6)
              << r << "," << c << " " << text.toStdString();
        }
      }
      for (QPushButton *b : d->findChildren<QPushButton *>()) EXPECT_GE(b->width(), b->sizeHint().width());
      const QString file = ScreenshotFolder() + "/compare_" + language + ".png";
      EXPECT_TRUE(d->grab().save(file)) << file.toStdString();
    }
    SetLanguage(IndexOfLanguage("sv"));
    TFormTranslator::LanguageChanged();
    QApplication::processEvents();
    done = true;
    d->reject();
  });
  w->findChild<QAction *>("actCompareVariants")->trigger();
  EXPECT_TRUE(done);
  CloseWithoutSaving(w);
}

// The size chart takes the arrow keys: each press one step to the next fitting size, one
// command of the history.
TEST_F(CompareWindow, TheSizeChartMovesWithTheArrowKeys) {
  auto w = OpenUnit("LC 03");
  TAggregate *a = w->Aggregate();
  TSizeChart *chart = w->SizeChart();
  EXPECT_EQ(chart->focusPolicy(), Qt::StrongFocus);
  EXPECT_TRUE(chart->accessibleDescription().startsWith("Vald storlek: 550.")) << chart->accessibleDescription().toStdString();
  chart->setFocus();
  const int commands = w->UndoStack()->count();
  struct TCase {
    Qt::Key Key;
    const char *Size;
  } cases[] = {{Qt::Key_Right, "700"}, {Qt::Key_Up, "1000"}, {Qt::Key_Up, "1000"}, {Qt::Key_Left, "700"},
               {Qt::Key_Down, "550"},  {Qt::Key_Home, "350"}, {Qt::Key_End, "1000"}};
  int moves = 0;
  QString last = a->Size();
  for (const TCase &c : cases) {
    QTest::keyClick(chart, c.Key);
    EXPECT_EQ(a->Size(), c.Size) << c.Key;
    moves += a->Size() != last;
    last = a->Size();
  }
  EXPECT_EQ(w->UndoStack()->count(), commands + moves) << "one command per step";
  EXPECT_EQ(w->UndoStack()->text(w->UndoStack()->count() - 1), "välja storlek");
  EXPECT_TRUE(chart->accessibleDescription().startsWith("Vald storlek: 1000."));
  CloseWithoutSaving(w);
}
