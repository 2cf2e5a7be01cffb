// solvo-cli catalogue export: the translators' catalogue of the database texts, checked by
// GNU gettext's msgfmt.
#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the real program as a child process, each test in its own temporary home, and judges it by
// exit code, output and the files it leaves. The folder argument becomes the child's working
// directory, which is where an export without --out puts its file. LANGUAGE is sv, so a call
// without --lang answers in Swedish, and SOLVO_HOME is taken out of the inherited environment to
// leave --home as the one naming the home.
TResult RunIn(const QString &home, const QStringList &args, const QString &folder = QString()) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", home + "/config");
  env.insert("LANGUAGE", "sv");
  env.remove("SOLVO_HOME");
  p.setProcessEnvironment(env);
  if (!folder.isEmpty()) p.setWorkingDirectory(folder);
  p.start(SOLVO_CLI, QStringList{"--home", home} + args);
  p.waitForFinished(120000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// msgfmt prints its statistics on stderr, so that is the stream read here; the compiled catalogue
// itself goes to /dev/null.
int Msgfmt(const QString &file, QString *stats) {
  QProcess p;
  p.start("msgfmt", {"--check", "--statistics", "-o", "/dev/null", file});
  p.waitForFinished(60000);
  *stats = QString::fromUtf8(p.readAllStandardError());
  return p.exitCode();
}

} // namespace

TEST(CliCatalogue, ExportWritesAValidCatalogueWhereAskedOrInTheCurrentFolder) {
  QTemporaryDir home;
  // A blank, quotes and a letter outside ASCII must come through in the file name and in the
  // message checked below.
  const QString out = home.path() + "/oversättning \"A\".po";
  const TResult r = RunIn(home.path(), {"--lang", "en", "catalogue", "export", "--out", out});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  QString stats;
  EXPECT_EQ(Msgfmt(out, &stats), 0) << stats.toStdString();
  const QString count = r.Out.section(' ', 0, 0);
  EXPECT_GT(count.toInt(), 100) << r.Out.toStdString();
  EXPECT_EQ(r.Out.trimmed(), count + " texts exported to " + out + ".");
  // An export carries no translations, so msgfmt must count as untranslated exactly the number the
  // program reported.
  EXPECT_TRUE(stats.contains(count + " untranslated messages")) << stats.toStdString();

  QDir().mkpath(home.path() + "/work");
  const TResult here = RunIn(home.path(), {"catalogue", "export"}, home.path() + "/work");
  ASSERT_EQ(here.Code, 0) << here.Err.toStdString();
  EXPECT_TRUE(QFile::exists(home.path() + "/work/exported.po"));
  EXPECT_TRUE(here.Out.contains("texter exporterade till")) << here.Out.toStdString();
}

TEST(CliCatalogue, BadUsageAndAnUnwritableFile) {
  QTemporaryDir home;
  const struct {
    QStringList args;
    int code;
  } cases[] = {
      {{"catalogue"}, 2},
      {{"catalogue", "import"}, 2},
      {{"catalogue", "export", "--out"}, 2},
      {{"catalogue", "export", "extra"}, 2},
      {{"catalogue", "export", "--out", home.path() + "/no/such/folder/x.po"}, 1},
  };
  for (const auto &c : cases) {
    const TResult r = RunIn(home.path(), c.args);
    EXPECT_EQ(r.Code, c.code) << c.args.join(' ').toStdString() << ": " << r.Err.toStdString();
    if (c.code == 1) {
      EXPECT_TRUE(r.Err.contains("x.po")) << r.Err.toStdString();
    }
  }
  // A failed export must not create the missing folders on its way.
  EXPECT_FALSE(QFile::exists(home.path() + "/no"));
}
