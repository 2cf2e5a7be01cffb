// The program switched to English (and to Danish) shows no Swedish caption: every visible text
// of the browser, its dialogs, the main window and each of its tabs (all features on) is
// compared with the Swedish source texts of the catalogue the program loads. The walk is
// generic, so windows and tabs added later are covered without changing it. Screenshots of
// what was walked go to <build>/screenshots/.
#include "dialoghelper.h"
#include "testenv.h"
#include "data/datamodule.h"
#include "gui/browser/naggregatedialog.h"
#include "gui/browser/newaggregatedialog.h"
#include "gui/browser/newprojectdialog.h"
#include "gui/browser/projectbrowser.h"
#include "gui/browser/projectrenamedialog.h"
#include "gui/dialogs/about.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/mainwindow/aggregatewindow.h"
#include "gui/startup/formtranslator.h"
#include "project/projects.h"
#include "sys/config.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/language.h"
#include "sys/paths.h"
#include "sys/translate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A compiled catalogue (.mo) as the program loads it: msgid -> msgstr.
QHash<QString, QString> ReadMo(const QString &file) {
  QHash<QString, QString> texts;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return texts;
  const QByteArray mo = f.readAll();
  if (mo.size() < 28) return texts;
  const auto word = [&](qsizetype at) -> quint32 {
    if (at < 0 || at + 4 > mo.size()) return 0;
    return qFromLittleEndian<quint32>(mo.constData() + at);
  };
  if (word(0) != 0x950412deu) return texts; // little-endian catalogues only (msgfmt on this machine)
  const quint32 count = word(8), originals = word(12), translations = word(16);
  const auto string = [&](quint32 table, quint32 i) {
    const quint32 length = word(table + 8 * qsizetype(i)), offset = word(table + 8 * qsizetype(i) + 4);
    if (qsizetype(offset) + length > mo.size()) return QString();
    return QString::fromUtf8(mo.constData() + offset, length);
  };
  for (quint32 i = 0; i < count && i < 100000; ++i) texts.insert(string(originals, i), string(translations, i));
  return texts;
}

// A caption as a person reads it: without its mnemonic "&", the label's colon and blanks.
QString Plain(QString text) {
  if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  out = out.simplified();
  while (out.endsWith(':')) out = out.chopped(1).trimmed();
  return out;
}

// The captions of one window: (where, text) of everything a person sees on it now.
using TCaptions = QList<QPair<QString, QString>>;

void MenuCaptions(QMenu *menu, const QString &where, TCaptions &out, int depth) {
  if (!menu || depth > 8) return;
  out.append({where + " menu", menu->title()});
  for (QAction *a : menu->actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    if (a->menu())
      MenuCaptions(a->menu(), where + "/" + a->menu()->objectName(), out, depth + 1);
    else
      out.append({where + "/" + a->objectName(), a->text()});
  }
}

void ModelCaptions(QAbstractItemModel *model, const QModelIndex &parent, const QString &where, TCaptions &out,
                   int depth) {
  if (!model || depth > 4) return;
  for (int r = 0; r < model->rowCount(parent) && r < 300; ++r)
    for (int c = 0; c < model->columnCount(parent) && c < 30; ++c) {
      const QModelIndex index = model->index(r, c, parent);
      out.append({where + QString(" cell %1,%2").arg(r).arg(c), index.data(Qt::DisplayRole).toString()});
      if (c == 0 && model->hasChildren(index)) ModelCaptions(model, index, where, out, depth + 1);
    }
}

TCaptions Captions(QWidget *window) {
  TCaptions out;
  out.append({window->objectName() + " title", window->windowTitle()});
  for (QWidget *w : window->findChildren<QWidget *>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    const QString where =
        window->objectName() + "/" + (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
    if (auto *l = qobject_cast<QLabel *>(w)) out.append({where, l->text()});
    if (auto *b = qobject_cast<QAbstractButton *>(w)) out.append({where, b->text()});
    if (auto *g = qobject_cast<QGroupBox *>(w)) out.append({where, g->title()});
    if (auto *e = qobject_cast<QLineEdit *>(w)) out.append({where + " placeholder", e->placeholderText()});
    if (auto *t = qobject_cast<QTabBar *>(w))
      for (int i = 0; i < t->count(); ++i)
        if (t->isTabVisible(i)) out.append({where + " tab", t->tabText(i)});
    if (auto *c = qobject_cast<QComboBox *>(w))
      for (int i = 0; i < c->count(); ++i) out.append({where + " item", c->itemText(i)});
    if (auto *m = qobject_cast<QMenuBar *>(w))
      for (QAction *a : m->actions())
        if (a->isVisible() && a->menu()) MenuCaptions(a->menu(), where, out, 0);
    if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
      QAbstractItemModel *model = v->model();
      if (!model) continue;
      for (int c = 0; c < model->columnCount() && c < 30; ++c)
        out.append({where + " header", model->headerData(c, Qt::Horizontal).toString()});
      ModelCaptions(model, QModelIndex(), where, out, 0);
    }
  }
  return out;
}

// The Swedish source texts whose translation in a language reads differently.
class TSwedishTexts {
public:
  explicit TSwedishTexts(const QString &code) {
    const QHash<QString, QString> mo = ReadMo(Paths::LocaleFolder() + "/" + code + "/LC_MESSAGES/default.mo");
    for (auto it = mo.begin(); it != mo.end(); ++it) {
      const QString source = Plain(it.key()), translated = Plain(it.value());
      if (!source.isEmpty() && source != translated) FTexts.insert(source, translated);
    }
    // Texts that read the same in both languages (a translation of one source equal to
    // another source) are not Swedish.
    for (auto it = mo.begin(); it != mo.end(); ++it) FTexts.remove(Plain(it.value()));
  }
  int Count() const { return int(FTexts.size()); }

  void Check(QWidget *window, QStringList &faults) const {
    for (const auto &[where, text] : Captions(window)) {
      const QString plain = Plain(text);
      if (FTexts.contains(plain))
        faults << QString("%1: \"%2\" is Swedish (\"%3\")").arg(where, text, FTexts.value(plain));
    }
  }

private:
  QHash<QString, QString> FTexts;
};

QString ScreenshotFolder() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
  QDir().mkpath(dir);
  return dir;
}

void Shoot(QWidget *w, const QString &name) {
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(ScreenshotFolder() + "/" + name + ".png")) << name.toStdString();
}

// Answers the modal dialogs that open while it lives: each one is checked, then closed with its
// default answer (the fan choice with its preselected row), or only closed.
class TCheckingAnswers : public QObject {
public:
  explicit TCheckingAnswers(std::function<void(QWidget *)> check, bool closeOnly = false)
      : FCheck(std::move(check)), FCloseOnly(closeOnly) {
    connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
    FTimer.start(20);
  }
  int Answered = 0;

private:
  void Poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == FLast || modal->inherits("TfmProgress")) return;
    FLast = modal;
    ++Answered;
    FCheck(modal);
    if (FCloseOnly) {
      modal->close(); // as the close box: nothing is kept
      return;
    }
    if (QPushButton *ok = modal->findChild<QPushButton *>("btnOK"); ok && ok->isEnabled()) return ok->click();
    if (!ClickButton(modal, Plain(Tr("OK"))) && !ClickButton(modal, "OK")) modal->close();
  }
  std::function<void(QWidget *)> FCheck;
  bool FCloseOnly;
  QTimer FTimer;
  QPointer<QWidget> FLast;
};

// Walks every visible tab of `tabs` and of the tab pages inside it.
void WalkTabs(QTabWidget *tabs, const std::function<void(QWidget *page)> &visit, int depth = 0) {
  if (!tabs || depth > 4) return;
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
    tabs->setCurrentIndex(i);
    QApplication::processEvents();
    visit(tabs->widget(i));
    for (QTabWidget *inner : tabs->widget(i)->findChildren<QTabWidget *>())
      if (inner->isVisible() && inner->parentWidget() && inner != tabs) WalkTabs(inner, visit, depth + 1);
  }
}

class InterfaceLanguage : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    TFormTranslator::Install();
    TestEnv::ClearSettings();
    SetLanguage(IndexOfLanguage("sv"));
    TFormTranslator::LanguageChanged();
    // Every tab the feature switches can show.
    Config().SetPriceMode(true);
    Config().SetLccEnabled(true);
    Config().SetEnergyEnabled(true);
  }
  void TearDown() override {
    Config().SetPriceMode(false);
    Config().SetLccEnabled(false);
    Config().SetEnergyEnabled(false);
    SetLanguage(IndexOfLanguage("sv"));
    TFormTranslator::LanguageChanged();
    QApplication::processEvents();
    dmData().CloseProjectConnection();
  }
};

} // namespace

TEST_P(InterfaceLanguage, NoWindowOrTabShowsASwedishCaption) {
  const QString code = GetParam();
  const TSwedishTexts swedish(code);
  ASSERT_GT(swedish.Count(), 300) << "catalogue of " << code.toStdString() << " not found";
  QStringList faults;

  // The browser, switched from Swedish by its own language menu.
  TestEnv::NewProject("Kv. Eken");
  Projects::NewAggregate("LA 01 Kontor");
  const int aggId = Projects::NewAggregate("LA 02 Kök");
  dmData().CloseProjectConnection();
  Config().Write("CONFIG", "LAST_PROJ", "Kv. Eken");
  Config().Write("CONFIG", "LAST_AGG", "LA 02 Kök");
  auto browser = std::make_unique<TfmProject>();
  browser->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
  browser->ChangeLanguage(IndexOfLanguage(code));
  ASSERT_EQ(Translation::CurrentLanguage(), code);
  browser->resize(browser->sizeHint().expandedTo(QSize(800, 480)));
  swedish.Check(browser.get(), faults);
  Shoot(browser.get(), "lang_" + code + "_browser");

  {
    TfmNewProject newProject(browser.get());
    TfmNAggregate newAggregate("Kv. Eken", browser.get());
    TfmNewAggregate rename(TAggregateRec{aggId, "LA 02 Kök", "Plan 3", "QVA", 1, 2}, browser.get());
    TfmRenameProject renameProject("Kv. Eken", browser.get());
    TfmAbout about(browser.get());
    for (QDialog *d : std::initializer_list<QDialog *>{&newProject, &newAggregate, &rename, &renameProject, &about}) {
      d->show();
      QApplication::processEvents();
      swedish.Check(d, faults);
      Shoot(d, "lang_" + code + "_" + d->objectName());
      d->hide();
    }
  }

  // The main window with a calculated unit, every tab and the tabs inside them.
  QWidget placeholder;
  auto w = std::make_unique<TfMain>(2, aggId, "Kv. Eken", "LA 02 Kök", &placeholder);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  w->resize(1000, 640);
  for (const auto &[name, flow] : {std::pair{"edValueFLOW_SA", 0.55}, std::pair{"edValueFLOW_EA", 0.5}}) {
    auto *e = w->findChild<QLineEdit *>(name);
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, FormatFlow(flow));
    QTest::keyClick(e, Qt::Key_Return);
  }
  auto *tabs = w->findChild<QTabWidget *>("pgcMain");
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentWidget(w->findChild<QWidget *>("tsTechData"));
  {
    TCheckingAnswers answers([&](QWidget *dialog) {
      swedish.Check(dialog, faults);
      Shoot(dialog, "lang_" + code + "_" + dialog->objectName());
    });
    ASSERT_TRUE(w->RunCalculation(true));
  }
  int pages = 0;
  WalkTabs(tabs, [&](QWidget *page) {
    ++pages;
    swedish.Check(w.get(), faults);
    Shoot(w.get(), "lang_" + code + "_main_" + page->objectName());
  });
  EXPECT_GE(pages, 8); // configuration, drawing, technical data, variants, free rows, LCC, energy, print

  // The settings dialog, once the menu offers it (modal or not).
  if (QAction *defaults = w->findChild<QAction *>("actDefaults"); defaults && defaults->isEnabled()) {
    const QWidgetList before = QApplication::topLevelWidgets();
    const auto look = [&](QWidget *dialog) {
      QApplication::processEvents();
      swedish.Check(dialog, faults);
      Shoot(dialog, "lang_" + code + "_" + dialog->objectName());
    };
    {
      TCheckingAnswers answers(look, /*closeOnly=*/true);
      defaults->trigger();
      QApplication::processEvents();
      if (answers.Answered == 0)
        for (QWidget *t : QApplication::topLevelWidgets())
          if (t->isVisible() && !before.contains(t)) {
            look(t);
            t->close();
          }
    }
  }

  EXPECT_EQ(faults, QStringList());
  SetMessageDialogHook([](const QString &, const QString &, const QStringList &buttons) {
    return std::max(0, int(buttons.indexOf(Tr("Spara inte"))));
  });
  w->close();
  SetMessageDialogHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(EnglishAndDanish, InterfaceLanguage, ::testing::Values("en", "da"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
