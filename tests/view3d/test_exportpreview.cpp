// The 3D preview dialog on a real X server (Xvfb, Mesa's software renderer): every size and
// delivery shows without an OpenGL error, the mouse turns the model, and without OpenGL the
// dialog says so and still exports the same DXF as solvo-cli.
#include "testenv.h"

#include "dialoghelper.h"

#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "glscene.h"
#include "gui/startup/formtranslator.h"
#include "gui/view3d/exportpreview.h"
#include "gui/view3d/glpanel.h"
#include "model/aggregate.h"
#include "project/projects.h"
#include "session/designsession.h"
#include "sys/feedback.h"
#include "sys/language.h"
#include "sys/sysfunc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TUnit {
  double flow;
  const char *size;
  int delivery;
};

const TUnit Units[] = {{0.1, "110", 6},  {0.1, "110", 7},  {0.2, "200", 6},  {0.2, "200", 7}, {0.3, "350", 6},
                       {0.3, "350", 7},  {0.5, "550", 6},  {0.5, "550", 7},  {0.9, "700", 6}, {0.9, "700", 7},
                       {1.2, "1000", 6}, {1.2, "1000", 7}, {2.0, "1400", 6}, {2.0, "1400", 7}};

// A saved unit of one size and delivery in a project of its own.
std::unique_ptr<TAggregateEditor> Generate(const TUnit &u, const QString &project) {
  TestEnv::NewProject(project);
  const int id = Projects::NewAggregate("LB 01");
  auto e = std::make_unique<TAggregateEditor>(id, 2, project, "LB 01");
  e->LeaveFlowField(AsIn, u.flow);
  e->LeaveFlowField(AsOut, u.flow);
  e->ChangeDelivery(u.delivery);
  e->Save();
  return e;
}

void SaveScreenshot(QWidget *w, const QString &name) {
  const QString dir = QStringLiteral(SOLVO_SCREENSHOTS);
  QDir().mkpath(dir);
  w->grab().save(dir + "/" + name + ".png");
}

// Not blank: both the white background and the model are in the picture.
bool ShowsSomething(const QImage &image, QString &why) {
  long white = 0, other = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      const QRgb p = image.pixel(x, y);
      (qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250 ? white : other)++;
    }
  why = QString("%1 white, %2 other").arg(white).arg(other);
  return white > 0 && other > (white + other) / 50;
}

class ExportPreview : public ::testing::Test {
protected:
  void SetUp() override {
    TFormTranslator::Install();
    SetLanguage(IndexOfLanguage("sv"));
  }
  void TearDown() override {
    TdlgExportPreviewAggregate::SetForceContextFailure(false);
    TdlgExportPreviewAggregate::SetChooseFileHook(nullptr);
    SetShowInFileManager(nullptr);
    SetLanguage(IndexOfLanguage("sv"));
    TFormTranslator::LanguageChanged();
    dmData().CloseProjectConnection();
  }
  // Shows the dialog and waits until its view has drawn.
  static void ShowAndWait(TdlgExportPreviewAggregate &dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    if (dialog.GLPanel()) {
      QTRY_VERIFY_WITH_TIMEOUT(dialog.GLPanel()->Initialized(), 10000);
    }
    QApplication::processEvents();
  }
};

} // namespace

TEST_F(ExportPreview, EveryUnitShowsWithoutAnOpenGLError) {
  int n = 0;
  for (const TUnit &u : Units) {
    const QString what = QString("size %1 delivery %2").arg(u.size).arg(u.delivery);
    SCOPED_TRACE(what.toStdString());
    auto editor = Generate(u, QString("Vy %1").arg(++n));
    ASSERT_EQ(editor->Aggregate().Size(), u.size);
    TdlgExportPreviewAggregate dialog(editor->Aggregate());
    ShowAndWait(dialog);
    EXPECT_EQ(dialog.windowTitle(), "3D-vy av aggregat");
    ASSERT_NE(dialog.GLPanel(), nullptr) << dialog.NoViewReason().toStdString();
    const QImage frame = dialog.GLPanel()->grabFramebuffer();
    QString why;
    EXPECT_TRUE(ShowsSomething(frame, why)) << why.toStdString();
    EXPECT_EQ(dialog.GLError(), 0u);
    // The corner stays background: the whole unit is in view.
    EXPECT_EQ(frame.pixel(2, 2) & 0xffffff, 0xffffffu);
    EXPECT_EQ(frame.pixel(frame.width() - 3, frame.height() - 3) & 0xffffff, 0xffffffu);

    // A small and a large unit from the front, the side and above, for a person to look at.
    if (QString(u.size) == "110" || QString(u.size) == "1400") {
      const struct {
        const char *name;
        double rotX, rotY;
      } views[] = {{"front", 0, 0}, {"side", 0, 90}, {"above", -90, 0}, {"turned", -25, 35}};
      for (const auto &v : views) {
        dialog.View().FrotX = v.rotX;
        dialog.View().FrotY = v.rotY;
        dialog.GLPanel()->grabFramebuffer().save(
            QStringLiteral(SOLVO_SCREENSHOTS) +
            QString("/view3d_%1_%2_%3.png").arg(u.size).arg(u.delivery).arg(v.name));
        EXPECT_EQ(dialog.GLError(), 0u) << v.name;
      }
      dialog.View().FrotX = dialog.View().FrotY = 0;
    }
    if (n == 7) {
      SaveScreenshot(&dialog, "exportpreview_sv");
      SetLanguage(IndexOfLanguage("en"));
      TFormTranslator::LanguageChanged();
      QApplication::processEvents();
      EXPECT_EQ(dialog.findChild<QPushButton *>("btnDxfExport")->text(), "&DXF export");
      EXPECT_EQ(dialog.findChild<QPushButton *>("btnClose")->text().remove('&'), "Close");
      EXPECT_EQ(dialog.windowTitle(), "3D view of unit");
      SaveScreenshot(&dialog, "exportpreview_en");
      SetLanguage(IndexOfLanguage("sv"));
      TFormTranslator::LanguageChanged();
    }
  }
}

TEST_F(ExportPreview, TheMouseTurnsPansAndZooms) {
  auto editor = Generate({0.5, "550", 7}, "Mus");
  TdlgExportPreviewAggregate dialog(editor->Aggregate());
  ShowAndWait(dialog);
  TsdGLPanel *panel = dialog.GLPanel();
  ASSERT_NE(panel, nullptr);
  const double z0 = dialog.View().FtransZ;
  const QPoint start = panel->rect().center();

  // A click without moving (2 pixels is still a click) leaves the view alone.
  QTest::mousePress(panel, Qt::LeftButton, {}, start);
  QTest::mouseMove(panel, start + QPoint(1, 1));
  QTest::mouseRelease(panel, Qt::LeftButton, {}, start + QPoint(1, 1));
  EXPECT_EQ(dialog.View().FrotY, 0);
  EXPECT_EQ(dialog.View().FrotX, 0);

  // Dragging 40 pixels to the left with the left button turns the model 10° about the vertical.
  QTest::mousePress(panel, Qt::LeftButton, {}, start);
  QTest::mouseMove(panel, start + QPoint(-40, 0));
  QTest::mouseRelease(panel, Qt::LeftButton, {}, start + QPoint(-40, 0));
  EXPECT_NEAR(dialog.View().FrotY, 10, 1e-9);
  EXPECT_NEAR(dialog.View().FtransZ, z0, 1e-9);

  // The wheel: one notch moves the model two units away.
  QWheelEvent wheel(QPointF(start), QPointF(panel->mapToGlobal(start)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(panel, &wheel);
  EXPECT_NEAR(dialog.View().FtransZ, z0 + 2, 1e-9);
  QString why;
  EXPECT_TRUE(ShowsSomething(panel->grabFramebuffer(), why)) << why.toStdString();
  EXPECT_EQ(dialog.GLError(), 0u);

  // "Stäng" closes with the OK result.
  QSignalSpy accepted(&dialog, &QDialog::accepted);
  dialog.findChild<QPushButton *>("btnClose")->click();
  EXPECT_EQ(accepted.count(), 1);
}

TEST_F(ExportPreview, WithoutOpenGLTheDialogSaysSoAndExportsTheSameDxfAsTheCli) {
  auto editor = Generate({1.2, "1000", 6}, "Utan GL");
  TdlgExportPreviewAggregate::SetForceContextFailure(true);
  QString proposed;
  const QString file = TestEnv::HomeFolder() + "/dialog.dxf";
  QFile::remove(file);
  TdlgExportPreviewAggregate::SetChooseFileHook([&](const QString &p) {
    proposed = p;
    return file;
  });
  QString shown;
  SetShowInFileManager([&](const QString &path) {
    shown = path;
    return true;
  });
  TdlgExportPreviewAggregate dialog(editor->Aggregate());
  ShowAndWait(dialog);
  EXPECT_EQ(dialog.GLPanel(), nullptr);
  auto *message = dialog.findChild<QLabel *>("lbNoView");
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->isVisible());
  EXPECT_TRUE(message->text().contains("OpenGL")) << message->text().toStdString();
  EXPECT_TRUE(message->text().contains("DXF")) << message->text().toStdString();
  SaveScreenshot(&dialog, "exportpreview_nogl_sv");
  SetLanguage(IndexOfLanguage("en"));
  TFormTranslator::LanguageChanged();
  QApplication::processEvents();
  EXPECT_TRUE(message->text().contains("could not be started")) << message->text().toStdString();
  SaveScreenshot(&dialog, "exportpreview_nogl_en");
  SetLanguage(IndexOfLanguage("sv"));
  TFormTranslator::LanguageChanged();
  QApplication::processEvents();

  dialog.findChild<QPushButton *>("btnDxfExport")->click();
  EXPECT_EQ(proposed, "Utan GL - LB 01.dxf");
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_EQ(shown, file);

  // solvo-cli's DXF of the same unit: the same lines but the comment's time stamp.
  const QString cliFile = TestEnv::HomeFolder() + "/cli.dxf";
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("SOLVO_HOME");
  cli.setProcessEnvironment(env);
  cli.start(SOLVO_CLI, {"--home", TestEnv::HomeFolder(), "agg", "dxf", "Utan GL", "LB 01", "--out", cliFile});
  ASSERT_TRUE(cli.waitForFinished(60000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  auto lines = [](const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList l = QString::fromLatin1(f.readAll()).split("\r\n");
    if (l.size() > 1 && l[0] == "999") l[1].clear();
    return l;
  };
  const QStringList mine = lines(file), theirs = lines(cliFile);
  EXPECT_GT(mine.size(), 100);
  EXPECT_TRUE(mine == theirs) << mine.size() << " against " << theirs.size() << " lines";

  // A file that cannot be written: the error is shown, the preview stays, nothing is written
  // and nothing is shown in the file manager.
  const QString bad = TestEnv::HomeFolder() + "/no such folder/x.dxf";
  TdlgExportPreviewAggregate::SetChooseFileHook([&](const QString &) { return bad; });
  shown.clear();
  TDialogAnswer answer([](QWidget *d) { ClickButton(d, "OK"); }, &dialog);
  dialog.findChild<QPushButton *>("btnDxfExport")->click();
  EXPECT_TRUE(answer.Answered());
  EXPECT_TRUE(answer.Text().contains("x.dxf")) << answer.Text().toStdString();
  EXPECT_FALSE(QFile::exists(bad));
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_TRUE(dialog.isVisible());
}

// "Spara som IFC" beside the DXF export, only with a design session (it needs current
// results): refused with the session's reason before the calculation, written after it.
TEST_F(ExportPreview, SavesIfcBesideTheDxfWithCurrentResults) {
  Generate({0.5, "550", 7}, "IFC");
  TdlgExportPreviewAggregate::SetForceContextFailure(true);
  SetShowInFileManager([](const QString &) { return true; });
  const auto session = TDesignSession::Open("IFC", "LB 01");
  {
    TdlgExportPreviewAggregate plain(session->Aggregate());
    EXPECT_TRUE(plain.findChild<QPushButton *>("btnIfcExport")->isHidden());
  }
  const QString file = TestEnv::HomeFolder() + "/dialog.ifc";
  QFile::remove(file);
  QString proposed;
  TdlgExportPreviewAggregate::SetChooseFileHook([&](const QString &p) {
    proposed = p;
    return file;
  });
  TdlgExportPreviewAggregate dialog(session->Aggregate(), nullptr, session.get());
  ShowAndWait(dialog);
  QPushButton *button = dialog.findChild<QPushButton *>("btnIfcExport");
  ASSERT_TRUE(button->isVisible());
  EXPECT_EQ(button->text(), "Spara som &IFC");
  SaveScreenshot(&dialog, "exportpreview_ifc_sv");
  {
    TDialogAnswer answer([](QWidget *d) { ClickButton(d, "OK"); }, &dialog);
    button->click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(answer.Text().contains("inte aktuella")) << answer.Text().toStdString();
    EXPECT_FALSE(QFile::exists(file));
  }
  TSilentFeedback quiet;
  session->Calculate(quiet);
  button->click();
  EXPECT_EQ(proposed, "IFC - LB 01.ifc");
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().contains("IFCDISTRIBUTIONPORT("));
}

TEST_F(ExportPreview, OpenedTwiceTheModelStandsInTheSamePlace) {
  auto editor = Generate({0.3, "350", 7}, "Två gånger");
  QImage first, second;
  for (QImage *picture : {&first, &second}) {
    TdlgExportPreviewAggregate dialog(editor->Aggregate());
    ShowAndWait(dialog);
    ASSERT_NE(dialog.GLPanel(), nullptr);
    *picture = dialog.GLPanel()->grabFramebuffer();
  }
  EXPECT_EQ(first, second);
}
