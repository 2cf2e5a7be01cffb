#pragma once
// What the tests of the LCC and energy panels and of the settings dialog share: features
// switched on through the configuration, a main window on a new unit, fields typed into.
#include "testenv.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "project/projects.h"
#include "sys/config.h"
#include "sys/sysfunc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMap>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace PanelTest {

template <typename T> T *Child(QObject *w, const QString &name) {
  T *c = w->findChild<T *>(name);
  EXPECT_NE(c, nullptr) << name.toStdString();
  return c;
}

// Switches the LCC and energy features as a company does, in the settings file.
inline void Features(bool lcc, bool energy) {
  Config().Write("CONFIG", "LccEnabled", lcc ? "1" : "0");
  Config().Write("CONFIG", "EnergyEnabled", energy ? "1" : "0");
  Config().ReadFeatureSwitches();
}

// Types into a field and leaves it with Return, as a person does.
inline void Enter(QObject *w, const QString &name, const QString &text) {
  QLineEdit *e = Child<QLineEdit>(w, name);
  if (!e) return;
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Return);
}

// The settings file as it was when made, written back when it goes: a test changes the
// user's defaults and feature switches without leaving them to the next.
class TSettingsSnapshot {
public:
  TSettingsSnapshot() {
    Config().Reload();
    QSettings s(Config().FileName(), QSettings::IniFormat);
    for (const QString &key : s.allKeys()) {
      const QVariant v = s.value(key);
      // "0,75" unquoted reads as a list: it is one value.
      FValues[key] = v.typeId() == QMetaType::QStringList ? QVariant(v.toStringList().join(',')) : v;
    }
    FUnit = Config().FlowUnit();
  }
  ~TSettingsSnapshot() {
    {
      QSettings s(Config().FileName(), QSettings::IniFormat);
      s.clear();
      for (auto it = FValues.begin(); it != FValues.end(); ++it) s.setValue(it.key(), it.value());
      s.sync();
    }
    Config().Reload();
    Config().ReadFeatureSwitches();
    Config().SetFlowUnit(FUnit);
  }

private:
  QMap<QString, QVariant> FValues;
  TFlowUnit FUnit;
};

// Types into a field without pressing Return (which in a dialog presses its default button);
// the field keeps the focus.
inline void Type(QObject *w, const QString &name, const QString &text) {
  QLineEdit *e = Child<QLineEdit>(w, name);
  if (!e) return;
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

inline QString ScreenshotFolder() {
  const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
  QDir().mkpath(dir);
  return dir;
}

inline std::unique_ptr<TfMain> Open(QWidget *browser, int aggId, const QString &name) {
  auto w = std::make_unique<TfMain>(2, aggId, "Hus", name, browser);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  return w;
}

} // namespace PanelTest
