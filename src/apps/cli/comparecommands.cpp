/*
 * Calculates variants of one unit side by side for "agg compare". Compare turns the --vary options
 * into keys with values through ReadVary, multiplies them out in Combinations and adds each
 * combination to a TVariantComparison. That one object then feeds the optional PDF and either the
 * JSON or the text table, so the outputs show the same figures.
 */
#include "comparecommands.h"
#include "cli.h"
#include "cliargs.h"
#include "comparisonreport.h"
#include "reportpainter.h"
#include "session/variantcomparison.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace CompareCommands {
namespace {

// "--vary size=550,700 --vary wheel=1,5": the keys with their values, in the order given.
std::vector<std::pair<QString, QStringList>> ReadVary(const QStringList &options) {
  // Faults in the form of an option are EUsage; an empty value is an EError with a translated
  // text. The values are checked trimmed but kept as written, and Combinations trims them.
  std::vector<std::pair<QString, QStringList>> vary;
  for (const QString &option : options) {
    const qsizetype eq = option.indexOf('=');
    // Catches both a missing "=" (-1) and an empty key (0).
    if (eq <= 0) throw EUsage{"expected --vary KEY=VALUE,VALUE...: " + option};
    const QString key = option.left(eq);
    const QStringList values = option.mid(eq + 1).split(',');
    // "size=" also ends here, because splitting an empty text gives one empty value.
    for (const QString &v : values)
      if (v.trimmed().isEmpty()) throw EError(Format(Tr("Ogiltigt värde för %s: %s"), {key, option.mid(eq + 1)}));
    for (const auto &[known, unused] : vary)
      if (known == key) throw EUsage{"--vary " + key + " is given twice"};
    vary.emplace_back(key, values);
  }
  if (vary.empty()) throw EUsage{"missing --vary KEY=VALUE,VALUE..."};
  return vary;
}

// Every combination, the first key varying slowest.
std::vector<TVariantChoices> Combinations(const std::vector<std::pair<QString, QStringList>> &vary) {
  // Starts from one empty choice, since starting from none would leave nothing to extend.
  // "size=550,700" and "wheel=1,5" give 550/1, 550/5, 700/1, 700/5.
  std::vector<TVariantChoices> all{{}};
  for (const auto &[key, values] : vary) {
    std::vector<TVariantChoices> next;
    for (const TVariantChoices &before : all)
      for (const QString &value : values) {
        TVariantChoices c = before;
        c.emplace_back(key, value.trimmed());
        next.push_back(c);
      }
    all = next;
    // Stops the product from growing once it is over the limit. The list may then lack the later
    // keys, so it serves only to be counted and refused in Compare.
    if (all.size() > size_t(TVariantComparison::MaxVariants)) break;
  }
  return all;
}

const char *BetterWord(int better) { return better > 0 ? "higher" : better < 0 ? "lower" : nullptr; }

json ToJson(TVariantComparison &c, const TDesignSession &session) {
  // Indexed by the summary's State, so the order must follow that enumeration.
  static const char *const states[] = {"current", "calculating", "not_calculated"};
  json variants = json::array();
  for (int i = 0; i < c.Count(); ++i) {
    json choices = json::object();
    // Writes all the variant keys, not just the varied ones.
    for (const QString &key : VariantKeys()) choices[key.toStdString()] = c.Value(i, key).toStdString();
    json v = {{"title", c.Title(i).toStdString()}, {"choices", choices}, {"state", states[c.Summary(i).State]}};
    if (!c.Summary(i).Reason.isEmpty()) v["reason"] = c.Summary(i).Reason.toStdString();
    variants.push_back(v);
  }
  json rows = json::array();
  for (const TComparisonRow &r : c.Rows()) {
    json values = json::array(), numbers = json::array(), best = json::array();
    for (int i = 0; i < c.Count(); ++i) {
      values.push_back(r.Texts[i].toStdString());
      best.push_back(bool(r.Best[i]));
      // A choice row has no figure to look up. Figures without a number get null, which keeps
      // `numbers` in step with `values` and `best`.
      const TSummaryFigure *f = r.IsChoice ? nullptr : c.Summary(i).Find(r.Key);
      if (f && f->HasNumber)
        numbers.push_back(f->Number);
      else
        numbers.push_back(nullptr);
    }
    json row = {{"key", r.Key.toStdString()}, {"label", r.Label.toStdString()}, {"unit", r.Unit.toStdString()}};
    // null when neither direction is better.
    row["better"] = BetterWord(r.Better) ? json(BetterWord(r.Better)) : json(nullptr);
    row["values"] = values;
    if (!r.IsChoice) row["numbers"] = numbers;
    row["best"] = best;
    rows.push_back(row);
  }
  return {{"project", session.ProjectName().toStdString()},
          {"name", session.UnitName().toStdString()},
          {"variants", variants},
          {"rows", rows},
          {"legend", c.Legend().toStdString()}};
}

// Caption, one column per variant (the best marked), unit; the reasons and the legend below.
void Print(TVariantComparison &c, QTextStream &out) {
  const std::vector<TComparisonRow> rows = c.Rows();
  int labelWidth = 0;
  std::vector<int> widths(c.Count(), 0);
  // An unmarked cell ends in two blanks, the room of a blank and a one-character mark, so the
  // figures line up.
  const auto cell = [](const TComparisonRow &r, int i) {
    return (r.Texts[i].isEmpty() ? QStringLiteral("–") : r.Texts[i]) + (r.Best[i] ? " " + BestMark : QString("  "));
  };
  // The 2 matches the blanks put after the title in the heading.
  for (int i = 0; i < c.Count(); ++i) widths[i] = int(c.Title(i).size()) + 2;
  for (const TComparisonRow &r : rows) {
    labelWidth = std::max(labelWidth, int(r.Label.size()));
    for (int i = 0; i < c.Count(); ++i) widths[i] = std::max(widths[i], int(cell(r, i).size()));
  }
  const auto trimmedEnd = [](QString line) {
    while (line.endsWith(' ')) line.chop(1);
    return line;
  };
  QString head = QString(labelWidth, ' ');
  for (int i = 0; i < c.Count(); ++i) head += "  " + (c.Title(i) + "  ").rightJustified(widths[i]);
  out << trimmedEnd(head) << '\n';
  for (const TComparisonRow &r : rows) {
    QString line = r.Label.leftJustified(labelWidth);
    for (int i = 0; i < c.Count(); ++i) line += "  " + cell(r, i).rightJustified(widths[i]);
    if (!r.Unit.isEmpty()) line += " " + r.Unit;
    out << trimmedEnd(line) << '\n';
  }
  // Variants with current results need no explanation and are passed over.
  for (int i = 0; i < c.Count(); ++i)
    if (c.Summary(i).State != TResultsSummary::Current)
      out << c.Title(i) << ": " << SummaryStateText(c.Summary(i).State)
          << (c.Summary(i).Reason.isEmpty() ? QString() : ": " + c.Summary(i).Reason) << '\n';
  out << c.Legend() << '\n';
}

} // namespace

int Compare(TDesignSession &session, const TCommandArgs &args, QTextStream &out) {
  if (!session.ReadOnlyReason().isEmpty()) throw EError(session.ReadOnlyReason());
  const std::vector<TVariantChoices> variants = Combinations(ReadVary(args.Values("--vary")));
  // Checked before anything is added to the comparison.
  if (variants.size() > size_t(TVariantComparison::MaxVariants))
    throw EError(Format(Tr("Högst %s varianter kan jämföras."), {QString::number(TVariantComparison::MaxVariants)}));
  TVariantComparison comparison(session);
  for (const TVariantChoices &choices : variants) comparison.Add(choices);
  if (args.IsSet("--out")) {
    // The page the window's "Skriv ut" prints.
    const QString path = args.Value("--out");
    // The PDF comes before the printed results, so an error thrown here leaves none of them on the
    // output.
    CheckOutputExtension(path, omPdf);
    WriteReportPdf(BuildComparisonDocument(comparison, session.ProjectName(), session.UnitName()), path);
  }
  if (args.IsSet("--json"))
    out << QString::fromStdString(ToJson(comparison, session).dump(2)) << '\n';
  else
    Print(comparison, out);
  return ecOk;
}

} // namespace CompareCommands
