// The debug menu's catalogue export in the main window: shown only in debug mode, it asks for
// the file, writes a catalogue that msgfmt accepts and says where it wrote.
#include "dialoghelper.h"
#include "testenv.h"
#include "data/datamodule.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "project/projects.h"
#include "sys/debuglog.h"
#include "sys/translate.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<TfMain> OpenUnit(QWidget *browser) {
  TestEnv::NewProject("Katalog");
  const int id = Projects::NewAggregate("LB 01");
  auto w = std::make_unique<TfMain>(2, id, "Katalog", "LB 01", browser);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  return w;
}

void Close(std::unique_ptr<TfMain> &w) {
  SetMessageDialogHook([](const QString &, const QString &, const QStringList &buttons) {
    return std::max(0, int(buttons.indexOf(Tr("Spara inte"))));
  });
  w->close();
  SetMessageDialogHook(nullptr);
  w.reset();
  dmData().CloseProjectConnection();
}

} // namespace

TEST(CatalogueExportMenu, HiddenOutsideDebugMode) {
  QWidget browser;
  auto w = OpenUnit(&browser);
  auto *action = w->findChild<QAction *>("actExportStrings");
  ASSERT_NE(action, nullptr);
  EXPECT_FALSE(action->isVisible());
  Close(w);
}

TEST(CatalogueExportMenu, AsksForTheFileWritesItAndSaysWhere) {
  Debug().SetIsDebugMode(true);
  QWidget browser;
  auto w = OpenUnit(&browser);
  Debug().SetIsDebugMode(false);
  auto *action = w->findChild<QAction *>("actExportStrings");
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isVisible());
  auto *tools = w->findChild<QMenu *>("mnuTools");
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->menuAction()->isVisible());

  QTemporaryDir dir;
  const QString file = dir.path() + "/exported.po";
  QStringList messages;
  SetMessageDialogHook([&](const QString &title, const QString &text, const QStringList &) {
    messages << title + text;
    return 0;
  });
  TDialogAnswer save([&](QWidget *d) {
    auto *dialog = qobject_cast<QFileDialog *>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(file);
    static_cast<QDialog *>(dialog)->accept(); // the file dialog checks the name as on "Save"
  });
  action->trigger();
  EXPECT_TRUE(save.Answered());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
  QProcess msgfmt;
  msgfmt.start("msgfmt", {"--check", "-o", "/dev/null", file});
  msgfmt.waitForFinished(60000);
  EXPECT_EQ(msgfmt.exitCode(), 0) << msgfmt.readAllStandardError().toStdString();

  // A cancelled dialog writes nothing and says nothing.
  QFile::remove(file);
  TDialogAnswer cancel([](QWidget *d) { qobject_cast<QDialog *>(d)->reject(); });
  action->trigger();
  EXPECT_TRUE(cancel.Answered());
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(messages.size(), 1);
  SetMessageDialogHook(nullptr);
  Close(w);
}
