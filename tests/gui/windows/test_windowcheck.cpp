// The accessibility check itself: it finds an unnamed input and a button without mnemonic,
// and passes a form whose inputs have their labels as buddies.
#include "qtprint.h"
#include "windowcheck.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(WindowCheck, FindsUnnamedInputAndButtonWithoutMnemonic) {
  QDialog dialog;
  auto *layout = new QFormLayout(&dialog);
  auto *edit = new QLineEdit;
  edit->setObjectName("edLonely");
  layout->addRow(edit);
  auto *button = new QPushButton("Spara");
  button->setObjectName("btnSave");
  layout->addRow(button);
  dialog.show();
  const QStringList problems = WindowCheck::Problems(&dialog);
  ASSERT_EQ(problems.size(), 2) << problems.join("\n").toStdString();
  EXPECT_TRUE(problems[0].contains("edLonely")) << problems[0].toStdString();
  EXPECT_TRUE(problems[1].contains("btnSave")) << problems[1].toStdString();
  EXPECT_EQ(WindowCheck::Problems(&dialog, {{"btnSave"}}).size(), 1);
}

TEST(WindowCheck, PassesLabelledInputsAndMnemonics) {
  QDialog dialog;
  auto *layout = new QFormLayout(&dialog);
  auto *label = new QLabel("&Namn:");
  auto *edit = new QLineEdit;
  label->setBuddy(edit);
  layout->addRow(label, edit);
  auto *hidden = new QLineEdit; // hidden controls are not read out
  layout->addRow(hidden);
  hidden->hide();
  layout->addRow(new QPushButton("&Spara"));
  dialog.show();
  EXPECT_EQ(WindowCheck::Problems(&dialog), QStringList());
  auto *close = new QPushButton("&Stäng");
  layout->addRow(close);
  close->show();
  EXPECT_EQ(WindowCheck::DuplicateMnemonics(&dialog), QStringList{"Alt+S: &Spara, &Stäng"});
}

// A menu-bar title and a tab title take part, as Alt reaches them in the same window.
TEST(WindowCheck, MenuBarAndTabTitlesCount) {
  QMainWindow window;
  window.menuBar()->addMenu("&Arkiv")->addAction("&Spara");
  auto *tabs = new QTabWidget;
  tabs->addTab(new QWidget, "&Konfiguration");
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(new QCheckBox("&Anpassa skala"));
  tabs->addTab(page, "&Måttskiss");
  tabs->setCurrentIndex(1);
  window.setCentralWidget(tabs);
  window.show();
  EXPECT_EQ(WindowCheck::DuplicateMnemonics(&window), QStringList{"Alt+A: &Arkiv, &Anpassa skala"});
  EXPECT_EQ(WindowCheck::DuplicateMenuMnemonics(&window), QStringList());
}
