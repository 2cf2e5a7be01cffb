/*
 * Holds the command table and turns it into text: the short usage, the help of one command, the
 * keys of "agg set" and a manual page in roff. Descriptions for the terminal go through Wrap,
 * table texts for the manual through Roff. SetKeys supplies the key lines to both, with ranges
 * from InputRanges and ids from ChoiceList. TCommandArgs parses against the same table entries, so
 * editing an option or argument string also changes what a command accepts.
 */
#include "clihelp.h"
#include "session/designsession.h"
#include "data/inputcheck.h"
#include "sys/config.h"
#include "sys/translate.h"

#include <QDate>

namespace {

// Shared by the two report commands and by UsageText, so a new kind of report is named to the
// reader in one place.
const char *const ReportList = "LIST is all, or a comma list of material,kalkyl,technical,drawing,lcc,energy,"
                               "ecodesign,fancurves";

// Written into the manual page only. ParseGlobalArgs registers the names itself and UsageText
// spells out its own first lines, so a new global option has to be added in all three. The
// descriptions have no full stop, since ManualPage adds one.
const std::vector<TCommandOption> GlobalOptions = {
    {"--home DIR", "keep the projects (DIR/Data/User), the user's prices and the log in DIR, as SOLVO_HOME does"},
    {"--lang CODE", "the interface language of this run: da, en or sv (xx, the translators' index, too)"},
    {"--debug", "debug lines on stderr; product codes in brackets in the reports"},
    {"--no-log", "write nothing to the log file in this run (the shell completion uses it)"},
    {"--features LIST", "switch price, lcc and energy (a comma list) on for this run"},
    {"--help", "this text; COMMAND --help: one command with its options"},
    {"--version", "the program's version"},
};

struct TSetKey {
  const char *Key, *Value, *Meaning;
};

// The trim removes the blank left at the end when `unit` is empty: 0 and 5 with "Pa" give "0 to 5
// Pa", without a unit "0 to 5".
QString Range(const TNumberRange &r, const char *unit) {
  return QString("%1 to %2 %3").arg(r.Min).arg(r.Max).arg(QString::fromUtf8(unit)).trimmed();
}

// The ids of a system list with their names, as "1 Elvärmare, 2 Vattenvärmare".
QString Ids(const TLookupList &list) {
  // The names pass through Tr, so they follow the interface language while the ids stay as they
  // are typed.
  QStringList ids;
  for (const TLookupItem &item : list.Items()) ids << QString::number(item.Id) + " " + Tr(item.Text);
  return ids.join(", ");
}

// `list` may be null; the text then tells only where the ids are found, without listing them. With
// a list, the ids are those of the whole list, of which a given unit may offer fewer.
QString IdValue(const TLookupList *list) {
  const QString offered = "one the unit offers (the configuration tab's list)";
  if (!list) return "an id of the system's list: " + offered;
  return "an id, " + offered + ": " + Ids(*list);
}

// Breaks text between words so that a line, its indent included, stays within `width`. The first
// line gets no indent, because the caller has already written it. Runs of blanks become one, and
// an empty text gives an empty string.
QString Wrap(const QString &text, int indent, int width = 100) {
  QStringList lines;
  QString line;
  for (const QString &word : text.split(' ', Qt::SkipEmptyParts)) {
    // The 1 is the blank before the word. With indent 6 and 90 characters on the line, a word of 3
    // just fits (6 + 90 + 1 + 3 = 100) and one of 4 starts a new line. The test for an empty line
    // lets a word longer than the width stand whole on its own line instead of leaving an empty
    // line before it.
    if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
      lines << line;
      line.clear();
    }
    line += (line.isEmpty() ? "" : " ") + word;
  }
  // The loop stores a line only when the next word overflows it, so the last one is still pending
  // here.
  if (!line.isEmpty()) lines << line;
  return lines.join("\n" + QString(indent, ' '));
}

// One entry of the key list. Key may name several keys that share a meaning, as "flow_sa=,
// flow_ea="; it is text for the reader and is not matched against what the user types. Meaning has
// neither line breaks nor a final full stop, since the callers wrap or end it themselves.
struct TKeyLine {
  QString Key, Meaning;
};

// Built anew on each call, unlike the command table, so the names of the ids come out as Tr gives
// them at that moment. The order here is the order in the help and in the manual.
std::vector<TKeyLine> SetKeys() {
  return {
      {"flow_sa=, flow_ea=", "supply and extract air flow, " + Range(InputRanges::Flow, "m³/s") +
                                 " (a decimal point or the interface language's comma)"},
      {"press_sa=, press_ea=", "external pressure, " + Range(InputRanges::ExternalPressure, "Pa") + ", whole Pa"},
      {"size=", "a size code of the series that fits the flows, or auto: the size the flows select"},
      {"type=", IdValue(ChoiceList("type"))},
      {"delivery=", IdValue(ChoiceList("delivery"))},
      {"insp_side=", "left or right"},
      {"sa_placement=", "top or bottom"},
      {"heater=", IdValue(ChoiceList("heater"))},
      {"cooler=", IdValue(ChoiceList("cooler"))},
      {"vvx=", IdValue(ChoiceList("vvx"))},
      {"styr=", IdValue(ChoiceList("styr"))},
      {"fklass_sa=, fklass_ea=", IdValue(ChoiceList("fklass"))},
      {"acc.ID=", "the count of accessory ID (0 removes it); agg show --json lists the accessories"},
      {"dim.FIELD=", "a design value of the unit, checked against the field's definition"},
      {"heater.FIELD=, fan_sa.FIELD=, fan_ea.FIELD=", "a technical value of the heater or a fan"},
      {"discount=", "discount, " + Range(InputRanges::DiscountPercent, "%")},
      {"shipping=", "shipping cost, " + Range(InputRanges::ShippingCost, "kr") + ", whole kronor"},
      {"loadmetre=", "cost per load metre, " + Range(InputRanges::CostPerLoadMeter, "kr")},
      {"free.N=NAME;COUNT;PRICE", "free row N (1 to 1000) of the material specification"},
      {"energy.KEY=, lcc.KEY=", "an input of the energy or life-cycle cost calculation (agg energy --json and "
                                "agg lcc --json show the keys)"},
  };
}

// An option's description, saying so when the command cannot do without it.
QString Described(const TCommandOption &o) {
  // Shared by the command help and the manual page, so both mark a required option alike: "the PDF
  // file to write; required".
  return QString::fromUtf8(o.Description) + (o.Required ? "; required" : "");
}

// Puts required options bare and the others in brackets, as in "agg hx PROJECT NAME --out
// FILE.svg" and "agg states PROJECT NAME [--json]".
QString Synopsis(const TCommandHelp &c) {
  QString s = QString("%1 %2").arg(c.Group, c.Verb);
  // Arguments is an empty string, not null, for a command without any; "project list" then gets no
  // extra blank.
  if (*c.Arguments) s += QString(" ") + c.Arguments;
  for (const TCommandOption &o : c.Options) s += QString(o.Required ? " %1" : " [%1]").arg(o.Name);
  return s;
}

// roff: a backslash and a leading dot or quote must not be read as requests.
QString Roff(const QString &text) {
  // The backslash has to be replaced first, or the ones put in before the hyphens would be escaped
  // again. "--out" becomes "\-\-out", which keeps the hyphens as plain characters. The zero-width
  // "\&" goes in last for the same reason. Only the start of the text is checked for a dot or
  // quote, so a text with line breaks inside would need this for every line.
  QString t = text;
  t.replace('\\', "\\e").replace('-', "\\-");
  if (t.startsWith('.') || t.startsWith('\'')) t.prepend("\\&");
  return t;
}

} // namespace

// The table is built on the first call and lives to the end of the program, so references and
// pointers to its entries stay valid. An option's Name is the option, then one blank and its
// value's placeholder; without a blank it is a flag. In Arguments, brackets mark an optional word
// and "..." one that may be repeated; optional words belong after the required ones, because
// TCommandArgs names a missing word by its position. Summaries and descriptions go without a final
// full stop where the writers add one.
const std::vector<TCommandHelp> &CommandTable() {
  static const std::vector<TCommandHelp> table = {
      {"project", "new", "NAME", "creates a project file from the template", {{"--user USER", "the project's user"}}},
      {"project",
       "sample",
       "[NAME]",
       "makes the sample project: three units of different sizes and heaters, calculated and saved (named "
       "\"Exempelprojekt\" in the interface language unless NAME is given); prints its name",
       {}},
      {"project", "list", "", "one line per project: name, TAB, creation date (ISO)", {}},
      {"project", "rename", "OLD NEW", "renames a project, as the project browser does", {}},
      {"project",
       "set",
       "PROJECT KEY=VALUE...",
       "changes what the documents' cover names: user (the engineer), customer, reference, quote (the quote "
       "number), revision; an empty value clears one",
       {}},
      {"project", "show", "PROJECT", "the cover's fields, one line each: key, TAB, value", {}},
      {"project", "delete", "NAME", "deletes a project file, as the project browser does", {}},
      {"project", "calc", "PROJECT", "recalculates every unit of a project", {{"--json", "the results as JSON"}}},
      {"project",
       "ifc",
       "PROJECT",
       "every unit as an IFC 4 file of its own, named after the unit; a unit whose results are not current is "
       "refused",
       {{"--out DIR", "the folder to write the files in (made when missing)", true}}},
      {"project",
       "report",
       "PROJECT",
       "every unit's documents in one PDF",
       {{"--reports LIST", ReportList, true}, {"--out FILE.pdf", "the PDF file to write", true}}},
      {"agg",
       "new",
       "PROJECT NAME",
       "a new unit with its defaults, generated as the main window does, saved",
       {{"--series ID", "the series (2 unless given)"}, {"--desc TEXT", "the unit's note"}}},
      {"agg", "list", "PROJECT", "one line per unit: name, TAB, series name", {}},
      {"agg", "copy", "PROJECT NAME", "copies a unit and prints the copy's name", {}},
      {"agg", "rename", "PROJECT NAME NEWNAME", "renames a unit", {{"--desc TEXT", "a new note"}}},
      {"agg", "delete", "PROJECT NAME", "deletes a unit", {}},
      {"agg",
       "set",
       "PROJECT NAME KEY=VALUE...",
       "changes choices through the same operations as the main window, in the given order, then "
       "regenerates and saves; the keys are below",
       {}},
      {"agg",
       "show",
       "PROJECT NAME",
       "the choices, the sections in list order, the air paths and the dimensions and weight",
       {{"--json", "as JSON"}}},
      {"agg",
       "calc",
       "PROJECT NAME",
       "calculates as the \"Beräkna\" button does, with the Ecodesign check, saves and prints the results",
       {{"--json", "as JSON"},
        {"--fan-sa N", "the supply fan's row of the fan choice (from 1); the pre-selected one otherwise"},
        {"--fan-ea N", "the extract fan's row of the fan choice"}}},
      {"agg",
       "compare",
       "PROJECT NAME",
       "variants of the unit side by side, as the \"Jämför varianter\" window shows them: every combination of "
       "the --vary values (at most four), each a copy calculated with the pre-selected fans and never saved; the "
       "results panel's figures, the annual energy cost (with the energy feature), the best value of each row "
       "marked with a star",
       {{"--vary KEY=VALUE,VALUE...",
         "a choice to vary, given once per key: size (a size code that fits the flows), wheel (the heat "
         "exchanger's id, as agg set's vvx), heater, fklass_sa, fklass_ea (ids)", true},
        {"--json", "as JSON"},
        {"--out FILE.pdf", "also write the comparison as the printed page"}}},
      {"agg",
       "drawing",
       "PROJECT NAME",
       "the dimension drawing",
       {{"--out FILE.svg|FILE.png", "the file to write", true},
        {"--scale S", "the drawing scale"},
        {"--dpi D", "the resolution of a PNG (150 unless given)"}}},
      {"agg", "dxf", "PROJECT NAME", "the DXF export of the 3D model", {{"--out FILE.dxf", "the file to write", true}}},
      {"agg",
       "ifc",
       "PROJECT NAME",
       "the unit as an IFC 4 file for BIM tools: its shape and service clearance, the four duct connections and "
       "the selection's data; refused when the results are not current (run agg calc first)",
       {{"--out FILE.ifc", "the file to write", true}}},
      {"agg",
       "view",
       "PROJECT NAME",
       "the 3D model rendered without a display, turned as the mouse turns it in the 3D view",
       {{"--out FILE.png", "the picture to write", true},
        {"--rot-x DEG", "turn about the horizontal axis (-90 shows the top)"},
        {"--rot-y DEG", "turn about the vertical axis (90 shows the right end)"},
        {"--size WxH", "the picture's size (624x387 unless given)"}}},
      {"agg",
       "matspec",
       "PROJECT NAME",
       "the material specification rows",
       {{"--prices", "with the prices of the price list (needs the price feature)"}, {"--json", "as JSON"}}},
      {"agg",
       "energy",
       "PROJECT NAME",
       "the yearly energy of a calculated unit (needs the energy feature)",
       {{"--json", "as JSON"}, {"--chart FILE.svg", "also write the chart"}}},
      {"agg",
       "lcc",
       "PROJECT NAME",
       "the life-cycle cost of a calculated unit (needs the lcc feature)",
       {{"--json", "as JSON"}, {"--chart FILE.svg", "also write the chart"}}},
      {"agg", "states", "PROJECT NAME", "the air states through the unit", {{"--json", "as JSON"}}},
      {"agg", "hx", "PROJECT NAME", "the h-x chart of the air states", {{"--out FILE.svg", "the chart to write", true}}},
      {"agg",
       "report",
       "PROJECT NAME",
       "prepares and writes the documents as the print tab does",
       {{"--reports LIST", ReportList, true}, {"--format pdf|rtf|txt", "the kind of file"}, {"--out FILE", "the file", true}}},
      {"prices", "import", "FILE.xlsx", "imports a price list (needs the price feature)", {}},
      {"prices", "clear", "", "empties the price list", {{"--yes", "without asking"}}},
      {"prices", "lookup", "CODE", "a product code's text and price", {}},
      {"prices", "valid", "", "whether the price list is still valid (exit status 1 when not)", {}},
      {"catalogue",
       "export",
       "",
       "the translators' catalogue of the database texts",
       {{"--out FILE.po", "the file to write (exported.po in the Language folder unless given)"}}},
  };
  return table;
}

// Both words must match exactly, upper and lower case included. The pointer leads into the static
// table, so the caller never frees it and may keep it.
const TCommandHelp *FindCommand(const QString &group, const QString &verb) {
  for (const TCommandHelp &c : CommandTable())
    if (group == c.Group && verb == c.Verb) return &c;
  return nullptr;
}

// The first line is written by hand, while the command lines come from the table in table order.
QString UsageText() {
  QString text = "usage: solvo-cli [--home DIR] [--lang CODE] [--debug] [--no-log] [--features price,lcc,energy] "
                 "COMMAND ...\n";
  for (const TCommandHelp &c : CommandTable()) text += "  " + Synopsis(c) + "\n";
  // The synopses of the report commands say only LIST, so its values are explained once below
  // them.
  text += QString("    %1\n").arg(ReportList);
  text += "  --help | --version | COMMAND --help\n";
  text += "exit status: 0 done, 1 refused (the reason on stderr, in the interface language), 2 bad usage\n";
  return text;
}

QString SetKeysText() {
  QString text = "keys:\n";
  // The six blanks written here indent the first line of the meaning and Wrap's 6 the following
  // ones; the two must agree for the block to line up.
  for (const TKeyLine &k : SetKeys()) text += "  " + k.Key + "\n      " + Wrap(k.Meaning, 6) + "\n";
  return text;
}

QString CommandHelpText(const TCommandHelp &c) {
  // The full stop is added after wrapping and so is not counted in the width.
  QString text = "usage: solvo-cli " + Synopsis(c) + "\n" + Wrap(c.Summary, 0) + ".\n";
  if (!c.Options.empty()) {
    text += "options:\n";
    // Both texts go into one arg call, so a percent sign inside the first cannot be taken for a
    // place marker of the second.
    for (const TCommandOption &o : c.Options) text += QString("  %1\n      %2\n").arg(o.Name, Wrap(Described(o), 6));
  }
  // Group and Verb are char pointers; without the QString, == would compare addresses instead of
  // text.
  if (QString(c.Group) == "agg" && QString(c.Verb) == "set") text += SetKeysText();
  return text;
}

// Builds the page section by section. roff reads a request only at the start of a line, so every
// piece ends with a line break before the next request. The fixed text is escaped by hand; text
// from the tables goes through Roff.
QString ManualPage() {
  QString m;
  const QString version = TConfig::GetApplicationVersion();
  // The page is dated by the month this file was compiled. __DATE__ pads a day below 10 with a
  // second blank, which simplified() removes to fit the single blank in the pattern.
  m += QString(".TH SOLVO-CLI 1 \"%1\" \"Solvo Designer %2\" \"User Commands\"\n")
           .arg(QDate::fromString(QStringLiteral(__DATE__).simplified(), "MMM d yyyy").toString("MMMM yyyy"), version);
  // The form "name \- description" on one line is what the manual index (whatis, apropos) reads.
  m += ".SH NAME\nsolvo\\-cli \\- command-line front end of Solvo Designer\n";
  m += ".SH SYNOPSIS\n.B solvo\\-cli\n[\\fIGLOBAL OPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n";
  m += ".SH DESCRIPTION\nsolvo\\-cli designs, calculates and documents air-handling units of the "
       "Solvo Designer product range from the shell, through the same core as the desktop program "
       "\\fBsolvo\\-designer\\fR(1): the same projects, settings, rules, calculations and documents. It "
       "never opens a window and needs no display. Names of projects and units are passed as they "
       "are, blanks and quotes included (quote them for the shell).\n";
  m += ".SH GLOBAL OPTIONS\nGiven before the command.\n";
  // .TP takes the next line as the tag and what follows as its indented text, so the name and the
  // description must stand on lines of their own.
  for (const TCommandOption &o : GlobalOptions)
    m += QString(".TP\n.B %1\n%2.\n").arg(Roff(o.Name), Roff(o.Description));
  m += ".SH COMMANDS\nEach command also takes \\fB\\-\\-help\\fR.\n";
  for (const TCommandHelp &c : CommandTable()) {
    m += QString(".TP\n.B %1 %2").arg(c.Group, c.Verb);
    // The font changes are put around the result of Roff, not passed through it, as it would turn
    // their backslashes into printed ones.
    if (*c.Arguments) m += " \\fI" + Roff(c.Arguments) + "\\fR";
    m += "\n" + Roff(c.Summary) + ".\n";
    // .RS and .RE set the options one step in under their command; each option opens and closes
    // its own pair, so a command without options leaves nothing open.
    for (const TCommandOption &o : c.Options)
      m += QString(".RS\n.TP\n.B %1\n%2.\n.RE\n").arg(Roff(o.Name), Roff(Described(o)));
  }
  m += ".SH AGG SET KEYS\n";
  // The key lines are the same as in "agg set --help", but unwrapped, since roff fills the lines
  // itself.
  for (const TKeyLine &k : SetKeys()) m += QString(".TP\n.B %1\n%2.\n").arg(Roff(k.Key), Roff(k.Meaning));
  // The numbers repeat TExitCode in cli.h and the last line of UsageText; a change to one has to
  // be made in all.
  m += ".SH EXIT STATUS\n.TP\n.B 0\nDone.\n.TP\n.B 1\nRefused: the reason is on stderr, in the interface "
       "language, naming what was wrong.\n.TP\n.B 2\nBad usage: the usage text is on stderr.\n";
  m += ".SH ENVIRONMENT\n.TP\n.B SOLVO_HOME\nA folder for the projects (in \\fIData/User\\fR), the user's prices "
       "and the log, as \\fB\\-\\-home\\fR.\n.TP\n.B XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME\nWhere "
       "the settings, the projects and the log are kept (see FILES).\n.TP\n.B LANGUAGE, LC_ALL, LC_MESSAGES, "
       "LANG\nThe interface language on the first start, before one is chosen.\n";
  m += ".SH FILES\n.TP\n.I $XDG_DATA_HOME/solvo\\-designer/User/\nThe projects, one SQLite file each "
       "(default \\fI~/.local/share\\fR).\n.TP\n.I $XDG_DATA_HOME/solvo\\-designer/Prices.fdb\nThe user's "
       "price list, made by the first price import or clearing; the product data is read from the "
       "installed system database.\n.TP\n.I $XDG_CONFIG_HOME/Solvo/Solvo Designer.ini\nThe settings, "
       "shared with solvo\\-designer (default \\fI~/.config\\fR).\n.TP\n.I "
       "$XDG_STATE_HOME/solvo\\-designer/solvo\\-cli.log\nNotices and errors (default "
       "\\fI~/.local/state\\fR).\n.TP\n.I /usr/share/solvo\\-designer/Data/SysData.fdb\nThe system database: "
       "the product data.\n";
  // .nf keeps the commands on separate lines and .fi turns filling on again; without the latter
  // the next section would be set unfilled too.
  m += ".SH EXAMPLES\n.nf\nsolvo\\-cli project new \"Kv. Eken\"\nsolvo\\-cli agg new \"Kv. Eken\" \"LB 01\"\n"
       "solvo\\-cli agg set \"Kv. Eken\" \"LB 01\" flow_sa=0.8 flow_ea=0.8 heater=1\n"
       "solvo\\-cli agg calc \"Kv. Eken\" \"LB 01\"\n"
       "solvo\\-cli agg report \"Kv. Eken\" \"LB 01\" \\-\\-reports all \\-\\-format pdf \\-\\-out LB01.pdf\n"
       "solvo\\-cli \\-\\-features price prices import prices.xlsx\n.fi\n";
  // .BR sets its words alternately bold and roman, so the blank before "(1)," separates arguments
  // and is not printed.
  m += ".SH SEE ALSO\n.BR solvo\\-designer (1),\nthe user guide in Swedish and English, "
       "\\fI/usr/share/solvo\\-designer/Guide/solvo\\-designer\\-sv.html\\fR and "
       "\\fIsolvo\\-designer\\-en.html\\fR beside it (F1 in the desktop program opens it), with the "
       "sample price list \\fIexempelprislista.xlsx\\fR.\n";
  return m;
}
