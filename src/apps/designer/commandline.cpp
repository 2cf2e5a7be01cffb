#include "commandline.h"
#include "sys/config.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>

QString DesignerUsage() {
  return QStringLiteral(
      "usage: solvo-designer [-debug] [-clearprices] [--home DIR] [PROJECT.fdb]\n"
      "       solvo-designer [-debug] [--home DIR] --view3d PROJECT UNIT\n"
      "       solvo-designer --help | --version\n"
      "  -debug          debug mode: trace window, administrator menu entries, product codes in the reports\n"
      "                  (also --debug; the switches may be written /debug and in any letter case)\n"
      "  -clearprices    asks whether to empty the price list, does it and ends\n"
      "  --home DIR      keep the projects (DIR/Data/User) and the log in DIR, as SOLVO_HOME does\n"
      "  --view3d PROJECT UNIT\n"
      "                  the 3D view of one unit of a project on its own\n"
      "  PROJECT.fdb     a project file to open in the project browser\n"
      "exit status: 0 done, 1 the program could not start, 2 bad usage\n");
}

QString DesignerVersion() {
  return "solvo-designer (" + TConfig::GetApplicationName() + ") " + TConfig::GetApplicationVersion() + "\n";
}

TDesignerCommandLine ParseDesignerCommandLine(const QStringList &arguments) {
  TDesignerCommandLine c;
  auto bad = [&c](const QString &problem) {
    c.Action = TDesignerCommandLine::acBadUsage;
    c.Problem = problem;
    return c;
  };
  // The switches keep their old forms (one dash or a slash, any letter case): they are taken
  // out first, and the parser reads the rest.
  QStringList rest{"solvo-designer"};
  for (const QString &arg : arguments) {
    const TSwitches old = ParseSwitches({arg});
    c.Switches.Debug |= old.Debug;
    c.Switches.ClearPrices |= old.ClearPrices;
    if (!old.Debug && !old.ClearPrices) rest << arg;
  }
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOption(QCommandLineOption(QStringList{"help", "h", "?"}));
  parser.addOption(QCommandLineOption(QStringList{"version", "v"}));
  parser.addOption(QCommandLineOption("debug"));
  parser.addOption(QCommandLineOption("home", QString(), "DIR"));
  parser.addOption(QCommandLineOption("view3d", QString(), "PROJECT"));
  if (!parser.parse(rest)) {
    if (!parser.unknownOptionNames().isEmpty()) {
      const QString name = parser.unknownOptionNames().first();
      return bad("unknown option: " + QString(name.size() == 1 ? "-" : "--") + name);
    }
    if (rest.last() == "--home") return bad("--home needs a folder");
    if (rest.last() == "--view3d") return bad("--view3d needs a project and a unit");
    return bad(parser.errorText());
  }
  if (parser.isSet("help")) {
    c.Action = TDesignerCommandLine::acHelp;
    return c;
  }
  if (parser.isSet("version")) {
    c.Action = TDesignerCommandLine::acVersion;
    return c;
  }
  c.Switches.Debug |= parser.isSet("debug");
  QStringList positional = parser.positionalArguments();
  if (parser.isSet("home")) {
    c.Home = parser.value("home");
    if (c.Home.isEmpty()) return bad("--home needs a folder");
    // A new home is made, as solvo-cli makes it.
    if (!QDir().mkpath(c.Home)) return bad("no such folder: " + c.Home);
  }
  if (parser.isSet("view3d")) {
    // --view3d PROJECT UNIT: the unit is the word after the project.
    if (positional.isEmpty()) return bad("--view3d needs a project and a unit");
    c.View3d = true;
    c.ViewProject = parser.value("view3d");
    c.ViewAggregate = positional.takeFirst();
  }
  if (positional.size() > 1 || (c.View3d && !positional.isEmpty()))
    return bad("unexpected argument: " + positional.at(c.View3d ? 0 : 1));
  if (!positional.isEmpty()) c.ProjectFile = positional.first();
  return c;
}
