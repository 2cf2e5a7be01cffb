/*
 * Keeps independent copies of one unit's design session and lays them out as a table with a column
 * per variant. Add copies the unit, applies the choices through the copy's editor and calculates;
 * Change repeats the last two steps on an existing copy. A variant holds its session and the
 * summary of its last calculation. Rows reads the choices from the session but the figures from
 * the summary, so a changed choice must be followed by Calculate or the two disagree. Legend and
 * WriteComparisonTable both build on Rows. The source unit is held by reference and must outlive
 * the calls to Add.
 */
#include "session/variantcomparison.h"
#include "calc/energy.h"
#include "data/datamodule.h"
#include "report/reportprep.h"
#include "report/techreport.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// Other keys pass through unchanged, unknown ones too; rejecting them is left to RequireKey.
QString Canonical(const QString &key) { return key == "vvx" ? QStringLiteral("wheel") : key; }

// Tests the canonical key but reports the key as typed, so "vvx" is accepted and a misspelling is
// shown as the user wrote it.
void RequireKey(const QString &key) {
  if (!VariantKeys().contains(Canonical(key)))
    throw EError(Format(Tr("Okänd nyckel: %s. Varianter skiljer sig i: %s."), {key, VariantKeys().join(", ")}));
}

// The annual energy cost as the energy calculation gives it, for a unit with current results.
void AddEnergyCost(TAggregate &a, TResultsSummary &summary) {
  TSummaryFigure f;
  f.Key = "energy_cost";
  f.Label = Tr("Årlig energikostnad");
  f.Unit = Tr("kr/år");
  f.Better = -1;
  f.IsResult = true;
  // The cost is worked out only from current results; otherwise the figure stays without a number.
  if (summary.State == TResultsSummary::Current) {
    try {
      FillUneditedEvaluationInputs(a, {rtEnergy});
      const std::unique_ptr<TDataList> results = TEnergyUtils(&a).CalcEnergy();
      // NAN stands for a missing KTOT, so the finite test below drops it together with an
      // undefined result instead of showing a cost of zero.
      const double cost = results->AsFloatDef("KTOT", NAN);
      if (std::isfinite(cost)) {
        f.Number = cost;
        f.HasNumber = true;
        f.Value = FormatNumber(cost, 0);
      }
    } catch (const EError &) {
      // A unit the degree-hour method cannot take shows no cost.
    }
  }
  // Added even without a number, so the row still exists; Rows then shows an empty cell and leaves
  // it out when it looks for the best.
  summary.Figures.push_back(f);
}

} // namespace

// This order is also the order of the choice rows and of the keys listed in RequireKey's message.
const QStringList &VariantKeys() {
  static const QStringList keys = {"size", "wheel", "heater", "fklass_sa", "fklass_ea"};
  return keys;
}

// Translates on each call instead of keeping the text; an unknown key comes back as it was given.
QString VariantKeyLabel(const QString &key) {
  const QString k = Canonical(key);
  if (k == "size") return Tr("Storlek");
  if (k == "wheel") return Tr("Värmeväxlare");
  if (k == "heater") return Tr("Värmare");
  if (k == "fklass_sa") return Tr("Filterklass tilluft");
  if (k == "fklass_ea") return Tr("Filterklass frånluft");
  return key;
}

// The variant index counts from 0 and is spoken from 1. An empty text is said as a dash without
// its unit.
QString TComparisonRow::AccessibleText(int variant) const {
  const QString text = Texts.at(variant);
  QString said = Label + ", " + Format(Tr("Variant %s"), {QString::number(variant + 1)}) + ": " +
                 (text.isEmpty() ? QStringLiteral("–") : text + (Unit.isEmpty() ? QString() : " " + Unit));
  if (Best.at(variant)) said += ", " + Tr("bäst");
  return said;
}

TVariantComparison::TVariantComparison(TDesignSession &unit) : FUnit(unit) {}

TVariantComparison::~TVariantComparison() = default;

void TVariantComparison::Add(const TVariantChoices &choices) {
  if (Count() >= MaxVariants)
    throw EError(Format(Tr("Högst %s varianter kan jämföras."), {QString::number(MaxVariants)}));
  // All keys are checked before the unit is copied, so a wrong key in last place is refused before
  // any work is done.
  for (const auto &[key, value] : choices) RequireKey(key);
  TVariant variant;
  // The variant stays local until the push_back, so an error while applying or calculating
  // discards the copy and leaves the list as it was.
  variant.Session = FUnit.Copy();
  for (const auto &[key, value] : choices) Apply(variant, key, value);
  Calculate(variant);
  FVariants.push_back(std::move(variant));
}

// The index must lie in 0 to Count() - 1. Later variants move down one place, and their titles
// with them: with the first of three removed, "Variant 2" becomes "Variant 1".
void TVariantComparison::Remove(int index) { FVariants.erase(FVariants.begin() + index); }

void TVariantComparison::Change(int index, const QString &key, const QString &value) {
  RequireKey(key);
  TVariant &variant = FVariants.at(index);
  // An unchanged value skips the calculation. The comparison is with the text Value returns, a
  // size name or an id; any other spelling goes on to Apply.
  if (Value(index, key) == value) return;
  Apply(variant, key, value);
  Calculate(variant);
}

// As `agg set` takes the value: the editor's operation, then the sections made again.
void TVariantComparison::Apply(TVariant &variant, const QString &rawKey, const QString &value) {
  TAggregateEditor &e = variant.Session->Editor();
  const QString key = Canonical(rawKey);
  if (key == "size") {
    if (!e.ClickSize(value.trimmed()))
      throw EError(Format(Tr("Storleken %s passar inte för aktuellt flöde."), {value}));
  } else if (key == "wheel") {
    e.ChangeVVX(OfferedChoiceId(rawKey, value, e.OfferedExchangerTypes()));
  } else if (key == "heater") {
    e.ChangeHeater(OfferedChoiceId(rawKey, value, e.OfferedHeaterTypes()));
  } else if (key == "fklass_sa") {
    e.ChangeSupplyFilter(OfferedChoiceId(rawKey, value, e.OfferedFilterClasses()));
  } else if (key == "fklass_ea") {
    e.ChangeExtractFilter(OfferedChoiceId(rawKey, value, e.OfferedFilterClasses()));
  }
  // Done after each single choice, not once for the whole list, so the next choice in Add meets an
  // editor and a unit that already reflect this one.
  e.UpdateControlStates();
  e.Aggregate().GenerateAggregate();
}

void TVariantComparison::Calculate(TVariant &variant) {
  TDesignSession &s = *variant.Session;
  // A copy of a unit with current results needs no second run.
  if (!s.ResultsCurrent()) s.CalculateLive();
  // Replaces the whole summary, so the energy cost appended next cannot appear twice when a
  // variant is calculated again.
  variant.Summary = s.Summary();
  if (Config().EnergyEnabled()) AddEnergyCost(s.Aggregate(), variant.Summary);
}

// Goes through Calculate: variants with current results skip the run, and their summary and, where
// enabled, energy cost are made again.
void TVariantComparison::Refresh() {
  for (TVariant &v : FVariants) Calculate(v);
}

QString TVariantComparison::Title(int index) const { return Format(Tr("Variant %s"), {QString::number(index + 1)}); }

// A size is given by its name, the other choices by their numeric id as text; an unknown key gives
// an empty string.
QString TVariantComparison::Value(int index, const QString &rawKey) const {
  TAggregate &a = FVariants.at(index).Session->Aggregate();
  const QString key = Canonical(rawKey);
  if (key == "size") return a.Size();
  if (key == "wheel") return QString::number(a.VVXType());
  if (key == "heater") return QString::number(a.HeaterType());
  if (key == "fklass_sa") return QString::number(a.FKlassSa());
  if (key == "fklass_ea") return QString::number(a.FKlassEa());
  return QString();
}

// Looks the current value up among the offered ones to get its name. A value no longer offered is
// shown raw, so an id 5 missing from the list reads "5".
QString TVariantComparison::ValueText(int index, const QString &key) const {
  const QString value = Value(index, key);
  for (const TChoice &c : Offered(index, key))
    if ((Canonical(key) == "size" ? c.Name : QString::number(c.Id)) == value) return c.Name;
  return value;
}

TChoices TVariantComparison::Offered(int index, const QString &rawKey) const {
  TAggregateEditor &e = FVariants.at(index).Session->Editor();
  const QString key = Canonical(rawKey);
  if (key == "size") {
    TChoices sizes;
    const auto &items = e.Sizes().Items();
    // The id is the position in the editor's full list, not in the filtered one: when items 0 and
    // 1 do not fit, the first size offered has id 2. ValueText therefore compares sizes by name.
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].Mark != smNotFitting) sizes.push_back({int(i), items[i].Name});
    return sizes;
  }
  if (key == "wheel") return e.OfferedExchangerTypes();
  if (key == "heater") return e.OfferedHeaterTypes();
  return e.OfferedFilterClasses();
}

bool TVariantComparison::Changeable(int index, const QString &rawKey) const {
  TAggregateEditor &e = FVariants.at(index).Session->Editor();
  const TConfigState state = e.ConfigState();
  const QString key = Canonical(rawKey);
  // One fitting size leaves nothing to change to, so at least two are needed.
  if (key == "size") return Offered(index, key).size() > 1;
  if (key == "wheel") return state.Exchanger.Enabled;
  if (key == "heater") return state.Heater.Enabled && state.Heater.Offered.size() > 1;
  if (key == "fklass_sa") return state.SupplyFilter.Enabled;
  return state.ExtractFilter.Enabled;
}

std::vector<TComparisonRow> TVariantComparison::Rows() const {
  std::vector<TComparisonRow> rows;
  const int n = Count();
  if (n == 0) return rows;
  // Read from the first variant alone and applied to the whole table; a supply-only unit gets no
  // extract filter row.
  const bool supplyOnly = FVariants.front().Session->Aggregate().IsSupplyOnly();
  for (const QString &key : VariantKeys()) {
    if (key == "fklass_ea" && supplyOnly) continue;
    TComparisonRow row;
    row.Key = key;
    row.Label = VariantKeyLabel(key);
    row.IsChoice = true;
    for (int i = 0; i < n; ++i) row.Texts.push_back(ValueText(i, key));
    // Choices have no better or worse, so none is marked.
    row.Best.assign(n, false);
    rows.push_back(row);
  }
  // The figures in the order of the first variant; "size" is a choice row already.
  for (const TSummaryFigure &first : FVariants.front().Summary.Figures) {
    if (first.Key == "size") continue;
    TComparisonRow row;
    row.Key = first.Key;
    row.Label = first.Label;
    row.Unit = first.Unit;
    row.Better = first.Better;
    std::vector<const TSummaryFigure *> cells;
    for (int i = 0; i < n; ++i) {
      // Matched by key, not by position, since summaries may differ in their figures; a variant
      // without the figure gives null and an empty cell.
      const TSummaryFigure *f = FVariants[i].Summary.Find(first.Key);
      cells.push_back(f);
      row.Texts.push_back(f ? f->Value : QString());
      // A figure the first variant lacks (no heater) still tells its direction in another.
      if (f && f->Better != 0) row.Better = f->Better;
    }
    row.Best.assign(n, false);
    // The best as shown: values that read the same are equally good; a row where every
    // variant reads the same, or only one has a value, has no best.
    int best = -1, withValue = 0;
    for (int i = 0; i < n; ++i) {
      if (!cells[i] || !cells[i]->HasNumber) continue;
      ++withValue;
      // The strict comparison keeps the first of equal numbers. A row with direction 0 is treated
      // as lower-is-better here, which has no effect because the next test skips it.
      if (best < 0 || (row.Better > 0 ? cells[i]->Number > cells[best]->Number : cells[i]->Number < cells[best]->Number))
        best = i;
    }
    if (row.Better != 0 && withValue >= 2) {
      bool allSame = true;
      for (int i = 0; i < n; ++i)
        if (cells[i] && cells[i]->HasNumber && cells[i]->Value != cells[best]->Value) allSame = false;
      // Marks by shown text, not by number. With lower better, 1.482, 1.478 and 1.600 shown as
      // "1,48", "1,48" and "1,60" make the second the best, and the first is marked too because it
      // reads the same.
      if (!allSame)
        for (int i = 0; i < n; ++i) row.Best[i] = cells[i] && cells[i]->HasNumber && cells[i]->Value == cells[best]->Value;
    }
    rows.push_back(row);
  }
  return rows;
}

// Rows without a direction, the choices among them, appear in neither list, and an empty list
// leaves out its whole phrase.
QString TVariantComparison::Legend() const {
  QStringList lower, higher;
  for (const TComparisonRow &r : Rows()) {
    if (r.Better < 0) lower << r.Label;
    if (r.Better > 0) higher << r.Label;
  }
  QString legend = BestMark + " " + Tr("bäst i raden");
  if (!lower.isEmpty()) legend += "; " + Format(Tr("lägre är bättre: %s"), {lower.join(", ")});
  if (!higher.isEmpty()) legend += "; " + Format(Tr("högre är bättre: %s"), {higher.join(", ")});
  return legend + ".";
}

TUnitStatePtr TVariantComparison::State(int index) { return FVariants.at(index).Session->Snapshot(); }

void WriteComparisonTable(const TVariantComparison &c) {
  IDBQuery temp = dmData().GetTempQuery();
  TTempTransaction transaction(temp->Connection());
  QSqlQuery &q = temp->Query();
  // Dropped and made anew, so no rows of an earlier comparison remain.
  if (temp->TableExists("compare_data")) Exec(q, "drop table compare_data");
  Exec(q, "create table compare_data (RepId integer primary key autoincrement, TITLE varchar(120), V1 varchar(60), "
          "V2 varchar(60), V3 varchar(60), V4 varchar(60), UNIT varchar(20), STYLE varchar(5))");
  temp->Connection().ForgetSchema("compare_data");
  const auto row = [&](const QString &title, const QStringList &cells, const QString &unit, const char *style) {
    QVariantList values{title};
    // Fills all four columns whatever the count, as value() gives an empty string past the end:
    // two variants leave V3 and V4 empty. Title, four cells, unit and style match the seven
    // placeholders, so a change of MaxVariants must also change the table and the insert.
    for (int i = 0; i < TVariantComparison::MaxVariants; ++i) values << cells.value(i);
    values << unit << style;
    Exec(q, "insert into compare_data (TITLE, V1, V2, V3, V4, UNIT, STYLE) values (?, ?, ?, ?, ?, ?, ?)", values);
  };
  QStringList titles;
  for (int i = 0; i < c.Count(); ++i) titles << c.Title(i);
  row(QString(), titles, QString(), "T");
  for (const TComparisonRow &r : c.Rows()) {
    QStringList cells;
    // A missing value gets a dash, which sets it apart from the empty column of an unused variant.
    for (int i = 0; i < c.Count(); ++i)
      cells << (r.Texts[i].isEmpty() ? QStringLiteral("–") : r.Texts[i]) + (r.Best[i] ? " " + BestMark : QString());
    row(r.Label, cells, r.Unit, r.IsChoice ? "C" : "R");
  }
  transaction.Commit();
}
