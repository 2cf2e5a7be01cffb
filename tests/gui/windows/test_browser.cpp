// The project browser and its dialogs, driven through their object names on real project
// files in the test's throw-away home.
#include "dialoghelper.h"
#include "qtprint.h"
#include "testenv.h"
#include "windowcheck.h"

#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/browser/naggregatedialog.h"
#include "gui/browser/newaggregatedialog.h"
#include "gui/browser/newprojectdialog.h"
#include "gui/browser/projectbrowser.h"
#include "gui/browser/projectinfodialog.h"
#include "gui/browser/projectrenamedialog.h"
#include "gui/dialogs/about.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "gui/startup/formtranslator.h"
#include "project/projects.h"
#include "session/designsession.h"
#include "sys/config.h"
#include "sys/language.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// No separator is put between folder and name, so the folder string has to end with one. "Tom"
// gives the project folder followed by "Tom.fdb".
QString ProjectFile(const QString &name) { return Paths::ProjectFolder() + name + ".fdb"; }

// A project of its own name for each test, with the given aggregates.
void MakeProject(const QString &name, const QStringList &aggregates = {}) {
  // Projects::NewAggregate takes no project argument, so the units land in the project that
  // NewProject has just opened. That call must therefore come first.
  TestEnv::NewProject(name);
  for (const QString &a : aggregates) Projects::NewAggregate(a);
  // Closed so that a test can hash or delete the file, or let the browser open it, with no
  // connection left over from the setup.
  dmData().CloseProjectConnection();
}

// The names come in the order shown, read from column 1. Comparing the result with a whole list
// therefore checks the sorting as well as the contents.
QStringList Names(QTreeWidget *list) {
  QStringList names;
  for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(1);
  return names;
}

// An empty string stands for no selection. With several rows selected the first one is reported.
QString Selected(QTreeWidget *list) {
  const QList<QTreeWidgetItem *> sel = list->selectedItems();
  return sel.isEmpty() ? QString() : sel.first()->text(1);
}

// The match is exact, capitals included. A row that the filter has hidden by leaving it out of the
// list gives nullptr, just like a name that never existed.
QTreeWidgetItem *Item(QTreeWidget *list, const QString &name) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(1) == name) return list->topLevelItem(i);
  return nullptr;
}

// Clicks an item as the user does (selection and current item follow).
void ClickItem(QTreeWidget *list, const QString &name) {
  // A failed ASSERT returns from this helper alone. The failure is recorded, but the calling test
  // goes on with whatever was selected before.
  QTreeWidgetItem *item = Item(list, name);
  ASSERT_NE(item, nullptr) << name.toStdString();
  // The rectangle below is in viewport coordinates. Without scrolling first, a row further down a
  // long list would give a point outside the visible area and the click would miss it.
  list->scrollToItem(item);
  const QRect r = list->visualItemRect(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 60, r.center().y()));
}

// The click lands 10 pixels to the right of the section's left edge, far enough in to press the
// section and not to drag the border between two columns.
void ClickHeader(QTreeWidget *list, int column) {
  QHeaderView *h = list->header();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(column) + 10, h->height() / 2));
}

// A file that cannot be opened gives an empty array, and two of those compare equal. An
// "unchanged" check means something only when the file was readable at the start.
QByteArray FileHash(const QString &file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Fixture for the tests below. It starts each one with cleared settings and Swedish texts, but
// does not open the window: a test first prepares its projects and settings and then calls Open().
// The finders look widgets up by object name in the window opened last, so they need Open() to
// have run.
class Browser : public ::testing::Test {
protected:
  void SetUp() override {
    // The translator goes in before any form is built. Clearing the settings also removes
    // LAST_PROJ and LAST_AGG, so a selection saved by an earlier test cannot reappear in this one.
    TFormTranslator::Install();
    TestEnv::ClearSettings();
    SetLanguage(IndexOfLanguage("sv"));
  }
  void TearDown() override {
    // The window goes first, while the connection it may be using is still open and before the
    // language is set back, so it is not translated once more on its way out. A test that switched
    // to English or Danish thus leaves Swedish behind.
    browser.reset();
    QApplication::processEvents();
    SetLanguage(IndexOfLanguage("sv"));
    dmData().CloseProjectConnection();
  }
  // The browser as start-up shows it.
  TfmProject &Open() {
    // Settings that steer the start, such as LAST_PROJ, must be written before this point. A
    // second call replaces the window, and pointers to widgets of the former one are then invalid.
    browser = std::make_unique<TfmProject>();
    browser->show();
    // Simulated clicks and focus checks need a window that is really on screen. The wait gives up
    // after Qt's default time and records a failure, but the test continues.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    return *browser;
  }
  // ASSERT works only in functions that return void, so a missing widget is recorded with EXPECT
  // and nullptr is returned. The name has to match both the object name and the type T.
  template <typename T> T *Find(const char *name) {
    T *w = browser->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Shares its name with the namespace Projects. Inside a test `Projects()` finds this method,
  // while `Projects::` still finds the namespace, because the lookup of a name before `::` ignores
  // functions.
  QTreeWidget *Projects() { return Find<QTreeWidget>("lsvProject"); }
  QTreeWidget *Aggregates() { return Find<QTreeWidget>("lsvAggregate"); }
  QPushButton *Button(const char *name) { return Find<QPushButton>(name); }

  // Null until Open() is called. The fixture owns the window, so TearDown can destroy it even when
  // a test stopped halfway.
  std::unique_ptr<TfmProject> browser;
};

} // namespace

TEST_F(Browser, FilterListsMatchingProjectsAndClearButtonListsAll) {
  // The filter "ab" is looked for anywhere in the name and without regard to case: "xAbc" matches
  // through "Ab" and "ab" matches whole, while "a_b" has the two letters apart and drops out.
  for (const char *name : {"xAbc", "ab", "a_b"}) MakeProject(name);
  Open();
  QLineEdit *filter = Find<QLineEdit>("eFilter");
  EXPECT_EQ(filter->placeholderText(), "Ange filtertext");
  QToolButton *clear = nullptr;
  // The clear button is created by the line edit itself and is found by its type. If there were
  // several tool buttons, the last one would be used.
  for (QToolButton *b : filter->findChildren<QToolButton *>()) clear = b;
  ASSERT_NE(clear, nullptr);
  EXPECT_FALSE(clear->isVisible()); // only while the box holds text

  QTest::keyClicks(filter, "ab");
  const QStringList filtered = Names(Projects());
  EXPECT_TRUE(filtered.contains("xAbc"));
  EXPECT_TRUE(filtered.contains("ab"));
  EXPECT_FALSE(filtered.contains("a_b"));
  QTest::qWait(300); // the clear button fades in
  EXPECT_TRUE(clear->isVisible());
  EXPECT_EQ(clear->toolTip(), "Töm söktext");

  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_TRUE(filter->text().isEmpty());
  EXPECT_TRUE(Names(Projects()).contains("a_b"));
  // Compared with the listing and not with a fixed number, because the fixture deletes no projects
  // and those of other tests may still be in the folder.
  EXPECT_EQ(Names(Projects()).size(), int(Projects::ListProjects().size()));
}

TEST_F(Browser, LastSelectionIsRestoredAndSaved) {
  MakeProject("Senast", {"AHU 7", "AHU 8"});
  // Blanks around the name and another case are deliberate: " senast " must still find "Senast",
  // and "ahu 8" below must find "AHU 8". The exact spelling comes back when the selection is
  // saved.
  Config().Write("CONFIG", "LAST_PROJ", " senast ");
  Config().Write("CONFIG", "LAST_AGG", "ahu 8");
  Open();
  EXPECT_EQ(Selected(Projects()), "Senast");
  EXPECT_EQ(Selected(Aggregates()), "AHU 8");
  // With both selections restored the focus is on the open button, so the last unit is one key
  // press away.
  EXPECT_TRUE(Button("btnOpen")->hasFocus());

  ClickItem(Aggregates(), "AHU 7");
  // Saving happens on close. The settings are read while the window object still exists, so the
  // test does not depend on its destructor.
  browser->close();
  EXPECT_EQ(Config().Read("CONFIG", "LAST_PROJ", QString()).toString(), "Senast");
  EXPECT_EQ(Config().Read("CONFIG", "LAST_AGG", QString()).toString(), "AHU 7");
}

TEST_F(Browser, LastProjectDeletedMeanwhileSelectsNothingWithoutError) {
  MakeProject("Borttagen");
  // Removed behind the program's back while the settings still name it. MakeProject has closed the
  // connection, so no handle from the setup holds the file.
  QFile::remove(ProjectFile("Borttagen"));
  Config().Write("CONFIG", "LAST_PROJ", "Borttagen");
  Config().Write("CONFIG", "LAST_AGG", "AHU 1");
  Open();
  // Gives a message box that might be raised from the event loop time to appear; checking at once
  // could miss it.
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(Projects()->selectedItems().isEmpty());
  EXPECT_EQ(Aggregates()->topLevelItemCount(), 0);
}

TEST_F(Browser, RemovingProjectWithAggregatesShowsInformationAndDeletesNothing) {
  MakeProject("Fylld", {"AHU 1"});
  // Taken before the browser opens, so the comparison further down also covers anything that
  // opening and selecting the project might write.
  const QByteArray before = FileHash(ProjectFile("Fylld"));
  Open();
  ClickItem(Projects(), "Fylld");
  ASSERT_EQ(Aggregates()->topLevelItemCount(), 1);
  // The answer must be set up before the click. The dialog is modal, so mouseClick does not return
  // until something has closed it, and the lines after it would never get the chance.
  TDialogAnswer answer([](QWidget *d) { ClickButton(d, "OK"); });
  QTest::mouseClick(Button("btnDeleteProject"), Qt::LeftButton);
  ASSERT_TRUE(answer.Answered());
  EXPECT_TRUE(answer.Text().contains("Projektet måste vara tomt om det ska tas bort")) << answer.Text().toStdString();
  EXPECT_TRUE(QFile::exists(ProjectFile("Fylld")));
  EXPECT_EQ(FileHash(ProjectFile("Fylld")), before);
  EXPECT_EQ(Selected(Projects()), "Fylld");
}

TEST_F(Browser, RemovingEmptyProjectAsksAndDeletesOnYesOnly) {
  MakeProject("Tom");
  Open();
  ClickItem(Projects(), "Tom");
  {
    // The block ends this answer's life before the one for "Ja" is created, so that two of them
    // never wait for the same question.
    TDialogAnswer no([](QWidget *d) { ClickButton(d, "Nej"); });
    QTest::mouseClick(Button("btnDeleteProject"), Qt::LeftButton);
    ASSERT_TRUE(no.Answered());
    EXPECT_TRUE(no.Text().contains("Vill du verkligen ta bort projektet Tom?")) << no.Text().toStdString();
    EXPECT_TRUE(QFile::exists(ProjectFile("Tom")));
  }
  TDialogAnswer yes([](QWidget *d) { ClickButton(d, "Ja"); });
  QTest::mouseClick(Button("btnDeleteProject"), Qt::LeftButton);
  ASSERT_TRUE(yes.Answered());
  EXPECT_FALSE(QFile::exists(ProjectFile("Tom")));
  // The file and the row are checked separately: the list must have been filled again after the
  // deletion.
  EXPECT_FALSE(Names(Projects()).contains("Tom"));
}

TEST_F(Browser, CopyOfAhu1IsNamedKopiaAvAhu1AndSelected) {
  MakeProject("Kopior", {"AHU 1"});
  Open();
  ClickItem(Projects(), "Kopior");
  ClickItem(Aggregates(), "AHU 1");
  QTest::mouseClick(Button("btnCopyAggregate"), Qt::LeftButton);
  // The copy is listed after its source and takes over the selection.
  EXPECT_EQ(Names(Aggregates()), (QStringList{"AHU 1", "Kopia av AHU 1"}));
  EXPECT_EQ(Selected(Aggregates()), "Kopia av AHU 1");
  // A second copy is numbered rather than refused.
  ClickItem(Aggregates(), "AHU 1");
  // Since the first copy took the selection, the original had to be clicked again; otherwise the
  // copy would itself be copied. "Kopia av AHU 1" is now taken, so the new name gets " (2)".
  QTest::mouseClick(Button("btnCopyAggregate"), Qt::LeftButton);
  EXPECT_EQ(Selected(Aggregates()), "Kopia av AHU 1 (2)");
}

TEST_F(Browser, CreatingProjectWhoseFileExistsFailsAndLeavesItUntouched) {
  MakeProject("Finns", {"AHU 1"});
  const QByteArray before = FileHash(ProjectFile("Finns"));
  Open();
  // Written by the handler of the second window, nested inside that of the first, and read at the
  // end. It therefore lives outside both answers.
  QString error;
  TDialogAnswer dialog([&error](QWidget *d) {
    // "finns" differs from the existing "Finns" in case alone, so the test also shows that names
    // are compared without regard to case.
    QTest::keyClicks(d->findChild<QLineEdit *>("edAggregateName"), "finns");
    QTest::keyClicks(d->findChild<QLineEdit *>("edUser"), "Anna");
    // The refusal comes once the dialog has closed.
    TDialogAnswer message(
        [&error](QWidget *m) {
          error = DialogText(m);
          ClickButton(m, "OK");
        },
        d);
    QTest::keyClick(d->findChild<QLineEdit *>("edUser"), Qt::Key_Return); // Enter presses OK
  });
  QTest::mouseClick(Button("btnNewProject"), Qt::LeftButton);
  ASSERT_TRUE(dialog.Answered());
  // The refusal follows the closing of the dialog, so the event loop gets a moment to finish it
  // before the text is read.
  QTest::qWait(50);
  EXPECT_TRUE(error.contains("Ett projekt med samma namn finns redan.")) << error.toStdString();
  EXPECT_EQ(FileHash(ProjectFile("Finns")), before);
  // Needs a file system that tells capitals from small letters. On one that does not, "finns.fdb"
  // would find the existing "Finns.fdb" and this check would fail.
  EXPECT_FALSE(QFile::exists(ProjectFile("finns")));
}

TEST_F(Browser, NewProjectIsCreatedAndSelected) {
  Open();
  TDialogAnswer dialog([](QWidget *d) {
    QTest::keyClicks(d->findChild<QLineEdit *>("edAggregateName"), "Nybygge");
    QTest::keyClicks(d->findChild<QLineEdit *>("edUser"), "Anna");
    QTest::keyClick(d->findChild<QLineEdit *>("edUser"), Qt::Key_Return);
  });
  QTest::mouseClick(Button("btnNewProject"), Qt::LeftButton);
  ASSERT_TRUE(dialog.Answered());
  // Enter in the user field accepted the dialog. When the click returns, the file is already on
  // disk and the new row is selected, which in turn enables the button for new units.
  EXPECT_TRUE(QFile::exists(ProjectFile("Nybygge")));
  EXPECT_EQ(Selected(Projects()), "Nybygge");
  EXPECT_TRUE(Button("btnNewAggregate")->isEnabled());
}

TEST_F(Browser, NewProjectDialogRefusesForbiddenCharacters) {
  // Shown directly and not through the browser's button. It does not block, so the test can type
  // into it line by line and look at it after the refusal.
  TfmNewProject dialog;
  dialog.show();
  QLineEdit *name = dialog.findChild<QLineEdit *>("edAggregateName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->maxLength(), 30);
  EXPECT_EQ(dialog.findChild<QLineEdit *>("edUser")->maxLength(), 30);
  // Each refused character is dropped as it is typed; the others stay.
  for (const char *c : {"\"", "*", "/", ":", "<", ">", "?", "\\", "|", ";"}) {
    name->clear();
    // keyClicks sends one character at a time, so the field judges each alone: "a*b" loses the
    // star and keeps "ab".
    QTest::keyClicks(name, QString("a") + c + "b");
    EXPECT_EQ(name->text(), "ab") << c;
  }
  name->clear();
  // insert() offers the whole text at once, as a paste does. One forbidden character then refuses
  // all of it, so nothing is left, not "ab" as with typing.
  name->insert("a\tb"); // a control character, pasted
  EXPECT_EQ(name->text(), "");
  // Full stop, blank and Swedish letters are allowed, also when pasted.
  name->insert("Kv. Åsen 2");
  EXPECT_EQ(name->text(), "Kv. Åsen 2");

  // OK with an empty name says so and keeps the dialog open.
  name->clear();
  TDialogAnswer message([](QWidget *m) { ClickButton(m, "OK"); }, &dialog);
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(message.Answered());
  EXPECT_TRUE(message.Text().contains("Projektet måste ha ett namn.")) << message.Text().toStdString();
  EXPECT_TRUE(dialog.isVisible());
  // Rejected is also the value a dialog starts with, so this shows that accept() has not run.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(Browser, ButtonsFollowTheSelection) {
  MakeProject("Knappar", {"AHU 1"});
  Open();
  const char *const project[] = {"btnDeleteProject", "btnRenameProject", "btnProjectInfo"};
  const char *const aggregate[] = {"btnOpen", "btnDeleteAggregate", "btnRenameAggregate", "btnCopyAggregate"};
  // One step's expectation: whether the project buttons, the button for a new unit and the unit
  // buttons are enabled. Step names the situation in the failure output.
  struct TCase {
    const char *Step;
    bool Project, NewAggregate, Aggregate;
  };
  auto check = [&](const TCase &c) {
    // The lambda is called from four places and a failure would report the same line for each; the
    // trace adds which step it was.
    SCOPED_TRACE(c.Step);
    EXPECT_TRUE(Button("btnNewProject")->isEnabled());
    EXPECT_TRUE(Button("btnLanguage")->isEnabled());
    EXPECT_TRUE(Button("btnClose")->isEnabled());
    for (const char *b : project) EXPECT_EQ(Button(b)->isEnabled(), c.Project) << b;
    EXPECT_EQ(Button("btnNewAggregate")->isEnabled(), c.NewAggregate);
    for (const char *b : aggregate) EXPECT_EQ(Button(b)->isEnabled(), c.Aggregate) << b;
  };
  // SetUp cleared the settings, so there is no last project to restore and the browser opens with
  // nothing selected.
  check({"nothing selected", false, false, false});
  ClickItem(Projects(), "Knappar");
  check({"project selected", true, true, false});
  ClickItem(Aggregates(), "AHU 1");
  check({"aggregate selected", true, true, true});
  // A filter that hides the project lets go of the selection.
  QTest::keyClicks(Find<QLineEdit>("eFilter"), "zzz-ingen");
  check({"filtered away", false, false, false});
}

TEST_F(Browser, HeaderClicksCycleTheSortState) {
  for (const char *name : {"sortB", "sortA", "Sortc"}) MakeProject(name);
  Open();
  // Narrows the list to this test's three projects, whatever else lies in the folder. Only then
  // can the order be compared with a complete list.
  QTest::keyClicks(Find<QLineEdit>("eFilter"), "sort");
  EXPECT_EQ(browser->SortState(), "");
  ClickHeader(Projects(), 0); // the picture column does not sort
  EXPECT_EQ(browser->SortState(), "");
  ClickHeader(Projects(), 1);
  // The state is the column number followed by a mark for the direction: "^" for ascending and, as
  // the next click shows, "?" for descending.
  EXPECT_EQ(browser->SortState(), "1^");
  // By character codes: capitals first.
  EXPECT_EQ(Names(Projects()), (QStringList{"Sortc", "sortA", "sortB"}));
  ClickHeader(Projects(), 1);
  EXPECT_EQ(browser->SortState(), "1?");
  EXPECT_EQ(Names(Projects()), (QStringList{"sortB", "sortA", "Sortc"}));
  ClickHeader(Projects(), 1);
  EXPECT_EQ(browser->SortState(), "1^");
  // This click turns column 1 to descending. The click on column 2 then gives "2^": a newly chosen
  // column starts ascending and does not inherit the direction.
  ClickHeader(Projects(), 1);
  ClickHeader(Projects(), 2);
  EXPECT_EQ(browser->SortState(), "2^");
  // The order stays when the list is filled again.
  QLineEdit *filter = Find<QLineEdit>("eFilter");
  filter->clear();
  QTest::keyClicks(filter, "sort");
  // Column 1 was descending when it was left and comes back as ascending, so its earlier direction
  // is not remembered.
  ClickHeader(Projects(), 1);
  EXPECT_EQ(browser->SortState(), "1^");
  // Emptying the box and typing again fills the list anew several times. No header is clicked
  // after that, so the order checked below must come from the kept state.
  filter->clear();
  QTest::keyClicks(filter, "sor");
  EXPECT_EQ(Names(Projects()), (QStringList{"Sortc", "sortA", "sortB"}));
}

TEST_F(Browser, NewAggregateDialogRefusesEmptyAndTakenNames) {
  MakeProject("Nya", {"AHU 1"});
  Open();
  ClickItem(Projects(), "Nya");
  QStringList messages;
  TDialogAnswer dialog([&messages](QWidget *d) {
    QLineEdit *name = d->findChild<QLineEdit *>("NameEdit");
    EXPECT_EQ(name->maxLength(), 30);
    // Presses Enter where a refusal is expected. Each call sets up its own answer for one message
    // box, which opens while the dialog itself stays up.
    auto press = [&] {
      TDialogAnswer m(
          [&messages](QWidget *m) {
            messages << DialogText(m);
            ClickButton(m, "OK");
          },
          d);
      QTest::keyClick(name, Qt::Key_Return);
    };
    press(); // empty
    QTest::keyClicks(name, "ahu 1");
    press(); // taken, in another case
    EXPECT_TRUE(d->isVisible());
    // After the refusal the cursor is back in the name field, so the user can correct the name
    // straight away.
    EXPECT_EQ(d->focusWidget(), name);
    name->clear();
    QTest::keyClicks(name, "AHU 2");
    // Pressed without the helper, because "AHU 2" is valid and no message should come. Exactly two
    // messages are expected afterwards, so an extra one would show.
    QTest::keyClick(name, Qt::Key_Return);
  });
  QTest::mouseClick(Button("btnNewAggregate"), Qt::LeftButton);
  ASSERT_TRUE(dialog.Answered());
  EXPECT_EQ(dialog.Title(), "Nytt aggregat");
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].contains("Du måste ange ett namn för det nya aggregatet")) << messages[0].toStdString();
  EXPECT_TRUE(messages[1].contains("Det finns redan ett aggregat med namnet ahu 1.")) << messages[1].toStdString();
  EXPECT_TRUE(messages[1].contains("Ange ett nytt namn.")) << messages[1].toStdString();
  EXPECT_EQ(Names(Aggregates()), (QStringList{"AHU 1", "AHU 2"}));
  EXPECT_EQ(Selected(Aggregates()), "AHU 2");
  EXPECT_EQ(Aggregates()->topLevelItem(1)->text(2), "QVA"); // series 2
  // Made with its sections in the same transaction as its row, as solvo-cli's agg new makes it.
  Projects::SelectProject("Nya");
  // The query is reached through a reference taken from the handle, so the handle is kept in a
  // variable for as long as `q` is used.
  IDBQuery handle = dmData().GetProjQuery();
  QSqlQuery &q = handle->Query();
  Exec(q, "select count(*) from AGG_PART join AGG using (AGG_ID) where AGG_NAME = ?", {"AHU 2"});
  ASSERT_TRUE(q.next());
  EXPECT_GT(q.value(0).toInt(), 0);
  // A unit that has just been created opens with nothing to save.
  EXPECT_FALSE(TDesignSession::Open("Nya", "AHU 2")->Modified());
}

TEST_F(Browser, RenameAggregateKeepsTheNoteWhenEmptyAndShowsTheSeries) {
  MakeProject("Byten", {"AHU 1"});
  Projects::SelectProject("Byten");
  // Old and new name are the same, so this call changes nothing but the note. front() is valid
  // because the project was made with exactly one unit.
  Projects::RenameAggregate(Projects::ListAggregates().front().AGG_ID, "AHU 1", "Plan 3");
  Open();
  ClickItem(Projects(), "Byten");
  ClickItem(Aggregates(), "AHU 1");
  // The note has no column of its own; it is shown as the tool tip of the name.
  EXPECT_EQ(Aggregates()->topLevelItem(0)->toolTip(1), "Plan 3");
  TDialogAnswer dialog([](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Byt namn");
    auto *serie = d->findChild<QComboBox *>("dblAggType");
    // The series is shown for information but cannot be changed when renaming.
    EXPECT_FALSE(serie->isEnabled());
    EXPECT_EQ(serie->currentText(), "QVA");
    auto *name = d->findChild<QLineEdit *>("edAggregateName");
    auto *desc = d->findChild<QLineEdit *>("edAggregateDesc");
    EXPECT_EQ(desc->maxLength(), 40);
    EXPECT_EQ(desc->text(), "Plan 3");
    // Selecting everything makes the typed text replace the old name instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, "Tak 1");
    desc->clear();
    QTest::keyClick(name, Qt::Key_Return);
  });
  QTest::mouseClick(Button("btnRenameAggregate"), Qt::LeftButton);
  ASSERT_TRUE(dialog.Answered());
  EXPECT_EQ(Names(Aggregates()), QStringList{"Tak 1"});
  EXPECT_EQ(Selected(Aggregates()), "Tak 1");
  EXPECT_EQ(Aggregates()->topLevelItem(0)->toolTip(1), "Plan 3"); // an empty note keeps the stored one
}

TEST_F(Browser, RenameProjectRefusesBadNamesAndRenamesTheFile) {
  MakeProject("Gammalt");
  Open();
  ClickItem(Projects(), "Gammalt");
  QString refusal;
  TDialogAnswer dialog([&refusal](QWidget *d) {
    auto *edit = d->findChild<QLineEdit *>("edNewName");
    EXPECT_EQ(edit->text(), "Gammalt");
    // The field opens with the present name, so it has to be emptied to provoke the refusal.
    edit->clear();
    TDialogAnswer m(
        [&refusal](QWidget *m) {
          refusal = DialogText(m);
          ClickButton(m, "OK");
        },
        d);
    QTest::keyClick(edit, Qt::Key_Return); // empty: refused, the dialog stays
    EXPECT_TRUE(d->isVisible());
    // The field drops the slash and keeps the rest, so "Ny/tt" becomes "Nytt", the file name
    // looked for below.
    QTest::keyClicks(edit, "Ny/tt"); // the slash is refused as typed
    QTest::keyClick(edit, Qt::Key_Return);
  });
  QTest::mouseClick(Button("btnRenameProject"), Qt::LeftButton);
  ASSERT_TRUE(dialog.Answered());
  EXPECT_FALSE(refusal.isEmpty());
  // Both files are checked: the old one gone and the new one present means the project was renamed
  // and not copied.
  EXPECT_FALSE(QFile::exists(ProjectFile("Gammalt")));
  EXPECT_TRUE(QFile::exists(ProjectFile("Nytt")));
  EXPECT_EQ(Selected(Projects()), "Nytt");
}

// The cover's fields typed in the project dialog are stored in the project file; a second
// opening shows them, and Cancel changes nothing.
TEST_F(Browser, ProjectInfoIsStoredInTheProjectFile) {
  MakeProject("Uppgifter", {"AHU 1"});
  Open();
  ClickItem(Projects(), "Uppgifter");
  const std::pair<const char *, QString> typed[] = {{"edCustomer", "Fastighets AB Norr"},
                                                    {"edReference", "Anna Berg"},
                                                    {"edQuoteNumber", "Q-2026-117"},
                                                    {"edRevision", "B"},
                                                    {"edUser", "Per Ek"}};
  // The first round types the values and presses OK. The second finds them in the reopened dialog,
  // overwrites them and cancels. The file is read after both, so one set of checks covers storing
  // as well as cancelling.
  for (const bool cancel : {false, true}) {
    TDialogAnswer dialog([&](QWidget *d) {
      for (const auto &[name, text] : typed) {
        auto *edit = d->findChild<QLineEdit *>(name);
        ASSERT_NE(edit, nullptr) << name;
        if (cancel) {
          EXPECT_EQ(edit->text(), text) << name;
          edit->setText("ändrat");
        } else {
          edit->clear();
          QTest::keyClicks(edit, text);
        }
      }
      ClickButton(d, cancel ? "Avbryt" : "OK");
    });
    QTest::mouseClick(Button("btnProjectInfo"), Qt::LeftButton);
    ASSERT_TRUE(dialog.Answered());
  }
  // Read through the project functions and not from the dialog, which shows that the values
  // reached the file.
  Projects::SelectProject("Uppgifter");
  const Projects::TProjectInfo info = Projects::ReadProjectInfo();
  EXPECT_EQ(info.Customer, "Fastighets AB Norr");
  EXPECT_EQ(info.Reference, "Anna Berg");
  EXPECT_EQ(info.QuoteNumber, "Q-2026-117");
  EXPECT_EQ(info.Revision, "B");
  EXPECT_EQ(info.User, "Per Ek");
}

TEST_F(Browser, DeleteAggregateAsksFirst) {
  MakeProject("Radera", {"AHU 1", "AHU 2"});
  Open();
  ClickItem(Projects(), "Radera");
  ClickItem(Aggregates(), "AHU 1");
  TDialogAnswer yes([](QWidget *d) { ClickButton(d, "Ja"); });
  QTest::mouseClick(Button("btnDeleteAggregate"), Qt::LeftButton);
  ASSERT_TRUE(yes.Answered());
  EXPECT_TRUE(yes.Text().contains("Vill du verkligen ta bort aggregatet AHU 1?")) << yes.Text().toStdString();
  EXPECT_EQ(Names(Aggregates()), QStringList{"AHU 2"});
  // The deleted unit was the selected one. The selection does not pass on to "AHU 2", so there is
  // nothing to open.
  EXPECT_FALSE(Button("btnOpen")->isEnabled());
}

TEST_F(Browser, OpenHidesTheBrowserAndLanguageChangeFromTheAggregateWindowReopensIt) {
  MakeProject("Öppna", {"AHU 1"});
  Open();
  ClickItem(Projects(), "Öppna");
  ClickItem(Aggregates(), "AHU 1");
  QTest::mouseClick(Button("btnOpen"), Qt::LeftButton);
  TfMain *main = browser->MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(browser->isVisible());
  // The last unit is stored when it is opened, without waiting for the browser to close.
  EXPECT_EQ(Config().Read("CONFIG", "LAST_AGG", QString()).toString(), "AHU 1");

  // A QPointer turns null when its object is deleted. It can therefore tell a window that was
  // destroyed from one that was merely hidden.
  QPointer<TfMain> old = main;
  // Emitted by the test in place of a choice made in the window. The browser answers by discarding
  // the window and opening the same unit in a new one.
  emit main->LanguageChangeRequested(IndexOfLanguage("en"));
  QTest::qWait(50);
  EXPECT_TRUE(old.isNull());
  // `main` points to a deleted window from here on, so the new one is fetched from the browser.
  ASSERT_NE(browser->MainWindow(), nullptr);
  EXPECT_TRUE(browser->MainWindow()->isVisible());
  EXPECT_EQ(Translation::CurrentLanguage(), "en");
  EXPECT_EQ(browser->SelectedAggregateName(), "AHU 1");
  EXPECT_EQ(browser->SelectedProjectName(), "Öppna");
}

TEST_F(Browser, DoubleClickOnAggregateOfUnknownSeriesDoesNothing) {
  MakeProject("Okänd");
  Projects::SelectProject("Okänd");
  // Inserts the row with a series number of the test's choosing; 99 stands for one the program
  // does not know.
  Projects::InsertAggregate("Främling", "", 99);
  dmData().CloseProjectConnection();
  Open();
  ClickItem(Projects(), "Okänd");
  QTreeWidgetItem *item = Item(Aggregates(), "Främling");
  ASSERT_NE(item, nullptr);
  const QRect r = Aggregates()->visualItemRect(item);
  // A double-click normally opens the unit. Here neither a window nor a message may come, and the
  // browser stays in front.
  QTest::mouseDClick(Aggregates()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 60, r.center().y()));
  EXPECT_EQ(browser->MainWindow(), nullptr);
  EXPECT_TRUE(browser->isVisible());
}

TEST_F(Browser, LanguageMenuChangesTheLanguageOfTheWholeWindow) {
  MakeProject("Språk", {"AHU 1"});
  Open();
  ClickItem(Projects(), "Språk");
  ClickItem(Aggregates(), "AHU 1");
  auto *menu = browser->findChild<QMenu *>("pmLanguage");
  ASSERT_NE(menu, nullptr);
  // The translators' index language is offered only in debug mode.
  ASSERT_EQ(menu->actions().size(), 3);
  // The language names are themselves translated: "Danska" while the window is Swedish, "Danish"
  // after the change. The entries are addressed by position: Danish, English, Swedish.
  EXPECT_EQ(menu->actions()[0]->text(), "Danska");
  EXPECT_EQ(menu->actions()[2]->text(), "Svenska");
  EXPECT_TRUE(menu->actions()[2]->isChecked()); // Swedish
  menu->actions()[1]->trigger();                // English
  EXPECT_EQ(Translation::CurrentLanguage(), "en");
  // The choice is stored as a language code and not as an index, and without waiting for the
  // window to close.
  EXPECT_EQ(Config().Read("", "LangCode", QString()).toString(), "en");
  EXPECT_TRUE(menu->actions()[1]->isChecked());
  EXPECT_EQ(menu->actions()[0]->text(), "Danish");
  EXPECT_EQ(browser->windowTitle(), "Projects & Units");
  EXPECT_EQ(Projects()->headerItem()->text(1), Tr("Projektbenämning"));
  // The line above would also hold if Tr() had no English text and returned the Swedish one. This
  // line rules that out.
  EXPECT_NE(Projects()->headerItem()->text(1), "Projektbenämning");
  EXPECT_NE(Button("btnClose")->text(), "&Stäng");
  // The selection survives the refill.
  EXPECT_EQ(Selected(Projects()), "Språk");
  EXPECT_EQ(Selected(Aggregates()), "AHU 1");
  // Going back shows that the texts are translated from their Swedish source each time, not from
  // what was on screen.
  menu->actions()[2]->trigger();
  EXPECT_EQ(browser->windowTitle(), "Projekt & Aggregat");
  EXPECT_EQ(Button("btnClose")->text(), "&Stäng");
}

TEST_F(Browser, WindowsAreAccessible) {
  MakeProject("Tillgänglig", {"AHU 1"});
  Open();
  ClickItem(Projects(), "Tillgänglig");
  ClickItem(Aggregates(), "AHU 1");
  // Checked with both lists filled and a unit selected, so that the unit buttons are examined in
  // their enabled state.
  EXPECT_EQ(WindowCheck::Problems(browser.get()), QStringList());
  QTest::keyClicks(Find<QLineEdit>("eFilter"), "Till");
  QTest::qWait(300);
  EXPECT_EQ(WindowCheck::Problems(browser.get()), QStringList()); // with the clear button shown

  // The dialogs have the browser as parent but live on the stack. They are destroyed when the test
  // body ends, before TearDown deletes the browser, so nothing is deleted twice.
  TfmNewProject newProject(browser.get());
  TfmNAggregate newAggregate("Tillgänglig", browser.get());
  // A made-up record is enough, because the dialog is shown and inspected but never accepted.
  TfmNewAggregate rename(TAggregateRec{1, "AHU 1", "", "QVA", 1, 2}, browser.get());
  TfmRenameProject renameProject("Tillgänglig", browser.get());
  TfmProjectInfo projectInfo("Tillgänglig", {}, browser.get());
  TfmAbout about(browser.get());
  for (QDialog *d :
       std::initializer_list<QDialog *>{&newProject, &newAggregate, &rename, &renameProject, &projectInfo, &about}) {
    d->show();
    EXPECT_EQ(WindowCheck::Problems(d), QStringList()) << d->objectName().toStdString();
    EXPECT_EQ(WindowCheck::DuplicateMnemonics(d), QStringList()) << d->objectName().toStdString();
    // Hidden again so that the next dialog is examined without this one on screen.
    d->hide();
  }
}

TEST_F(Browser, AboutShowsTheVersionDataOfEveryCalculationLibrary) {
  TfmAbout about;
  auto *list = about.findChild<QTreeWidget *>("lsvModules");
  ASSERT_NE(list, nullptr);
  // Asserted before the loop, which reads rows 0 to 3 without a null check. The order of the rows
  // is part of the expectation.
  ASSERT_EQ(list->topLevelItemCount(), 4);
  const char *const products[] = {"EbmPapstFan", "FANselect", "CASER", "REcalc"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list->topLevelItem(i)->text(1), TConfig::GetApplicationVersion()) << i;
    EXPECT_EQ(list->topLevelItem(i)->text(2), products[i]) << i;
    EXPECT_EQ(list->topLevelItem(i)->text(3), "Solvo") << i;
  }
}

// Pictures of the browser for the eye, in Swedish and English.
TEST_F(Browser, Screenshots) {
  MakeProject("Kv. Eken", {"LA 01 Kontor", "LA 02 Kök", "Kopia av LA 01 Kontor"});
  MakeProject("Skolan Norra");
  MakeProject("Sjukhus hus 4");
  // Written before Open(), so the picture shows a project with its units and a selected row.
  Config().Write("CONFIG", "LAST_PROJ", "Kv. Eken");
  Config().Write("CONFIG", "LAST_AGG", "LA 02 Kök");
  const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
  QDir().mkpath(folder);
  Open();
  // Uses the window's own preferred size, but at least 800 by 480: a hint of 700 by 500 would give
  // 800 by 500.
  browser->resize(browser->sizeHint().expandedTo(QSize(800, 480)));
  QTest::qWait(50);
  EXPECT_TRUE(browser->grab().save(folder + "/browser_sv.png"));
  browser->ChangeLanguage(IndexOfLanguage("en"));
  QTest::qWait(50);
  EXPECT_TRUE(browser->grab().save(folder + "/browser_en.png"));
  // Built after the change of language, so this form and the dialogs below come up in English
  // without being retranslated.
  TfmAbout about;
  about.show();
  QTest::qWait(50);
  EXPECT_TRUE(about.grab().save(folder + "/about_en.png"));
  TfmNewProject newProject(browser.get());
  TfmNewAggregate rename(TAggregateRec{1, "LA 02 Kök", "Plan 3", "QVA", 1, 2}, browser.get());
  for (QDialog *d : std::initializer_list<QDialog *>{&newProject, &rename}) {
    d->show();
    QTest::qWait(20);
    // The object name becomes the file name, so two dialogs sharing one would overwrite each
    // other's picture.
    EXPECT_TRUE(d->grab().save(folder + "/" + d->objectName() + "_en.png"));
  }
}

namespace {

// Takes the URLs the desktop would open, in place of the browser.
class TUrlRecorder : public QObject {
  Q_OBJECT
public:
  // In the order the requests arrived, so a test can match them with its key presses and clicks.
  QList<QUrl> Urls;
  // Must be invokable by name, because QDesktopServices calls its handler through the meta-object.
  // That is why a class in a .cpp file carries Q_OBJECT and the file ends by including its own
  // .moc.
  Q_INVOKABLE void Open(const QUrl &url) { Urls << url; }
};

// A home of its own: a newcomer with no project at all.
class TEmptyHome {
public:
  // The former home is noted before the new one is set. The connection is closed in between, since
  // it may belong to a project in the old folder.
  TEmptyHome() : FOld(Paths::HomeFolder()) {
    dmData().CloseProjectConnection();
    Paths::SetHomeFolder(FHome.path());
  }
  ~TEmptyHome() {
    // Closed before the path goes back and before the temporary folder is removed, so no project
    // file in it is still open.
    dmData().CloseProjectConnection();
    Paths::SetHomeFolder(FOld);
  }

private:
  // Deleted with its contents after the destructor's body has run, when the paths already point to
  // the former home again.
  QTemporaryDir FHome;
  QString FOld;
};

} // namespace

// The first start offers the sample project beside "Nytt projekt"; one click makes it (three
// calculated units) and selects it, and the offer is gone.
TEST_F(Browser, FirstStartOffersTheSampleProject) {
  // Must be made before Open(): the offer depends on the project folder the browser finds when it
  // starts.
  TEmptyHome home;
  // A first start: the factory defaults (design conditions, heater inputs) in place.
  Config().SeedFactoryDefaults(Paths::ProgramFolder() + "/Data/Defaults.ini");
  Open();
  browser->resize(QSize(900, 520));
  EXPECT_TRUE(Button("btnSampleProject")->isVisible());
  EXPECT_TRUE(Find<QLabel>("lblFirstStart")->isVisible());
  EXPECT_EQ(Button("btnSampleProject")->text(), "Öppna &exempelprojektet");
  const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
  QDir().mkpath(folder);
  EXPECT_TRUE(browser->grab().save(folder + "/browser_first_start_sv.png"));
  Button("btnSampleProject")->click();
  // The home was empty, so the full list can be compared: the sample is the one project there.
  EXPECT_EQ(Names(Projects()), QStringList{"Exempelprojekt"});
  EXPECT_EQ(Selected(Projects()), "Exempelprojekt");
  EXPECT_EQ(Names(Aggregates()), (QStringList{"LA 01", "LA 02", "LA 03"}));
  EXPECT_FALSE(Button("btnSampleProject")->isVisible());
  EXPECT_FALSE(Find<QLabel>("lblFirstStart")->isVisible());
  EXPECT_TRUE(browser->grab().save(folder + "/browser_sample_sv.png"));
  // Each unit is calculated: its results are current.
  for (const QString &unit : {"LA 01", "LA 02", "LA 03"})
    EXPECT_TRUE(TDesignSession::Open("Exempelprojekt", unit)->ResultsCurrent()) << unit.toStdString();
}

// F1 and "Hjälp" open the guide in the interface language (English for Danish, which has none).
TEST_F(Browser, HelpOpensTheGuideInTheLanguage) {
  TUrlRecorder recorder;
  // While this is set, opening a file URL calls the recorder's Open and no program is started.
  QDesktopServices::setUrlHandler("file", &recorder, "Open");
  Open();
  QTest::keyClick(browser.get(), Qt::Key_F1);
  Button("btnHelp")->click();
  browser->ChangeLanguage(IndexOfLanguage("da"));
  QTest::keyClick(browser.get(), Qt::Key_F1);
  // The recorder is a local object, so the handler is withdrawn while it still exists, and before
  // the ASSERT below can leave the test early.
  QDesktopServices::unsetUrlHandler("file");
  const QString sv = Paths::GuideFolder() + "/solvo-designer-sv.html", en = Paths::GuideFolder() + "/solvo-designer-en.html";
  ASSERT_EQ(recorder.Urls.size(), 3);
  // The first two requests, F1 and the button, were made in Swedish. The third came after the
  // change to Danish and falls back to the English guide.
  EXPECT_EQ(recorder.Urls[0].toLocalFile(), sv);
  EXPECT_EQ(recorder.Urls[1].toLocalFile(), sv);
  EXPECT_EQ(recorder.Urls[2].toLocalFile(), en);
  // A correct path is not enough; the guides must also be present where the program looks for
  // them.
  for (const QString &file : {sv, en}) EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
}

// No Alt letter twice in the browser, in any language, with and without the first-start offer.
TEST_F(Browser, NoMnemonicTwiceInAnyLanguage) {
  for (const bool empty : {true, false}) {
    // Declared inside the loop, so the empty home is given up at the end of its round and the next
    // round works in the ordinary one.
    std::unique_ptr<TEmptyHome> home;
    if (empty)
      home = std::make_unique<TEmptyHome>();
    else
      MakeProject("Bokstäver", {"AHU 1"});
    Open();
    if (!empty) {
      ClickItem(Projects(), "Bokstäver");
      ClickItem(Aggregates(), "AHU 1");
    }
    for (const QString language : {"sv", "en", "da"}) {
      browser->ChangeLanguage(IndexOfLanguage(language));
      // Lets the events that follow a change of language run, so the window is examined in its
      // settled state.
      QApplication::processEvents();
      EXPECT_EQ(WindowCheck::DuplicateMnemonics(browser.get()), QStringList()) << language.toStdString() << empty;
      EXPECT_EQ(WindowCheck::Problems(browser.get()), QStringList()) << language.toStdString() << empty;
    }
    // Destroyed here while its home still exists; the home goes at the end of the round. The
    // language is then set back so that the next window starts in Swedish.
    browser.reset();
    SetLanguage(IndexOfLanguage("sv"));
  }
}

// A project of units with their flows set, saved and never calculated.
void MakeUnits(const QString &project, const QStringList &units) {
  TestEnv::NewProject(project);
  Projects::SelectProjectForWriting(project); // patched as the program opens it
  for (const QString &name : units) {
    // The editor is given the number of the unit just created, its series, and the names of
    // project and unit. One editor serves one unit.
    TAggregateEditor editor(Projects::NewAggregate(name), 2, project, name);
    editor.LeaveFlowField(AsIn, 0.5);
    editor.LeaveFlowField(AsOut, 0.5);
    // The flows are entered in the editor and have to be saved before it goes out of scope at the
    // end of the round. Nothing is calculated here, which leaves that work to the test.
    editor.Save();
  }
  dmData().CloseProjectConnection();
}

// The progress form of project-wide work while it is open: its texts, and "Avbryt" pressed
// once its text starts with `cancelAt` (never when empty).
struct TProgressWatch {
  // The first line of the form's label, noted each time it changes, so the list tells the course
  // of the work.
  QStringList Texts;
  // Stays true once the form has been seen as modal.
  bool Modal = false;
  // The handler refers to this object, so the timer is a member and stops when the object goes.
  QTimer Timer;
  explicit TProgressWatch(const QString &cancelAt = QString()) {
    // Work that keeps the event loop running lets the timer fire in between. The short interval
    // makes it unlikely that a text comes and goes unseen.
    Timer.setInterval(2);
    QObject::connect(&Timer, &QTimer::timeout, [this, cancelAt] {
      for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *d = qobject_cast<QProgressDialog *>(w);
        // Other progress dialogs are passed over by object name, and this one is ignored until it
        // is visible.
        if (!d || d->objectName() != "ProjectProgress" || !d->isVisible()) continue;
        Modal = Modal || d->isModal();
        // Just the first line counts, so changing details below it do not add entries: "Aggregat 2
        // av 3: LB 02" followed by more lines is noted once.
        const QString text = d->labelText().section('\n', 0, 0);
        if (Texts.isEmpty() || Texts.back() != text) {
          Texts << text;
          // The form as a person sees it at the second unit, among the test's screenshots.
          if (text.startsWith("Aggregat 2 av")) {
            const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
            QDir().mkpath(folder);
            d->grab().save(folder + "/browser_project_progress_sv.png");
          }
        }
        // Every text starts with an empty string, so that case is excluded first. wasCanceled()
        // keeps later ticks from pressing the button again.
        if (!cancelAt.isEmpty() && text.startsWith(cancelAt) && !d->wasCanceled())
          ClickButton(d, "Avbryt");
      }
    });
    Timer.start();
  }
};

// "Alla aggregat" calculates every unit and writes the project's documents under a progress
// form "Aggregat 2 av 3" with "Avbryt": cancelled after the first unit no file appears (nor a
// temporary one beside it); run to the end the file holds every unit.
TEST_F(Browser, WholeProjectRunsUnderAProgressFormThatCancelsCleanly) {
  MakeUnits("Helhet", {"LB 01", "LB 02", "LB 03"});
  Open();
  ClickItem(Projects(), "Helhet");
  ASSERT_TRUE(Button("btnWholeProject")->isEnabled());
  QStringList messages;
  // Stands in for the message dialog, which would otherwise wait for a person. Title and text are
  // joined, so the exact comparison further down also requires an empty title.
  SetMessageDialogHook([&](const QString &title, const QString &text, const QStringList &) {
    messages << title + text;
    return 0;
  });
  QStringList shown;
  SetShowInFileManager([&](const QString &path) {
    shown << path;
    return true;
  });
  QAction *calc = browser->findChild<QAction *>("actProjectCalc");
  QAction *documents = browser->findChild<QAction *>("actProjectDocuments");
  ASSERT_NE(calc, nullptr);
  ASSERT_NE(documents, nullptr);
  {
    // Created before the work starts, because trigger() does not return until the work is done.
    TProgressWatch watch;
    calc->trigger();
    EXPECT_TRUE(watch.Modal);
    EXPECT_EQ(watch.Texts, QStringList({"Aggregat 1 av 3: LB 01", "Aggregat 2 av 3: LB 02", "Aggregat 3 av 3: LB 03"}));
  }
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], "3 aggregat beräknade, 0 med fel.") << messages.join("|").toStdString();

  QTemporaryDir dir;
  const QString pdf = dir.filePath("Helhet.pdf");
  // Makes a new answer for each run, since each run opens its own file dialog. The block around
  // the run ends its life.
  const auto chooseFile = [&] {
    return std::make_unique<TDialogAnswer>([&](QWidget *d) {
      auto *files = qobject_cast<QFileDialog *>(d);
      ASSERT_NE(files, nullptr);
      files->selectFile(pdf);
      // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
      // virtual, so the file dialog's own version still runs.
      static_cast<QDialog *>(files)->accept();
    });
  };
  {
    const auto answer = chooseFile();
    TProgressWatch watch("Aggregat 2 av 3");
    documents->trigger();
    EXPECT_TRUE(answer->Answered());
    EXPECT_EQ(watch.Texts.value(0), "Aggregat 1 av 3: LB 01");
    // Cancelled at the second unit, so the third must never have been announced.
    EXPECT_FALSE(watch.Texts.contains("Aggregat 3 av 3: LB 03"));
  }
  EXPECT_FALSE(QFileInfo::exists(pdf));
  // Hidden files are included because a temporary file may have a name starting with a dot, and a
  // plain listing would leave it out.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  // value() gives an empty string when the message is missing, so the check fails without reading
  // past the end of the list.
  EXPECT_EQ(messages.value(1), "Avbrutet; ingen fil skrevs.");
  EXPECT_TRUE(shown.isEmpty());

  {
    const auto answer = chooseFile();
    TProgressWatch watch;
    documents->trigger();
    EXPECT_TRUE(answer->Answered());
    EXPECT_TRUE(watch.Texts.contains("Aggregat 3 av 3: LB 03"));
  }
  ASSERT_TRUE(QFileInfo::exists(pdf));
  // Shown once, and by the completed run alone: the list was still empty after the cancelled one.
  EXPECT_EQ(shown, QStringList{QFileInfo(pdf).absoluteFilePath()});
  // Still the message of the calculation and that of the cancelled run. A completed document is
  // shown in the file manager and adds no message.
  EXPECT_EQ(messages.size(), 2);
  QProcess text;
  // The "-" sends the text to standard output. The program pdftotext has to be installed; if it
  // cannot start, the wait below fails and the test stops there.
  text.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString all = QString::fromUtf8(text.readAllStandardOutput());
  for (const QString unit : {"LB 01", "LB 02", "LB 03"})
    EXPECT_GE(all.count(unit), 2) << unit.toStdString(); // on the cover and on the unit's pages
  // Both hooks hold references to local lists of this test, so they are removed before those lists
  // go.
  SetMessageDialogHook(nullptr);
  SetShowInFileManager(nullptr);
}

// The entries of "Alla aggregat" each have a letter of their own in every language.
TEST_F(Browser, WholeProjectMenuMnemonicsDifferInEveryLanguage) {
  MakeProject("Meny", {"AHU 1"});
  Open();
  auto *menu = browser->findChild<QMenu *>("pmWholeProject");
  ASSERT_NE(menu, nullptr);
  for (const QString language : {"sv", "en", "da"}) {
    browser->ChangeLanguage(IndexOfLanguage(language));
    // Begun anew for each language, since letters have to differ within one language and not
    // between them.
    QStringList keys;
    for (QAction *a : menu->actions()) {
      // Gives the Alt combination for the letter after "&": "&Stäng" becomes Alt+S. A text without
      // such a mark gives an empty sequence, which the next line refuses.
      const QKeySequence key = QKeySequence::mnemonic(a->text());
      EXPECT_FALSE(key.isEmpty()) << a->text().toStdString();
      EXPECT_FALSE(keys.contains(key.toString())) << language.toStdString() << " " << a->text().toStdString();
      keys << key.toString();
    }
  }
}

#include "test_browser.moc"
