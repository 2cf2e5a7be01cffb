/*
 * Reads command-line words with QCommandLineParser, once for the global options and once for a
 * command against its entry in the command table. ParseGlobalArgs stops at the first positional
 * word and hands the rest on in Rest; a TCommandArgs then reads a command's own words, checks the
 * number of positional arguments and answers lookups from its maps. Both go through Parse, which
 * throws a parser fault as EUsage.
 */
#include "cliargs.h"
#include "cli.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

// "--out FILE" → {"out", "FILE"}; "--json" → {"json", ""}.
std::pair<QString, QString> SplitOption(const char *written) {
  // For "--out FILE" the blank is at index 5, so the name is characters 2 to 4 and the value text
  // starts at 6.
  const QString text = QString::fromUtf8(written);
  const qsizetype blank = text.indexOf(' ');
  const QString name = (blank < 0 ? text : text.left(blank)).mid(2);
  return {name, blank < 0 ? QString() : text.mid(blank + 1)};
}

// Parses `words` (the program's name first) and turns the parser's fault into our usage words.
void Parse(QCommandLineParser &parser, const QStringList &words, const QStringList &valueOptions) {
  // Makes "-json" mean "--json" instead of a bundle of one-letter options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  if (parser.parse(words)) return;
  if (!parser.unknownOptionNames().isEmpty()) {
    const QString name = parser.unknownOptionNames().first();
    throw EUsage{"unknown option: " + QString(name.size() == 1 ? "-" : "--") + name};
  }
  // The only other fault: an option without its value, which can only be the last word.
  for (const QString &name : valueOptions)
    if (words.last() == "--" + name) throw EUsage{QString("--%1 needs a value").arg(name)};
  // Reached for instance by a value attached to a flag, as "--json=1".
  throw EUsage{parser.errorText()};
}

} // namespace

// Keeps a reference to `command`, so the entry must outlive this object; the entries of
// CommandTable do.
TCommandArgs::TCommandArgs(const TCommandHelp &command, const QStringList &words) : FCommand(command) {
  QCommandLineParser parser;
  QStringList valueOptions, flagOptions;
  for (const TCommandOption &o : command.Options) {
    const auto [name, value] = SplitOption(o.Name);
    if (value.isEmpty()) {
      parser.addOption(QCommandLineOption(name));
      flagOptions << name;
    } else {
      parser.addOption(QCommandLineOption(name, QString(), value));
      valueOptions << name;
    }
  }
  // The parser skips the first word as the program's name; without it the first argument would be
  // lost.
  Parse(parser, QStringList{"solvo-cli"} + words, valueOptions);
  for (const QString &name : flagOptions)
    if (parser.isSet(name)) FValues["--" + name] = QString();
  for (const QString &name : valueOptions)
    if (parser.isSet(name)) {
      // value() gives the last of repeated values, values() all of them in order.
      FValues["--" + name] = parser.value(name);
      FAllValues["--" + name] = parser.values(name);
    }
  FPositional = parser.positionalArguments();

  // The positional arguments as the synopsis counts them.
  const QStringList expected = QString::fromUtf8(command.Arguments).split(' ', Qt::SkipEmptyParts);
  // "PROJECT NAME KEY=VALUE..." requires three words and is open, so more may follow; "[NAME]"
  // requires none but still counts in `expected`, so one is accepted.
  qsizetype required = 0;
  bool open = false;
  for (const QString &word : expected) {
    if (word.startsWith('[')) continue;
    if (word.endsWith("...")) open = true;
    ++required;
  }
  // With one word given for "PROJECT NAME", expected.at(1) names the missing NAME.
  if (FPositional.size() < required) throw EUsage{"missing " + expected.at(FPositional.size())};
  if (!open && FPositional.size() > expected.size())
    throw EUsage{QString("unexpected argument: %1").arg(FPositional.at(expected.size()))};
}

QStringList TCommandArgs::Values(const QString &option) const {
  const auto it = FAllValues.find(option);
  return it == FAllValues.end() ? QStringList() : it->second;
}

QString TCommandArgs::Value(const QString &option) const {
  const auto it = FValues.find(option);
  return it == FValues.end() ? QString() : it->second;
}

// The constructor does not look at the table's Required flag; a command asks for the value here.
// An empty value, as in "--out=", counts as missing.
QString TCommandArgs::Required(const QString &option) const {
  if (!IsSet(option) || Value(option).isEmpty()) {
    for (const TCommandOption &o : FCommand.Options)
      if (SplitOption(o.Name).first == option.mid(2)) throw EUsage{"missing " + QString::fromUtf8(o.Name)};
    throw EUsage{"missing " + option};
  }
  return Value(option);
}

TGlobalArgs ParseGlobalArgs(const QStringList &words) {
  QCommandLineParser parser;
  // The command and everything after it are the command's own.
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  const QStringList valueOptions{"home", "lang", "features"};
  for (const QString &name : valueOptions) parser.addOption(QCommandLineOption(name, QString(), "value"));
  for (const char *name : {"debug", "no-log", "help", "version", "man"}) parser.addOption(QCommandLineOption(name));
  parser.addOption(QCommandLineOption("h"));
  Parse(parser, QStringList{"solvo-cli"} + words, valueOptions);
  TGlobalArgs g;
  g.Home = parser.value("home");
  g.Lang = parser.value("lang");
  g.Features = parser.value("features");
  g.Debug = parser.isSet("debug");
  g.NoLog = parser.isSet("no-log");
  g.Help = parser.isSet("help") || parser.isSet("h");
  g.Version = parser.isSet("version");
  g.Man = parser.isSet("man");
  // "--lang en agg list P --json" leaves "agg", "list", "P" and "--json" here.
  g.Rest = parser.positionalArguments();
  return g;
}
