// The rows of the material specification and cost calculation in rep_mat: markers of missing
// prices, prices excluded, control equipment, free rows, and the totals.
#include "pricetestutil.h"
#include "testenv.h"
#include "editor/aggregateeditor.h"
#include "pricing/matspec.h"
#include "project/projects.h"
#include "sys/debuglog.h"

#include <QSqlRecord>

using namespace PriceTest;

namespace {

struct TRow {
  QString Benamning, Prodkod, Antal, Apris, Pris, UtokadText, CtrlStr;
  bool AprisNull = false, PrisNull = false, AntalNull = false, ProdkodNull = false;
};

std::vector<TRow> RepMat() {
  std::vector<TRow> rows;
  QSqlQuery q(dmData().GetTempQuery()->Connection().Database());
  EXPECT_TRUE(q.exec(TMatSpecData::MaterialSql));
  while (q.next()) {
    TRow r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
           q.value(4).toString(), q.value(5).toString(), q.value(6).toString()};
    r.ProdkodNull = q.value(1).isNull();
    r.AntalNull = q.value(2).isNull();
    r.AprisNull = q.value(3).isNull();
    r.PrisNull = q.value(4).isNull();
    rows.push_back(r);
  }
  return rows;
}

const TRow *Find(const std::vector<TRow> &rows, const QString &text) {
  for (const TRow &r : rows)
    if (r.Benamning == text) return &r;
  return nullptr;
}

class MatSpec : public ::testing::Test {
protected:
  void SetUp() override {
    TestEnv::NewProject("matspec");
    FEditor = std::make_unique<TAggregateEditor>(Projects::NewAggregate("M1"), 2, "matspec", "M1");
    FEditor->LeaveFlowField(AsIn, 0.5);
    FEditor->LeaveFlowField(AsOut, 0.5);
    FEditor->ChangeHeater(3);
    TestEnv::HoldControlEquipment(Agg(), 3);
    for (int acc = 41; acc <= 44; ++acc) FEditor->ChangeDamper(acc, 0);
    Agg().GenerateAggregate();
  }
  TAggregate &Agg() { return FEditor->Aggregate(); }
  TSysDataCopy Sys;
  std::unique_ptr<TAggregateEditor> FEditor;
};

} // namespace

TEST_F(MatSpec, PricedRowsAndTotals) {
  Agg().FreeRows() = {
      {"Montage", 2, 1000}, {"Endast namn", 0, 0}, {"   ", 0, 0}, {"Pris utan antal", 0, 500}, {"", 3, 0}};
  Agg().SetPriceDiscountPercent(10);
  Agg().SetShippingCost(500);
  Agg().SetCostPerLoadMeter(1000);
  TMatSpecData m;
  m.CreateMatSpecData(Agg(), true);
  const std::vector<TRow> rows = RepMat();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().CtrlStr, "B");
  EXPECT_TRUE(rows.front().Benamning.startsWith("Luftbehandlingsaggregat QVA 550 "));
  // Free rows: a name alone shows the name only; a price without count shows the unit price
  // and adds nothing; a count without a price shows the count only; blanks are skipped.
  const TRow *montage = Find(rows, "Montage");
  ASSERT_TRUE(montage);
  EXPECT_EQ(montage->Antal, "2");
  EXPECT_EQ(montage->Apris, "1000");
  EXPECT_EQ(montage->Pris, "2\u00A0000");
  const TRow *name = Find(rows, "Endast namn");
  ASSERT_TRUE(name);
  EXPECT_TRUE(name->AntalNull && name->AprisNull && name->PrisNull && name->ProdkodNull);
  const TRow *noCount = Find(rows, "Pris utan antal");
  ASSERT_TRUE(noCount);
  EXPECT_EQ(noCount->Apris, "500");
  EXPECT_TRUE(noCount->PrisNull && noCount->AntalNull);
  EXPECT_FALSE(Find(rows, "   "));
  int countOnly = 0;
  for (const TRow &r : rows)
    if (r.Benamning.isEmpty() && r.Antal == "3") ++countOnly;
  EXPECT_EQ(countOnly, 1);
  EXPECT_TRUE(Find(rows, "Frirader"));
  // Control type 3: the heading without control accessories.
  const auto styr =
      std::find_if(rows.begin(), rows.end(), [](const TRow &r) { return r.Benamning == "Styrutrustning"; });
  ASSERT_NE(styr, rows.end());
  EXPECT_EQ((styr + 1)->CtrlStr, "");
  EXPECT_TRUE(m.FSumPriceComplete);
  // Totals: gross less 10 %, plus shipping and the load metres rounded up.
  double gross = 0;
  for (const TRow &r : rows)
    if (!r.PrisNull && !r.AntalNull)
      gross += r.Apris.toDouble() * r.Antal.toDouble();
    else if (!r.PrisNull)
      gross += r.Apris.toDouble(); // rows that hide a quantity of 1
  EXPECT_DOUBLE_EQ(m.FSumPrice, gross);
  const double loadMetreCost = std::ceil(double(Agg().GetWidth(false, false)) * Agg().GetDepth() * 1000 / 2.4e6);
  EXPECT_DOUBLE_EQ(m.FTotShipCost, 500 + loadMetreCost);
  EXPECT_DOUBLE_EQ(m.FTotSumPrice, 0.9 * gross + 500 + loadMetreCost);
}

TEST_F(MatSpec, MissingPricesAreMarkedAndExcludedPricesHidden) {
  Sys.Sql("update price_list set prod_pris=null where prod_kod='QVA-F-550-F7'");
  Sys.Sql("delete from price_list where prod_kod='QVA-R1-550'");
  TestEnv::HoldControlEquipment(Agg(), 1); // control accessories: the room sensor is preset
  TMatSpecData m;
  m.CreateMatSpecData(Agg(), true);
  std::vector<TRow> rows = RepMat();
  bool invalid = false, notFound = false;
  for (const TRow &r : rows) {
    if (r.Prodkod == "[QVA-F-550-F7] [ogiltigt]") invalid = r.Apris == "?" && r.Pris == "?";
    if (r.Prodkod == "[QVA-R1-550] [hittas inte]") notFound = r.Apris == "?" && r.Pris == "?";
  }
  EXPECT_TRUE(invalid);
  EXPECT_TRUE(notFound);
  EXPECT_FALSE(m.FSumPriceComplete);
  const auto styr =
      std::find_if(rows.begin(), rows.end(), [](const TRow &r) { return r.Benamning == "Styrutrustning"; });
  ASSERT_NE(styr, rows.end());
  EXPECT_EQ((styr + 1)->Antal, "1"); // control accessories show their quantity

  m.CreateMatSpecData(Agg(), false);
  rows = RepMat();
  for (const TRow &r : rows) {
    EXPECT_TRUE(r.AprisNull);
    EXPECT_TRUE(r.PrisNull);
    // The code shows without a price too, never flagged.
    EXPECT_FALSE(r.Prodkod.contains('[')) << r.Prodkod.toStdString();
  }
  EXPECT_TRUE(m.FSumPriceComplete);
  EXPECT_DOUBLE_EQ(m.FTotSumPrice, 0);

  // Every product row shows its code, in debug mode or not.
  bool code = false;
  for (const TRow &r : RepMat()) code = code || r.Prodkod == "QVA-550";
  EXPECT_TRUE(code);
}

// A unit of the modular series has no generated sections: no component headings at all.
TEST(MatSpecSeries, AUnitWithoutSectionsHasNoComponentHeadings) {
  TSysDataCopy sys;
  TestEnv::NewProject("matspec3");
  const int id = Projects::NewAggregate("M3");
  {
    QSqlQuery q(dmData().ProjConnection().Database());
    ASSERT_TRUE(q.exec(QString("update AGG set AGG_SERIE_ID=3 where AGG_ID=%1").arg(id)));
  }
  TAggregateEditor e(id, 3, "matspec3", "M3");
  TMatSpecData m;
  m.CreateMatSpecData(e.Aggregate(), true);
  const std::vector<TRow> rows = RepMat();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().CtrlStr, "B");
  for (const char *heading : {"Komponenter i luftriktning:", "Tilluft:", "Frånluft:"})
    EXPECT_FALSE(Find(rows, heading));
}
