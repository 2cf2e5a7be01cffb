#pragma once
// solvo-cli's commands as one table: the usage text, each command's --help, the keys of
// "agg set" and the manual page are all written from it, so they cannot drift apart.
#include <QString>
#include <QStringList>
#include <vector>

struct TCommandOption {
  const char *Name;        // "--out FILE"
  const char *Description;
  bool Required = false;   // the command refuses to run without it (bad usage)
};

struct TCommandHelp {
  const char *Group;     // "agg"
  const char *Verb;      // "set"
  const char *Arguments; // "PROJECT NAME KEY=VALUE..."
  const char *Summary;
  std::vector<TCommandOption> Options;
};

const std::vector<TCommandHelp> &CommandTable();
// The command of `group verb`; nullptr when there is none.
const TCommandHelp *FindCommand(const QString &group, const QString &verb);

// The whole usage: global options, one line per command, exit status.
QString UsageText();
// One command: its synopsis, what it does, its options; for "agg set" the keys too.
QString CommandHelpText(const TCommandHelp &command);
// The keys of "agg set" with their units, ranges and allowed values.
QString SetKeysText();
// The manual page solvo-cli(1) in roff.
QString ManualPage();
