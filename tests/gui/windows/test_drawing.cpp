// The drawing tab of the main window on the offscreen platform: the wheel on the drawing, the
// automatic scale, saving the drawing in each format (read back by independent readers), the
// 3D model and trace buttons.
#include "printtesthelper.h"
#include "dialoghelper.h"
#include "windowcheck.h"
#include "gui/mainwindow/drawingtab.h"
#include "gui/startup/formtranslator.h"
#include "model/aggregate.h"
#include "sys/debuglog.h"
#include "sys/language.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace PrintTest;

namespace {

// One wheel notch on the drawing, as the mouse sends it.
void Turn(TfMain *w, bool down, Qt::KeyboardModifiers modifiers) {
  QWidget *viewport = Child<QScrollArea>(w, "sbDrawing")->viewport();
  const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

class DrawingTab : public TWindowTest {
protected:
  std::unique_ptr<TfMain> OpenOnDrawing(const QString &name = "LB 01") {
    auto w = OpenWithFlows(name);
    w->resize(1000, 640);
    ShowTab(w.get(), "tsDrawing");
    return w;
  }
  TDrawingTab *Tab(TfMain *w) { return w->findChild<TDrawingTab *>("drawingTab"); }
  QTemporaryDir FOut;
};

} // namespace

TEST(DrawingWheel, RulesOfTheWheel) {
  using A = TDrawingWheelAction;
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  struct TCase {
    bool Down;
    Qt::KeyboardModifiers Modifiers;
    bool ScaleEnabled;
    A::TKind Kind;
    int Amount;
  } cases[] = {
      {true, ctrlAlt, true, A::ScaleStep, 1},
      {false, ctrlAlt, true, A::ScaleStep, -1},
      {true, ctrlAlt, false, A::None, 0}, // automatic scale: nothing
      {true, ctrlAlt | Qt::ShiftModifier, true, A::ScaleStep, 1},
      {true, Qt::ControlModifier, true, A::ScrollHorizontal, 20},
      {false, Qt::ControlModifier | Qt::ShiftModifier, false, A::ScrollHorizontal, -100},
      {true, Qt::NoModifier, true, A::ScrollVertical, 20},
      {false, Qt::NoModifier, false, A::ScrollVertical, -20},
      {true, Qt::ShiftModifier, true, A::ScrollVertical, 100},
      {true, Qt::AltModifier, true, A::ScrollVertical, 20},
  };
  for (const TCase &c : cases) {
    const A a = DrawingWheelAction(c.Down, c.Modifiers, c.ScaleEnabled);
    EXPECT_EQ(a.Kind, c.Kind) << int(c.Modifiers) << " " << c.Down;
    EXPECT_EQ(a.Amount, c.Amount) << int(c.Modifiers) << " " << c.Down;
  }
}

// The wheel steps the scale with Ctrl+Alt and scrolls otherwise; with the automatic scale the
// trackbar is disabled and the shortcut does nothing; on another tab the wheel is not taken.
TEST_F(DrawingTab, WheelStepsTheScaleOrScrolls) {
  auto w = OpenOnDrawing();
  QSlider *scale = Child<QSlider>(w.get(), "tbScale");
  QCheckBox *autoScale = Child<QCheckBox>(w.get(), "chkAutoScale");
  autoScale->setChecked(false);
  scale->setValue(1); // 1:10, larger than the window
  QApplication::processEvents();
  EXPECT_EQ(scale->property("tag").toInt(), 10);
  Turn(w.get(), true, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(scale->value(), 2);
  EXPECT_EQ(scale->property("tag").toInt(), 15);
  Turn(w.get(), false, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(scale->value(), 1);
  QScrollArea *area = Child<QScrollArea>(w.get(), "sbDrawing");
  QScrollBar *v = area->verticalScrollBar(), *h = area->horizontalScrollBar();
  ASSERT_GT(v->maximum(), 200);
  ASSERT_GT(h->maximum(), 200);
  Turn(w.get(), true, Qt::NoModifier);
  EXPECT_EQ(v->value(), 20);
  Turn(w.get(), true, Qt::ShiftModifier);
  EXPECT_EQ(v->value(), 120);
  Turn(w.get(), false, Qt::NoModifier);
  EXPECT_EQ(v->value(), 100);
  Turn(w.get(), true, Qt::ControlModifier);
  EXPECT_EQ(h->value(), 20);
  Turn(w.get(), true, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(h->value(), 120);
  EXPECT_EQ(scale->value(), 1);
  // The automatic scale disables the trackbar; Ctrl+Alt then changes nothing.
  autoScale->setChecked(true);
  EXPECT_FALSE(scale->isEnabled());
  Turn(w.get(), true, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(scale->value(), 1);
  autoScale->setChecked(false);
  // Only while the tab is shown.
  ShowTab(w.get(), "tsTechData");
  EXPECT_FALSE(Tab(w.get())->Wheel(true, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_EQ(scale->value(), 1);
  Close(w);
}

// Each format gives a file its own reader opens: Qt's image reader for the raster formats,
// librsvg for SVG, poppler for PDF (the measures as text, a page as a picture). Extensions
// count without regard to case; ".wmf" writes the SVG beside it; anything else writes nothing
// and says so.
TEST_F(DrawingTab, SavesTheDrawingInEachFormat) {
  auto w = OpenOnDrawing();
  TAggregate *a = w->Aggregate();
  Child<QCheckBox>(w.get(), "chkAutoScale")->setChecked(false);
  Child<QSlider>(w.get(), "tbScale")->setValue(3); // 1:20
  TDrawingTab *tab = Tab(w.get());
  ASSERT_NE(tab, nullptr);
  const QString depth = QString::number(a->GetDepth());
  for (const QString name : {"d.jpg", "D.JPG", "d.bmp", "d.png", "d.svg", "d.pdf", "old.wmf"}) {
    SCOPED_TRACE(name.toStdString());
    TMessages messages;
    const QString path = FOut.filePath(name);
    const QString written = tab->SaveDrawingAs(path);
    EXPECT_EQ(messages.Shown, QStringList());
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "wmf") {
      EXPECT_EQ(written, FOut.filePath("old.svg"));
      EXPECT_FALSE(QFile::exists(path));
    } else {
      EXPECT_EQ(written, path);
    }
    ASSERT_TRUE(QFile::exists(written));
    if (ext == "jpg" || ext == "bmp" || ext == "png") {
      const QImage image(written);
      ASSERT_FALSE(image.isNull());
      // 1:20 at 150 dpi: several hundred pixels wide, white round the drawing.
      EXPECT_GT(image.width(), 400);
      EXPECT_GT(image.height(), 150);
      EXPECT_GT(qGray(image.pixel(1, 1)), 240);
      int dark = 0;
      for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) dark += qGray(image.pixel(x, y)) < 100;
      EXPECT_GT(dark, 100);
    } else if (ext == "svg" || ext == "wmf") {
      int rc = -1;
      const QString png = FOut.filePath(name + ".png");
      RunTool("rsvg-convert", {"-o", png, written}, &rc);
      EXPECT_EQ(rc, 0);
      EXPECT_FALSE(QImage(png).isNull());
    } else {
      int rc = -1;
      EXPECT_TRUE(PdfText(written).contains(depth)) << PdfText(written).toStdString();
      RunTool("pdftoppm", {"-png", "-r", "40", "-singlefile", written, FOut.filePath("pdfpage")}, &rc);
      EXPECT_EQ(rc, 0);
      EXPECT_FALSE(QImage(FOut.filePath("pdfpage.png")).isNull());
    }
  }
  // A picture of a saved page, for looking at.
  RunTool("pdftoppm", {"-png", "-r", "60", "-singlefile", FOut.filePath("d.pdf"), ScreenshotFolder() + "/drawing_pdf"});
  for (const QString name : {"d.gif", "d.wmf.txt", "noextension"}) {
    TMessages messages;
    EXPECT_EQ(tab->SaveDrawingAs(FOut.filePath(name)), QString());
    EXPECT_FALSE(QFile::exists(FOut.filePath(name))) << name.toStdString();
    ASSERT_EQ(messages.Shown.size(), 1) << name.toStdString();
    EXPECT_TRUE(messages.Shown[0].contains("jpg, bmp, png, svg")) << messages.Shown[0].toStdString();
  }
  Close(w);
}

namespace {
// Answers the next file dialog with `path`, keeping its title and the file name it proposed.
TDialogAnswer ChooseFile(const QString &path, QString &title, QString &proposed) {
  return TDialogAnswer([path, &title, &proposed](QWidget *dialog) {
    auto *files = qobject_cast<QFileDialog *>(dialog);
    ASSERT_NE(files, nullptr);
    title = files->windowTitle();
    proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
    files->selectFile(path);
    static_cast<QDialog *>(files)->accept();
  });
}
} // namespace

// The context menu's "Spara ritning" opens the save dialog on AggDrawing.jpg and writes the
// chosen file.
TEST_F(DrawingTab, TheContextMenuSavesThroughTheDialog) {
  auto w = OpenOnDrawing();
  QMenu *menu = Tab(w.get())->ContextMenu();
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "Spara ritning");
  EXPECT_EQ(menu->actions()[1]->text(), "Spara som IFC");
  const QString path = FOut.filePath("menu.png");
  QString proposed, title;
  TDialogAnswer answer = ChooseFile(path, title, proposed);
  menu->actions()[0]->trigger();
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(title, "Spara ritning");
  EXPECT_EQ(proposed, "AggDrawing.jpg");
  EXPECT_FALSE(QImage(path).isNull());
  Close(w);
}

// "Spara som IFC" refuses a unit whose results are not current with the session's reason, and
// saves it once calculated, under the name the dialog proposes.
TEST_F(DrawingTab, TheContextMenuSavesIfcOnceCalculated) {
  auto w = OpenOnDrawing();
  QAction *save = Tab(w.get())->ContextMenu()->findChild<QAction *>("actSaveIfc");
  ASSERT_NE(save, nullptr);
  {
    TMessages messages;
    save->trigger();
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_TRUE(messages.Shown[0].contains("Resultaten för aggregatet LB 01 är inte aktuella. Beräkna aggregatet före "
                                           "exporten."))
        << messages.Shown[0].toStdString();
  }
  {
    TMessages messages;
    TModalAnswers modal;
    ASSERT_TRUE(w->RunCalculation(false));
  }
  const QString path = FOut.filePath("unit.ifc");
  QString proposed, title;
  TDialogAnswer answer = ChooseFile(path, title, proposed);
  save->trigger();
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(title, "Spara som IFC");
  EXPECT_EQ(proposed, "Hus - LB 01.ifc");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.startsWith("ISO-10303-21;")) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains("IFCUNITARYEQUIPMENT(")) << text.size();
  Close(w);
}

// "Trace" only in debug mode, writing the section list to the trace; the 3D buttons of both
// tabs open the 3D view of the unit.
TEST_F(DrawingTab, TraceInDebugModeAndThe3DButtons) {
  {
    auto w = OpenOnDrawing();
    EXPECT_FALSE(Child<QPushButton>(w.get(), "btnTrace")->isVisible());
    Close(w);
  }
  TRecordingTrace *trace = RecordingTrace();
  ASSERT_NE(trace, nullptr);
  Debug().SetIsDebugMode(true);
  auto w = OpenOnDrawing("LB 02");
  QPushButton *button = Child<QPushButton>(w.get(), "btnTrace");
  EXPECT_TRUE(button->isVisible());
  trace->Lines.clear();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(trace->Lines.filter("Id=17").isEmpty()) << trace->Lines.join('\n').toStdString();
  Debug().SetIsDebugMode(false);
  for (const char *name : {"btn3DModelDrawing", "btn3DModel"}) {
    SCOPED_TRACE(name);
    ShowTab(w.get(), std::string(name) == "btn3DModel" ? "tsPrint" : "tsDrawing");
    TMessages messages;
    TDialogAnswer answer([](QWidget *dialog) { dialog->close(); }, w.get());
    QTest::mouseClick(Child<QPushButton>(w.get(), name), Qt::LeftButton);
    // The view itself, or the note that it is not there yet.
    (void)QTest::qWaitFor([&] { return answer.Answered() || !messages.Shown.isEmpty(); }, 2000);
    EXPECT_TRUE(answer.Answered() || messages.Shown.value(0) == Tr("3D-vy av aggregat"));
  }
  Close(w);
}

// The tab and its context menu in Swedish and English, for looking at.
TEST_F(DrawingTab, ScreenshotsOfTheTabAndItsMenu) {
  auto w = OpenOnDrawing();
  EXPECT_EQ(WindowCheck::Problems(w.get()), QStringList());
  TFormTranslator::Install();
  for (const QString language : {"sv", "en"}) {
    SetLanguage(IndexOfLanguage(language));
    TFormTranslator::LanguageChanged();
    QApplication::processEvents();
    QMenu *menu = Tab(w.get())->ContextMenu();
    EXPECT_EQ(menu->actions()[0]->text(), language == "sv" ? "Spara ritning" : "Save drawing");
    EXPECT_EQ(menu->actions()[1]->text(), language == "sv" ? "Spara som IFC" : "Save as IFC");
    EXPECT_EQ(Child<QPushButton>(w.get(), "btn3DModelDrawing")->text().remove('&'),
              language == "sv" ? "3D-modell" : "3D model");
    QWidget *image = Child<QWidget>(w.get(), "imgDrawing");
    menu->popup(image->mapToGlobal(QPoint(120, 80)));
    QApplication::processEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->grab().save(QString("%1/drawing_menu_%2.png").arg(ScreenshotFolder(), language)));
    // The window with the menu drawn where it opened.
    QPixmap shot = w->grab();
    {
      QPainter p(&shot);
      p.drawPixmap(w->mapFromGlobal(menu->pos()), menu->grab());
    }
    EXPECT_TRUE(shot.save(QString("%1/drawing_tab_%2.png").arg(ScreenshotFolder(), language)));
    menu->hide();
  }
  SetLanguage(IndexOfLanguage("sv"));
  TFormTranslator::LanguageChanged();
  QApplication::processEvents();
  Close(w);
}
