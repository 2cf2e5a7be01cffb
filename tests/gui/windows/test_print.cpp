// The print tab of the main window on the offscreen platform: the price fields, the report
// choices and the button they enable, and the print action from the question about a
// calculation to the written file, read back with pdftotext and compared with solvo-cli.
#include "printtesthelper.h"
#include "windowcheck.h"
#include "calc/barchart.h"
#include "chartwriter.h"
#include "data/datamodule.h"
#include "gui/print/printpage.h"
#include "gui/startup/formtranslator.h"
#include "model/aggregate.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/formats.h"
#include "sys/language.h"
#include "sys/paths.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace PrintTest;

namespace {

const char *const ReportBoxNames[] = {"chkMaterial", "chkKalkyl", "chkTechnical", "chkMattSkiss",
                                      "chkLcc",      "chkEnergy", "chkEkodesign", "chkFanCurve"};

// The feature switches for one test.
class TFeatures {
public:
  TFeatures(bool price, bool lcc, bool energy) {
    Config().SetPriceMode(price);
    Config().SetLccEnabled(lcc);
    Config().SetEnergyEnabled(energy);
  }
  ~TFeatures() {
    Config().SetPriceMode(false);
    Config().SetLccEnabled(false);
    Config().SetEnergyEnabled(false);
  }
};

// The system connection on a copy whose price list ends on `lastDay`, for the test's lifetime.
class TPriceListEnding {
public:
  explicit TPriceListEnding(const QString &lastDay) {
    const QString file = FDir.filePath("SysData.fdb");
    EXPECT_TRUE(QFile::copy(Paths::SysDataFile(), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "printtest-prices");
      db.setDatabaseName(file);
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.prepare("update price_list set prod_text = ? where prod_kod = 'GILTIG-TOM'"));
      q.addBindValue(lastDay);
      EXPECT_TRUE(q.exec());
      db.close();
    }
    QSqlDatabase::removeDatabase("printtest-prices");
    dmData().CloseAdminSysConnection();
    dmData().SysConnection().Open(file);
  }
  ~TPriceListEnding() {
    dmData().CloseAdminSysConnection();
    dmData().SysConnection().Open(Paths::SysDataFile());
  }

private:
  QTemporaryDir FDir;
};

class PrintTab : public TWindowTest {
protected:
  void Check(TfMain *w, std::initializer_list<const char *> boxes, const char *destination) {
    for (const char *name : ReportBoxNames) Child<QCheckBox>(w, name)->setChecked(false);
    for (const char *name : boxes) Child<QCheckBox>(w, name)->setChecked(true);
    Child<QRadioButton>(w, destination)->setChecked(true);
  }
  void Print(TfMain *w) {
    QPushButton *print = Child<QPushButton>(w, "btnPrint");
    ASSERT_TRUE(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    QApplication::processEvents();
  }
  QTemporaryDir FOut;
};

} // namespace

// The boxes in their order, the button enabled exactly while one is checked, the screen as the
// first destination; the cost calculation, LCC and energy only with their switches.
TEST_F(PrintTab, TheButtonFollowsTheChoices) {
  {
    auto w = OpenWithFlows("LB 02");
    ShowTab(w.get(), "tsPrint");
    for (const char *hidden : {"chkKalkyl", "chkLcc", "chkEnergy", "grpPrice"})
      EXPECT_FALSE(Child<QWidget>(w.get(), hidden)->isVisible()) << hidden;
    Close(w);
  }
  const TFeatures all(true, true, true);
  auto w = OpenWithFlows();
  ShowTab(w.get(), "tsPrint");
  QStringList captions;
  for (const char *name : ReportBoxNames) captions << Child<QCheckBox>(w.get(), name)->text().remove('&');
  EXPECT_EQ(captions, (QStringList{"Materialspecifikation", "Kalkyl", "Tekniska Data", "Måttskiss", "LCC", "Energi",
                                   "Ekodesign", "Fläktkurvor"}));
  QStringList destinations;
  for (QRadioButton *r : Child<QGroupBox>(w.get(), "grpOutput")->findChildren<QRadioButton *>())
    destinations << r->text().remove('&');
  EXPECT_EQ(destinations, (QStringList{"Skriv till skärm", "Skriv till PDF-Fil", "Skriv till RTF-Fil",
                                       "Skriv till TXT-Fil", "Skriv till skrivare", "Skicka som e-post"}));
  EXPECT_TRUE(Child<QRadioButton>(w.get(), "rbPreview")->isChecked());
  QPushButton *print = Child<QPushButton>(w.get(), "btnPrint");
  EXPECT_FALSE(print->isEnabled());
  auto *page = w->findChild<TPrintPage *>();
  ASSERT_NE(page, nullptr);
  // Each box alone enables the button and gives its report type; all off disables it again.
  for (int i = 0; i < 8; ++i) {
    QCheckBox *box = Child<QCheckBox>(w.get(), ReportBoxNames[i]);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_TRUE(print->isEnabled()) << ReportBoxNames[i];
    EXPECT_EQ(page->CheckedReports(), TReportTypes{TReportType(i)});
    box->setChecked(false);
    EXPECT_FALSE(print->isEnabled()) << ReportBoxNames[i];
  }
  Child<QCheckBox>(w.get(), "chkTechnical")->setChecked(true);
  Child<QCheckBox>(w.get(), "chkFanCurve")->setChecked(true);
  Child<QCheckBox>(w.get(), "chkTechnical")->setChecked(false);
  EXPECT_TRUE(print->isEnabled());
  const std::pair<const char *, TOutputMethod> methods[] = {{"rbPreview", omPreview}, {"rbPdf", omPdf},
                                                            {"rbRtf", omRtf},         {"rbTxt", omTxt},
                                                            {"rbPrinter", omPrint},   {"rbMail", omMail}};
  for (const auto &[name, method] : methods) {
    Child<QRadioButton>(w.get(), name)->setChecked(true);
    EXPECT_EQ(page->OutputMethod(), method) << name;
  }
  Close(w);
}

// On entering: whole numbers, the load metre as a number, empty for 0; on leaving they are read
// back, what is no number as 0, and a refused value is shown with the field showing the old one.
TEST_F(PrintTab, PriceFieldsShowAndTakeTheAggregatesValues) {
  const TFeatures price(true, false, false);
  auto w = OpenWithFlows();
  TAggregate *a = w->Aggregate();
  ShowTab(w.get(), "tsPrint");
  for (const char *name : {"edDiscount", "edShipping", "edLoadMeter"})
    EXPECT_TRUE(Child<QLineEdit>(w.get(), name)->text().isEmpty()) << name;
  ShowTab(w.get(), "tsDrawing");
  a->SetPriceDiscountPercent(12);
  a->SetShippingCost(1500);
  a->SetCostPerLoadMeter(2.5);
  ShowTab(w.get(), "tsPrint");
  EXPECT_EQ(Child<QLineEdit>(w.get(), "edDiscount")->text(), "12");
  EXPECT_EQ(Child<QLineEdit>(w.get(), "edShipping")->text(), "1500");
  EXPECT_EQ(Child<QLineEdit>(w.get(), "edLoadMeter")->text(), FormatFloat("0.##", 2.5));
  struct TCase {
    const char *Discount, *Shipping, *LoadMeter;
    double WantDiscount, WantShipping, WantLoadMeter;
  } cases[] = {{"15", "2000", "3.75", 15, 2000, 3.75}, {"", "", "", 0, 0, 0}, {"7", "0", "0", 7, 0, 0}};
  for (const TCase &c : cases) {
    Enter(w.get(), "edDiscount", c.Discount);
    Enter(w.get(), "edShipping", c.Shipping);
    Child<QLineEdit>(w.get(), "edLoadMeter")->setText(c.LoadMeter);
    ShowTab(w.get(), "tsDrawing");
    EXPECT_DOUBLE_EQ(a->PriceDiscountPercent(), c.WantDiscount) << c.Discount;
    EXPECT_DOUBLE_EQ(a->ShippingCost(), c.WantShipping) << c.Shipping;
    EXPECT_DOUBLE_EQ(a->CostPerLoadMeter(), c.WantLoadMeter) << c.LoadMeter;
    ShowTab(w.get(), "tsPrint");
  }
  // 150 per cent is refused: the message, and the field shows what the unit holds.
  {
    TMessages messages;
    Enter(w.get(), "edDiscount", "150");
    ShowTab(w.get(), "tsDrawing");
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_TRUE(messages.Shown[0].contains(Tr("Rabatt"))) << messages.Shown[0].toStdString();
    EXPECT_DOUBLE_EQ(a->PriceDiscountPercent(), 7);
  }
  ShowTab(w.get(), "tsPrint");
  EXPECT_EQ(Child<QLineEdit>(w.get(), "edDiscount")->text(), "7");
  Close(w);
}

// The road: nothing calculated, "Beräkna nu", the fan choices and the verdict, the file dialog
// proposing Project_Unit.pdf, the PDF with the chosen reports; no picture file is left and the
// cursor is the ordinary one again.
TEST_F(PrintTab, NothingCalculatedCalculateNowWritesThePdf) {
  auto w = OpenWithFlows();
  ShowTab(w.get(), "tsPrint");
  Check(w.get(), {"chkTechnical", "chkMattSkiss", "chkFanCurve"}, "rbPdf");
  EXPECT_FALSE(w->CalcHasBeenDone());
  const QString pdf = FOut.filePath("road.pdf");
  TMessages messages;
  messages.Answer(Tr("Beräkna nu"));
  messages.Answer(Tr("OK"));
  TModalAnswers modal;
  modal.SavePath = pdf;
  QStringList picturesDuringRun;
  modal.WhileFileDialog = [&] { picturesDuringRun = ReportPictures(); };
  Print(w.get());
  ASSERT_GE(messages.Shown.size(), 2);
  EXPECT_EQ(messages.Shown[0], Tr("Beräkningar har inte utförts. Vill du göra det nu?"));
  EXPECT_EQ(messages.Buttons[0], (QStringList{Tr("Beräkna nu"), Tr("Avbryt")}));
  EXPECT_TRUE(messages.Shown[1].startsWith("Aggregatet uppfyller")) << messages.Shown[1].toStdString();
  EXPECT_EQ(messages.Shown.size(), 2) << messages.Shown.join(" | ").toStdString();
  EXPECT_EQ(modal.FanChoices, 2);
  EXPECT_TRUE(w->CalcHasBeenDone());
  EXPECT_EQ(modal.FileDialogs, 1);
  EXPECT_EQ(QFileInfo(modal.Proposed).fileName(), "Hus_LB 01.pdf");
  ASSERT_TRUE(QFile::exists(pdf));
  const QString text = PdfText(pdf);
  for (const char *title : {"Tekniska Data", "Måttskiss", "Fläktkurvor"}) EXPECT_TRUE(text.contains(title)) << title;
  EXPECT_TRUE(text.contains("LB 01"));
  // The first page as a picture, for looking at.
  RunTool("pdftoppm", {"-png", "-r", "60", "-f", "1", "-singlefile", pdf, ScreenshotFolder() + "/print_report_page1"});
  EXPECT_FALSE(picturesDuringRun.isEmpty()); // the drawing and the charts existed while it ran
  EXPECT_EQ(ReportPictures(), QStringList());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Calculated now: the next print asks nothing and the preview shows the pages.
  Check(w.get(), {"chkMattSkiss"}, "rbPreview");
  messages.Shown.clear();
  Print(w.get());
  EXPECT_EQ(messages.Shown, QStringList());
  EXPECT_EQ(modal.Previews, 1);
  EXPECT_GE(modal.PreviewPages, 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  Close(w);
}

// "Avbryt" prints nothing, in debug mode too: old results are never printed as current.
TEST_F(PrintTab, CancellingTheCalculationPrintsNothing) {
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "normal");
    ASSERT_NE(RecordingTrace(), nullptr);
    Debug().SetIsDebugMode(debug);
    auto w = OpenWithFlows(debug ? "LB 02" : "LB 01");
    ShowTab(w.get(), "tsPrint");
    Check(w.get(), {"chkMattSkiss"}, "rbPdf");
    const QString pdf = FOut.filePath(debug ? "debug.pdf" : "normal.pdf");
    TMessages messages;
    messages.Answer(Tr("Avbryt"));
    TModalAnswers modal;
    modal.SavePath = pdf;
    Print(w.get());
    EXPECT_EQ(messages.Shown.value(0), Tr("Beräkningar har inte utförts. Vill du göra det nu?"));
    EXPECT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(modal.FanChoices, 0);
    EXPECT_FALSE(w->CalcHasBeenDone());
    EXPECT_EQ(modal.FileDialogs, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    Close(w);
  }
  Debug().SetIsDebugMode(false);
}

// The cost calculation asks first when the price list has run out; "Avbryt" stops there, and
// a valid list asks nothing.
TEST_F(PrintTab, AnOutdatedPriceListAsksFirst) {
  const TFeatures price(true, false, false);
  auto w = OpenWithFlows();
  {
    TMessages messages;
    TModalAnswers modal;
    ASSERT_TRUE(w->RunCalculation(false));
  }
  ShowTab(w.get(), "tsPrint");
  Check(w.get(), {"chkKalkyl"}, "rbPdf");
  {
    const TPriceListEnding outdated("2020-01-31");
    for (const bool useOld : {false, true}) {
      TMessages messages;
      messages.Answer(useOld ? Tr("Använd gamla prislistan") : Tr("Avbryt"));
      TModalAnswers modal;
      modal.SavePath = FOut.filePath(useOld ? "old.pdf" : "none.pdf");
      Print(w.get());
      ASSERT_EQ(messages.Shown.size(), 1) << messages.Shown.join(" | ").toStdString();
      EXPECT_EQ(messages.Shown[0], Tr("Prislistans giltighetsdatum har passerats.") + "\n" +
                                       Tr("Prislistan är gammal, du bör läsa in en nyare via menyn Vertyg > Läs in "
                                          "prislista."));
      EXPECT_EQ(messages.Buttons[0], (QStringList{Tr("Använd gamla prislistan"), Tr("Avbryt")}));
      EXPECT_EQ(modal.FileDialogs, useOld ? 1 : 0);
      EXPECT_EQ(QFile::exists(modal.SavePath), useOld);
      if (useOld) EXPECT_TRUE(PdfText(modal.SavePath).contains("Kalkyl"));
    }
  }
  // The delivered list is valid: no question.
  TMessages messages;
  TModalAnswers modal;
  modal.SavePath = FOut.filePath("valid.pdf");
  Print(w.get());
  EXPECT_EQ(messages.Shown, QStringList());
  EXPECT_TRUE(QFile::exists(modal.SavePath));
  Close(w);
}

// A stop during the preparation and a file that cannot be written both leave no picture
// behind and give the cursor back; the stop says nothing, the failure shows its error.
TEST_F(PrintTab, PicturesAreRemovedWhenAStepFails) {
  auto w = OpenWithFlows();
  {
    TMessages messages;
    TModalAnswers modal;
    ASSERT_TRUE(w->RunCalculation(false));
  }
  ShowTab(w.get(), "tsPrint");
  Check(w.get(), {"chkTechnical", "chkFanCurve", "chkMattSkiss"}, "rbPdf");
  {
    // "Avbryt" once the drawing's step shows: the charts of the earlier steps exist then.
    TMessages messages;
    TModalAnswers modal;
    modal.SavePath = FOut.filePath("stopped.pdf");
    const QString drawingStep = Format(Tr("Förbereder %s..."), {ReportTitle(rtMattSkiss)});
    modal.CancelWhen = [&](const QString &status) { return status == drawingStep; };
    Print(w.get());
    EXPECT_EQ(modal.Cancels, 1);
    EXPECT_EQ(messages.Shown, QStringList());
    EXPECT_EQ(modal.FileDialogs, 0);
    EXPECT_FALSE(QFile::exists(modal.SavePath));
    EXPECT_EQ(ReportPictures(), QStringList());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  {
    // A folder nobody may write in, not even root (sysfs; /proc would make the file dialog read
    // files that never end): the run fails after the preparation.
    TMessages messages;
    TModalAnswers modal;
    modal.SavePath = "/sys/solvo-print-test.pdf";
    QStringList picturesDuringRun;
    modal.WhileFileDialog = [&] { picturesDuringRun = ReportPictures(); };
    Print(w.get());
    EXPECT_EQ(modal.FileDialogs, 1);
    EXPECT_FALSE(picturesDuringRun.isEmpty());
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_TRUE(messages.Shown[0].contains("solvo-print-test.pdf")) << messages.Shown[0].toStdString();
    EXPECT_EQ(ReportPictures(), QStringList());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // The window stays usable: the next run writes its file.
  TMessages messages;
  TModalAnswers modal;
  modal.SavePath = FOut.filePath("after.pdf");
  Print(w.get());
  EXPECT_TRUE(QFile::exists(modal.SavePath));
  Close(w);
}

// Every report printed from the tab and by solvo-cli from the saved unit: the same text, but
// for the line with the time of printing.
TEST_F(PrintTab, TheSameUnitPrintsLikeSolvoCli) {
  const TFeatures all(true, true, true);
  // The charts of the LCC and energy reports, drawn as the programs draw them.
  RegisterChartWriter();
  const auto noCharts = qScopeGuard([] { SetChartWriter(nullptr); });
  auto w = OpenWithFlows();
  ShowTab(w.get(), "tsPrint");
  Check(w.get(), {}, "rbPdf");
  for (const char *name : ReportBoxNames) Child<QCheckBox>(w.get(), name)->setChecked(true);
  const QString gui = FOut.filePath("gui.pdf");
  {
    TMessages messages;
    messages.Answer(Tr("Beräkna nu"));
    TModalAnswers modal;
    modal.SavePath = gui;
    Print(w.get());
    ASSERT_TRUE(QFile::exists(gui)) << messages.Shown.join(" | ").toStdString();
  }
  ASSERT_TRUE(w->SaveAggregate());
  Close(w);
  const QString cli = FOut.filePath("cli.pdf");
  QProcess p;
  p.start(SOLVO_CLI, {"--home", Paths::HomeFolder(), "--lang", "sv", "--features", "price,lcc,energy", "agg", "report",
                      "Hus", "LB 01", "--reports", "all", "--format", "pdf", "--out", cli});
  ASSERT_TRUE(p.waitForFinished(180000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const auto withoutTime = [](const QString &text) {
    QStringList lines = text.split('\n');
    lines.removeIf(
        [](const QString &l) { return l.contains(QRegularExpression("\\d{4}-\\d{2}-\\d{2} \\d{1,2}:\\d{2}")); });
    return lines;
  };
  const QStringList a = withoutTime(PdfText(gui)), b = withoutTime(PdfText(cli));
  EXPECT_GT(a.size(), 100);
  EXPECT_EQ(a, b);
  for (TReportType type : {rtMaterial, rtKalkyl, rtTechnichal, rtMattSkiss, rtEkodesign})
    EXPECT_TRUE(a.join('\n').contains(ReportTitle(type))) << ReportTitle(type).toStdString();
}

// A screen reader finds every control of the tab, each button answers Alt, no letter twice;
// pictures in Swedish and English.
TEST_F(PrintTab, ReadsAloudAndLooksRightInBothLanguages) {
  const TFeatures all(true, true, true);
  auto w = OpenWithFlows();
  ShowTab(w.get(), "tsPrint");
  Child<QCheckBox>(w.get(), "chkTechnical")->setChecked(true);
  EXPECT_EQ(WindowCheck::Problems(w.get()), QStringList());
  EXPECT_EQ(WindowCheck::DuplicateMnemonics(w.get()), QStringList());
  TFormTranslator::Install();
  for (const QString language : {"sv", "en", "da"}) {
    SetLanguage(IndexOfLanguage(language));
    TFormTranslator::LanguageChanged();
    QApplication::processEvents();
    EXPECT_EQ(WindowCheck::Problems(w.get()), QStringList());
    EXPECT_EQ(WindowCheck::DuplicateMnemonics(w.get()).join("\n").toStdString(), "") << language.toStdString();
    if (language == "da") continue;
    const QString expected = language == "sv" ? "Skriv till skärm" : "Show on screen";
    EXPECT_EQ(Child<QRadioButton>(w.get(), "rbPreview")->text().remove('&'), expected);
    for (const QSize size : {QSize(1000, 640), QSize(1280, 720)}) {
      w->resize(size);
      QApplication::processEvents();
      const QString file =
          QString("%1/print_%2_%3x%4.png").arg(ScreenshotFolder(), language).arg(size.width()).arg(size.height());
      EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
    }
  }
  SetLanguage(IndexOfLanguage("sv"));
  TFormTranslator::LanguageChanged();
  QApplication::processEvents();
  Close(w);
}
