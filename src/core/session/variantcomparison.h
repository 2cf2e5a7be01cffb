#pragma once
// Variants of one unit side by side: up to four copies of the open unit, each differing in
// size, wheel type, heater type or filter classes, calculated quietly as the live results are
// (the fans chosen before, or the first proposed one) and never saved. The rows are the results
// panel's figures plus the annual energy cost; the best value of each row is marked. The
// comparison dialog, its printed page and `solvo-cli agg compare` all read this one table.
#include "session/designsession.h"

#include <memory>
#include <utility>
#include <vector>

// The keys a variant may differ in, as solvo-cli names them: size, wheel, heater, fklass_sa,
// fklass_ea ("vvx" is taken for "wheel", as `agg set` calls it).
const QStringList &VariantKeys();
// The caption of a key's row ("Storlek", "Värmeväxlare" ...), translated.
QString VariantKeyLabel(const QString &key);

using TVariantChoices = std::vector<std::pair<QString, QString>>; // key, value

struct TComparisonRow {
  QString Key, Label, Unit;
  int Better = 0;             // +1 higher is better, -1 lower, 0 neither
  bool IsChoice = false;      // one of the choices the variants differ in
  std::vector<QString> Texts; // per variant, as shown; empty when the variant has no such value
  std::vector<bool> Best;     // per variant: the best value of the row (ties all marked)
  // "SFPv, Variant 2: 1,48 kW/(m³/s), bäst": what a screen reader says of one cell.
  QString AccessibleText(int variant) const;
};

class TVariantComparison {
public:
  static constexpr int MaxVariants = 4;
  explicit TVariantComparison(TDesignSession &unit);
  ~TVariantComparison();

  int Count() const { return int(FVariants.size()); }
  // A copy of the unit with the choices applied in order (through the editor's operations, as
  // `agg set` applies them), then calculated. EError, nothing added, for a fifth variant, an
  // unknown key or a value the copy does not offer.
  void Add(const TVariantChoices &choices = {});
  void Remove(int index);
  // One choice of a variant changed, and the variant calculated again. EError (the variant as
  // it was) when the value is refused.
  void Change(int index, const QString &key, const QString &value);

  // The figures again in the interface language now (nothing is calculated anew).
  void Refresh();

  // "Variant 1" ...
  QString Title(int index) const;
  // A choice of a variant as solvo-cli writes it ("550", "5") and as the person reads it.
  QString Value(int index, const QString &key) const;
  QString ValueText(int index, const QString &key) const;
  // The values a choice may take in this variant (sizes: those that fit its flows), and whether
  // it may change at all (the compact series' filters are part of its casing).
  TChoices Offered(int index, const QString &key) const;
  bool Changeable(int index, const QString &key) const;

  const TResultsSummary &Summary(int index) const { return FVariants.at(index).Summary; }
  TDesignSession &Session(int index) { return *FVariants.at(index).Session; }
  // The choices, then the figures, each row with its best values marked.
  std::vector<TComparisonRow> Rows() const;
  // "★ best in the row; lower is better: …; higher is better: …", translated.
  QString Legend() const;

  // The variant's whole state, for the unit to take it (TDesignSession::Restore).
  TUnitStatePtr State(int index);

private:
  struct TVariant {
    std::unique_ptr<TDesignSession> Session;
    TResultsSummary Summary;
  };
  void Apply(TVariant &variant, const QString &key, const QString &value);
  void Calculate(TVariant &variant);

  TDesignSession &FUnit;
  std::vector<TVariant> FVariants;
};

// The comparison as its printed page reads it: the temporary table compare_data (TITLE, V1 to
// V4, UNIT, STYLE): the variants' titles first ("T"), the choices ("C"), then the figures ("R"),
// each best value followed by the mark.
void WriteComparisonTable(const TVariantComparison &comparison);

// The mark of a best value in every output.
inline const QString BestMark = QStringLiteral("★");
