// Variants of one unit side by side: copies that never touch the unit or its file, choices
// checked as `agg set` checks them, the best value of each row, and a variant taken as the unit.
#include "testenv.h"
#include "session/designsession.h"
#include "session/variantcomparison.h"
#include "sys/errors.h"

#include <gtest/gtest.h>

namespace {


const TComparisonRow &Row(const std::vector<TComparisonRow> &rows, const QString &key) {
  for (const TComparisonRow &r : rows)
    if (r.Key == key) return r;
  static TComparisonRow none;
  ADD_FAILURE() << "no row " << key.toStdString();
  return none;
}

} // namespace

TEST(VariantComparison, ACopyIsTheUnitAndChangesNothingOfIt) {
  auto unit = TestEnv::NewCalculableUnit("variants1");
  const QString stamp = unit->ContentStamp();
  auto copy = unit->Copy();
  EXPECT_EQ(copy->ContentStamp(), stamp);
  EXPECT_EQ(copy->Aggregate().Size(), unit->Aggregate().Size());
  ASSERT_TRUE(copy->Editor().ClickSize("700"));
  EXPECT_TRUE(copy->CalculateLive());
  EXPECT_TRUE(copy->ResultsCurrent());
  EXPECT_EQ(unit->ContentStamp(), stamp) << "the unit in memory";
  EXPECT_FALSE(unit->ResultsCurrent());
  EXPECT_THROW(copy->Save(), EError);
  EXPECT_EQ(TDesignSession::Open("variants1", "LB 01")->ContentStamp(), stamp) << "the file";
}

TEST(VariantComparison, ChoicesAreCheckedAsAggSetChecksThem) {
  auto unit = TestEnv::NewCalculableUnit("variants2");
  TVariantComparison c(*unit);
  struct TCase {
    TVariantChoices Choices;
    const char *Message; // empty: taken
  } cases[] = {
      {{{"size", "550"}}, ""},
      {{{"size", "550"}, {"wheel", "5"}}, ""},
      {{{"vvx", "1"}, {"heater", "3"}}, ""},
      {{{"colour", "red"}}, "Okänd nyckel: colour. Varianter skiljer sig i: size, wheel, heater, fklass_sa, fklass_ea."},
      {{{"wheel", "5x"}}, "Ogiltigt värde för wheel: 5x"},
      {{{"heater", "9"}}, "heater=9 erbjuds inte för aggregatet. Möjliga värden: 1 (Ingen värmare), 2 (Vattenvärmare), 3 (Elvärmare)."},
      {{{"size", "110"}}, "Storleken 110 passar inte för aktuellt flöde."},
      {{{"fklass_sa", "2"}}, "Filterklass tilluft kan inte ändras för detta aggregat."},
      {{{"size", "700"}}, ""},
      {{{"size", "1000"}}, "Högst 4 varianter kan jämföras."},
  };
  for (const TCase &t : cases) {
    const int before = c.Count();
    try {
      c.Add(t.Choices);
      EXPECT_STREQ(t.Message, "");
      EXPECT_EQ(c.Count(), before + 1);
    } catch (const EError &e) {
      EXPECT_EQ(e.Message().toStdString(), t.Message);
      EXPECT_EQ(c.Count(), before) << "nothing added";
    }
  }
  ASSERT_EQ(c.Count(), 4);
  EXPECT_EQ(c.Value(1, "wheel"), "5");
  EXPECT_EQ(c.Value(2, "heater"), "3");
  EXPECT_EQ(c.Value(3, "size"), "700");
  EXPECT_FALSE(c.Changeable(0, "fklass_sa"));
  EXPECT_TRUE(c.Changeable(0, "size"));
  // A refused change leaves the variant as it was.
  EXPECT_THROW(c.Change(3, "heater", "7"), EError);
  EXPECT_EQ(c.Value(3, "heater"), c.Value(0, "heater"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.Summary(i).State, TResultsSummary::Current) << i;
}

// The larger size moves the air more slowly: less fan power, SFP and sound, more weight.
TEST(VariantComparison, TheBestValueOfEachRowIsMarked) {
  auto unit = TestEnv::NewCalculableUnit("variants3");
  TVariantComparison c(*unit);
  c.Add({{"size", "550"}});
  c.Add({{"size", "700"}});
  c.Add({{"size", "700"}});
  const std::vector<TComparisonRow> rows = c.Rows();
  EXPECT_EQ(rows.front().Key, "size");
  EXPECT_TRUE(rows.front().IsChoice);
  EXPECT_EQ(Row(rows, "sfpv").Better, -1);
  EXPECT_EQ(Row(rows, "efficiency").Better, +1);
  EXPECT_EQ(Row(rows, "sfpv").Best, (std::vector<bool>{false, true, true})) << "ties are both best";
  EXPECT_EQ(Row(rows, "weight").Best, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Row(rows, "flow_sa").Best, (std::vector<bool>{false, false, false})) << "an input has no best";
  EXPECT_EQ(Row(rows, "sfpv").AccessibleText(1).toStdString(),
            ("SFPv, Variant 2: " + Row(rows, "sfpv").Texts[1] + " kW/(m³/s), bäst").toStdString());
  EXPECT_TRUE(c.Legend().startsWith("★ bäst i raden; lägre är bättre: SFPv, SFPint")) << c.Legend().toStdString();
  // Changing one variant calculates it again and moves the marks.
  c.Change(1, "size", "550");
  EXPECT_EQ(c.Value(1, "size"), "550");
  EXPECT_EQ(Row(c.Rows(), "sfpv").Best, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Row(c.Rows(), "weight").Best, (std::vector<bool>{true, true, false}));
}

TEST(VariantComparison, TheUnitTakesAVariantWholeAndGivesItBack) {
  auto unit = TestEnv::NewCalculableUnit("variants4");
  const QString before = unit->ContentStamp();
  const TUnitStatePtr undo = unit->Snapshot();
  TVariantComparison c(*unit);
  c.Add({{"size", "700"}, {"heater", "3"}});
  unit->Restore(*c.State(0));
  EXPECT_EQ(unit->ContentStamp(), c.Session(0).ContentStamp());
  EXPECT_EQ(unit->Aggregate().Size(), "700");
  EXPECT_TRUE(unit->ResultsCurrent()) << "the variant's results come with it";
  unit->Restore(*undo);
  EXPECT_EQ(unit->ContentStamp(), before);
}
