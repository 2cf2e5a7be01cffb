#pragma once
// The words of one command read by QCommandLineParser against the command's line in the
// command table (clihelp.h): its options, with or without a value, and its positional
// arguments, counted as the table's synopsis writes them ("NAME", "[NAME]", "KEY=VALUE...").
// So the table that writes the help also decides what a command accepts. A fault is an
// EUsage naming the word.
#include "clihelp.h"

#include <QString>
#include <QStringList>
#include <map>

class TCommandArgs {
public:
  TCommandArgs(const TCommandHelp &command, const QStringList &words);

  bool IsSet(const QString &option) const { return FValues.count(option) > 0; }
  // The option's value ("--out" → "x.pdf"); empty when it was not given.
  QString Value(const QString &option) const;
  // Every value of an option given more than once ("--vary"), in the order given.
  QStringList Values(const QString &option) const;
  // The value, or EUsage "missing --out FILE" (the option as the table writes it).
  QString Required(const QString &option) const;
  const QStringList &Positional() const { return FPositional; }
  QString Positional(int index) const { return FPositional.value(index); }

private:
  const TCommandHelp &FCommand;
  std::map<QString, QString> FValues; // "--json" → "", "--out" → "x.pdf"
  std::map<QString, QStringList> FAllValues;
  QStringList FPositional;
};

// The global options before the command, read the same way; the command's words follow in
// Rest.
struct TGlobalArgs {
  QString Home, Lang, Features;
  bool Debug = false, NoLog = false, Help = false, Version = false, Man = false;
  QStringList Rest;
};
TGlobalArgs ParseGlobalArgs(const QStringList &words);
