// Single sections: position rules, kinds, copying and per-kind persistence.
#include "testenv.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"

#include <gtest/gtest.h>

namespace {
int Rows(const QString &table, int aggId) {
  QSqlQuery q(dmData().ProjConnection().Database());
  Exec(q, QString("select count(*) from %1 where AGG_ID=?").arg(table), {aggId});
  return q.next() ? q.value(0).toInt() : -1;
}
} // namespace

TEST(Parts, PositionKindAndCopies) {
  TAggregatePart detached;
  detached.AirStream = AsIn;
  EXPECT_EQ(detached.GetAirStreamExt(), aseUnknown);
  detached.SetAirStreamExt(aseSupply);
  EXPECT_EQ(detached.GetAirStreamExt(), aseSupply);

  TestEnv::NewProject("parts1");
  TAggregateEditor e(Projects::NewAggregate("A"), 2, "parts1", "A");
  TAggregate &a = e.Aggregate();
  // Without a fan in the stream every part of it is upstream.
  a.RemovePart(a.FindPart(ptFan, AsIn));
  a.RemovePart(a.FindPart(ptFan, AsOut));
  TAggregatePart &supply = a.AddPart(a.CreateCatalogPart(idFilter), true);
  supply.AirStream = AsIn;
  TAggregatePart &extract = a.AddPart(a.CreateCatalogPart(idFilter), true);
  extract.AirStream = AsOut;
  EXPECT_EQ(supply.GetAirStreamExt(), aseOutdoor);
  EXPECT_EQ(extract.GetAirStreamExt(), aseExtract);

  TAggregatePart &second = a.AddPart(a.CreateCatalogPart(idDuctDamper2), true);
  EXPECT_FALSE(second.IsPartType(ptDuctDamper));
  EXPECT_EQ(a.GetAggregatePartByID(idFilter), &extract); // the later one
  EXPECT_EQ(a.FindPart(ptFilter), a.Parts()[1].get());   // the earlier one

  // A copy of a part without current rows still gets its own lists.
  TAggregatePart empty(&a);
  empty.Agg_Part_Id = idFan;
  TAggregatePart target(&a);
  target.Agg_Part_Id = idFan;
  empty.AssignDataTo(target);
  EXPECT_EQ(target.TechData(), nullptr);
  empty.LoadAll(true);
  empty.AssignDataTo(target);
  ASSERT_NE(target.TechData(), nullptr);
  EXPECT_TRUE(target.TechData()->HasItem("FAN_TYPE_ID"));
}

TEST(Parts, EachKindSavesToItsOwnTables) {
  TestEnv::NewProject("parts2");
  const int id = Projects::NewAggregate("A");
  TAggregateEditor e(id, 2, "parts2", "A");
  TAggregate &a = e.Aggregate();
  e.ChangeHeater(1);
  while (!a.Parts().empty()) a.RemovePart(a.Parts().back().get());
  TAggregatePart &filter = a.AddPart(a.CreateCatalogPart(idFilter), false);
  filter.AirStream = AsIn;
  filter.LoadAll(false);
  e.Save();
  for (const char *table : {"CALC_FAN", "FAN_TYPE_DATA", "VARM_DATA", "CALC_VARM", "CALC_VVX", "CALC_KSPJALL"})
    EXPECT_EQ(Rows(table, id), 0) << table;
  EXPECT_EQ(Rows("CALC_FILTER", id), 1);
  // A kind without tables (the unit body) writes nothing but its AGG_PART row.
  a.AddPart(a.CreateCatalogPart(idUnitBody), false);
  e.Save();
  EXPECT_EQ(Rows("AGG_PART", id), 2);
  EXPECT_EQ(a.GetHeight(), a.GetUnitBody() ? a.GetUnitBody()->Height : -1);
  a.GetUnitBody()->PART_IS_INKL = true; // all parts included: no height, no depth
  EXPECT_EQ(a.GetHeight(), 0);
  EXPECT_EQ(a.GetDepth(), 0);
}
