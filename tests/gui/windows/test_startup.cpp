// The splash screen of start-up and the trace window of debug mode.
#include "qtprint.h"

#include "gui/startup/splashscreen.h"
#include "gui/startup/tracewindow.h"
#include "sys/config.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Splash, ShowsVersionAndWebAddressAndClosesItselfWhenClicked) {
  Config().Write("CONFIG", "WebAddress", "https://www.example.com/ventilation");
  QPointer<TfmSplash> splash = new TfmSplash;
  splash->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.data()));
  EXPECT_EQ(splash->size(), QSize(447, 391));
  EXPECT_EQ(splash->findChild<QLabel *>("lblVersion")->text(),
            "Solvo Designer Version " + TConfig::GetApplicationVersion());
  EXPECT_EQ(splash->findChild<QLabel *>("lblWeb")->text(), "https://www.example.com/ventilation");
  EXPECT_FALSE(splash->findChild<QLabel *>("imgSplash")->pixmap().isNull());
  // Its timer closes it after three seconds.
  QTimer *timer = splash->findChild<QTimer *>();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 3000);
  // A click on the picture closes it at once, and it frees itself.
  QTest::mouseClick(splash->findChild<QLabel *>("imgSplash"), Qt::LeftButton, {}, QPoint(200, 100));
  QTest::qWait(20);
  EXPECT_TRUE(splash.isNull());
  Config().RemoveValue("CONFIG", "WebAddress");
}

TEST(Splash, OnlyAWebAddressFromTheSettingIsShown) {
  // The setting is handed to the shell when clicked: nothing but http and https.
  const struct {
    const char *Setting, *Shown;
  } cases[] = {{"https://solvo.example", "https://solvo.example"},
               {"  http://www.example.com  ", "http://www.example.com"},
               {"file:///etc/passwd", ""},
               {"javascript:alert(1)", ""},
               {"www.example.com", ""},
               {"https://", ""},
               {"-h", ""}};
  for (const auto &c : cases) {
    Config().Write("CONFIG", "WebAddress", c.Setting);
    EXPECT_EQ(TfmSplash::WebAddress(), c.Shown) << c.Setting;
  }
  Config().RemoveValue("CONFIG", "WebAddress");
  EXPECT_EQ(TfmSplash::WebAddress(), "https://solvo.example"); // the factory default
}

TEST(TraceWindow, SitsInTheLowerRightQuarterOnTopAndKeepsEveryLine) {
  TTraceWindow trace;
  QPlainTextEdit *memo = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == "TraceWindow") memo = qobject_cast<QPlainTextEdit *>(w);
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(trace.IsVisible());
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(memo->geometry(),
            QRect(screen.width() - work.width() / 4, (work.height() / 4) * 3, work.width() / 4, work.height() / 4));
  EXPECT_TRUE(memo->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(memo->windowType(), Qt::Tool);
  EXPECT_TRUE(memo->isReadOnly());
  for (int i = 0; i < 3; ++i) trace.AddLine(QString("rad %1").arg(i));
  EXPECT_EQ(memo->toPlainText(), "rad 0\nrad 1\nrad 2");
  trace.Show();
  EXPECT_TRUE(trace.IsVisible());
}
