// The aggregate model on real project files: defaults, generation, air paths, persistence.
#include "data/aggregaterows.h"
#include "testenv.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"
#include "data/inputcheck.h"

#include <QSqlRecord>
#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

namespace {

// The list as "<id><stream><position code>" per part, e.g. "36TUL".
QStringList Layout(const TAggregate &a) {
  QStringList l;
  for (const auto &p : a.Parts())
    l << QString::number(p->Agg_Part_Id) + AirStreamCode(p->AirStream) + AirStreamExtCode(p->GetAirStreamExt());
  return l;
}

std::unique_ptr<TAggregateEditor> NewEditor(const QString &project, const QString &name = "LB 01") {
  TestEnv::NewProject(project);
  const int id = Projects::NewAggregate(name);
  return std::make_unique<TAggregateEditor>(id, 2, project, name);
}

std::unique_ptr<TAggregateEditor> Reopen(int id) {
  return std::make_unique<TAggregateEditor>(id, 2, dmData().ProjectName(), "LB 01");
}

int Count(const QString &sql, const QVariantList &params = {}) {
  QSqlQuery q(dmData().ProjConnection().Database());
  Exec(q, sql, params);
  return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

TEST(Model, NewCompactUnitGetsItsDefaultsAndSevenParts) {
  TestEnv::ClearSettings();
  Config().Write("CONFIG", "ESA", 150);
  Config().Write("CONFIG", "EEA", 120);
  auto editor = NewEditor("m1");
  TAggregate &a = editor->Aggregate();
  EXPECT_FALSE(editor->HadStoredRow());
  EXPECT_EQ(a.SAPlacement(), sBottom);
  EXPECT_EQ(a.InspSide(), sRight);
  EXPECT_EQ(a.AggType(), 3);
  EXPECT_EQ(a.DevId(), 6);
  EXPECT_TRUE(a.Size().isEmpty());
  EXPECT_EQ(a.FKlassSa(), 3);
  EXPECT_EQ(a.FKlassEa(), 1);
  EXPECT_EQ(a.VVXType(), 1);
  EXPECT_EQ(a.HeaterType(), 3);
  EXPECT_EQ(a.CoolerType(), 1);
  EXPECT_EQ(a.StyrType(), 1);
  EXPECT_EQ(a.ExPressSa(), 150);
  EXPECT_EQ(a.ExPressEa(), 120);
  ASSERT_EQ(a.FreeRows().size(), 1u);
  EXPECT_TRUE(a.FreeRows()[0].Name.isEmpty());
  QStringList ids;
  for (const auto &p : a.Parts()) ids << QString::number(p->Agg_Part_Id);
  EXPECT_EQ(ids, QStringList({"17", "16", "1", "16", "1", "30", "2"}));
  EXPECT_EQ((*a.FindPart(ptFan, AsIn)->TechData())["FAN_TYPE_ID"].AsInteger(), 3);
  EXPECT_EQ(a.GetAccCnt(50), 1); // the COR room sensor is preset; IDS is not available
  EXPECT_EQ(a.GetAccCnt(51), 0);
  EXPECT_FALSE(a.NeedsRecalc());
  TestEnv::ClearSettings();
}

TEST(Model, HeaterFollowsTheInspectionSideAndTheHeaterType) {
  auto editor = NewEditor("m2");
  TAggregate &a = editor->Aggregate();
  editor->ChangeInspectionSide(sLeft);
  EXPECT_EQ(a.Parts().front()->Agg_Part_Id, idHeater);
  editor->ChangeInspectionSide(sRight);
  EXPECT_EQ(a.Parts().back()->Agg_Part_Id, idHeater);
  editor->ChangeHeater(1);
  EXPECT_EQ(a.FindPart(ptHeater), nullptr);
  EXPECT_EQ(a.Parts().size(), 6u);
  // A stored type the list does not know builds no heater either (the editor refuses to choose it).
  EXPECT_THROW(editor->ChangeHeater(0), EError);
  a.ChangeHeaterType(0);
  a.GenerateAggregate();
  EXPECT_EQ(a.FindPart(ptHeater), nullptr);
  EXPECT_EQ(a.Parts().size(), 6u);
  editor->ChangeHeater(2);
  ASSERT_NE(a.FindPart(ptHeater), nullptr);
  EXPECT_TRUE(a.FindPart(ptHeater)->IsPartType(ptWaterHeater));
  EXPECT_FALSE(a.FindPart(ptHeater)->IsPartType(ptElectHeater));
  editor->ChangeHeater(3);
  EXPECT_TRUE(a.FindPart(ptHeater)->IsPartType(ptElectHeater));
}

TEST(Model, AllFourDampersOnBothSides) {
  auto editor = NewEditor("m3");
  TAggregate &a = editor->Aggregate();
  ASSERT_TRUE(editor->LeaveFlowField(AsIn, 0.5).Message.isEmpty());
  ASSERT_TRUE(editor->LeaveFlowField(AsOut, 0.5).Message.isEmpty());
  ASSERT_EQ(a.Size(), "550");
  for (int acc = 41; acc <= 44; ++acc) a.SetAcc(acc, 1);
  a.GenerateAggregate();
  for (int acc = 41; acc <= 44; ++acc) EXPECT_EQ(a.GetAccCnt(acc), 2);
  EXPECT_EQ(Layout(a), QStringList({"36TUL", "36FAL", "17TTL", "36FFL", "36TTL", "16TTL", "1TTL", "16FAL", "1FAL",
                                    "30TTL", "2TTL"}));
  const int catalogueLength = [&] {
    QSqlQuery q(dmData().SysConnection().Database());
    Exec(q, "select X from AGG_PART_SIZE where AGG_PART_ID = 36 and AGG_SIZE = '550'");
    return q.next() ? q.value(0).toInt() : -1;
  }();
  for (const auto &p : a.Parts())
    if (p->Agg_Part_Id == idDuctDamper) EXPECT_EQ(p->Width, catalogueLength + 20);
  // Supply path: outdoor damper, filter, wheel, fan, heater, body, supply damper.
  QStringList supply;
  const IPartList path = a.GetParts(AsIn);
  for (TAggregatePart *p : *path) supply << QString::number(p->Agg_Part_Id);
  EXPECT_EQ(supply, QStringList({"36", "16", "30", "1", "2", "17", "36"}));
  const IPartList extract = a.GetParts(AsOut);
  EXPECT_EQ(extract->Count(), 5);
  EXPECT_EQ((*extract)[2]->Agg_Part_Id, idExchanger); // the wheel lies in both paths

  editor->ChangeInspectionSide(sLeft);
  EXPECT_EQ(Layout(a), QStringList({"2TTL", "36TTL", "36FFL", "17TTL", "36FAL", "36TUL", "16TTL", "1TTL", "16FAL",
                                    "1FAL", "30TTL"}));
  // Dampers are duct parts: the body alone has length; the weight counts the dampers.
  EXPECT_EQ(a.GetWidth(false, false), a.GetUnitBody()->Width);
  EXPECT_EQ(a.GetWeight(), a.GetUnitBody()->Weight + 4 * a.FindPart(ptDuctDamper)->Weight);
}

TEST(Model, RegenerationKeepsHeaterAndDamperValues) {
  auto editor = NewEditor("m4");
  TAggregate &a = editor->Aggregate();
  editor->LeaveFlowField(AsIn, 0.5);
  editor->LeaveFlowField(AsOut, 0.5);
  editor->ChangeDamper(41, 2);
  (*a.FindPart(ptHeater)->TechData())["TGU"].SetAsFloat(21.5);
  (*a.FindPart(ptDuctDamper, aseOutdoor)->CalcData())["DP"].SetAsFloat(17);
  const QStringList before = Layout(a);
  a.GenerateAggregate();
  a.GenerateAggregate();
  EXPECT_EQ(Layout(a), before);
  EXPECT_DOUBLE_EQ((*a.FindPart(ptHeater)->TechData())["TGU"].AsFloat(), 21.5);
  EXPECT_DOUBLE_EQ((*a.FindPart(ptDuctDamper, aseOutdoor)->CalcData())["DP"].AsFloat(), 17);
  // Saved and loaded again, the values are still there.
  editor->Save();
  auto again = Reopen(a.UsrAggId());
  TAggregate &b = again->Aggregate();
  EXPECT_EQ(Layout(b), before);
  EXPECT_DOUBLE_EQ((*b.FindPart(ptHeater)->TechData())["TGU"].AsFloat(), 21.5);
  EXPECT_DOUBLE_EQ((*b.FindPart(ptDuctDamper, aseOutdoor)->CalcData())["DP"].AsFloat(), 17);
}

TEST(Model, SizeSelectionRules) {
  auto editor = NewEditor("m5");
  TAggregate &a = editor->Aggregate();
  struct Case {
    double sa, ea;
    const char *size;
    TFlowCheck::TResult result;
  };
  const Case cases[] = {
      {0.5, 0.5, "550", TFlowCheck::Ok}, // 350 fits but without reserve; 550 has it
      {0.4, 0.4, "550", TFlowCheck::Ok}, // the current size still fits: kept
      {0.01, 0.4, "550", TFlowCheck::BelowMinimum},
      {2.5, 0.4, "550", TFlowCheck::AboveMaximum},
  };
  for (const Case &c : cases) {
    editor->LeaveFlowField(AsIn, c.sa);
    const TFlowCheck check = editor->LeaveFlowField(AsOut, c.ea);
    const TFlowCheck first = editor->LeaveFlowField(AsIn, c.sa);
    EXPECT_EQ(first.Result == TFlowCheck::Ok ? check.Result : first.Result, c.result) << c.sa;
    EXPECT_EQ(a.Size(), c.size) << c.sa;
  }
  // The bound replaces the flow and its message names it in the display unit.
  const TFlowCheck low = editor->LeaveFlowField(AsIn, 0.01);
  EXPECT_DOUBLE_EQ(a.FlowSa(), 0.03);
  EXPECT_TRUE(low.Message.contains("0") && low.Message.contains("m³/s")) << low.Message.toStdString();
  // Flows that no single size covers.
  editor->LeaveFlowField(AsIn, 0.05);
  const TFlowCheck none = editor->LeaveFlowField(AsOut, 2.2);
  EXPECT_EQ(none.Result, TFlowCheck::NoSize);
  EXPECT_EQ(a.Size(), "550");
  // A new start: the first size with ten per cent reserve, even when a smaller one fits.
  editor->LeaveFlowField(AsIn, 0.15);
  editor->LeaveFlowField(AsOut, 0.15);
  EXPECT_EQ(a.Size(), "200");
  // Clicks take fitting entries only.
  EXPECT_TRUE(editor->ClickSize("110"));
  EXPECT_EQ(a.Size(), "110");
  EXPECT_FALSE(editor->ClickSize("1400"));
  EXPECT_EQ(a.Size(), "110");
}

TEST(Model, SupplyOnlyRulePicksTheNearestTopOfRange) {
  TSizeList sizes;
  sizes.Load(2);
  // 1.1 × 0.5 = 0.55: of the tops that hold 0.5 (0.50, 0.80, ...) 0.50 lies nearest.
  EXPECT_EQ(sizes.Items()[sizes.MarkSupplyOnly(0.5)].Name, "350");
  EXPECT_EQ(sizes.Items()[sizes.MarkSupplyOnly(0.51)].Name, "550");
  EXPECT_EQ(sizes.Items()[sizes.MarkSupplyOnly(0.14)].Name, "110");
  EXPECT_EQ(sizes.MarkSupplyOnly(5.0), -1);
}

TEST(Model, SaveLoadAndCopyRoundTripEveryValue) {
  auto editor = NewEditor("m6");
  TAggregate &a = editor->Aggregate();
  editor->LeaveFlowField(AsIn, 0.62);
  editor->LeaveFlowField(AsOut, 0.58);
  a.SetExPressSa(210);
  a.SetExPressEa(190);
  editor->ChangeDelivery(7);
  editor->ChangeSupplyPlacement(sTop);
  editor->ChangeInspectionSide(sLeft);
  editor->ChangeVVX(2);
  TestEnv::HoldControlEquipment(a, 2);
  editor->ChangeHeater(2);
  editor->ChangeDamper(42, 2);
  a.SetAcc(4, 3);
  // Discount and shipping are stored as whole numbers: a fraction is refused, not cut.
  EXPECT_THROW(a.SetPriceDiscountPercent(12.75), EError);
  EXPECT_THROW(a.SetShippingCost(1500.9), EError);
  a.SetPriceDiscountPercent(12);
  a.SetShippingCost(1500);
  a.SetCostPerLoadMeter(12.75);
  a.TechData()["VTGDIM"].SetAsFloat(-21.5);
  a.FreeRows() = {{"Montage 'dag'", 2, 4500}, {"", 0, 0}};
  editor->Save();
  const QStringList layout = Layout(a);

  auto loaded = Reopen(a.UsrAggId());
  TAggregate &b = loaded->Aggregate();
  EXPECT_TRUE(loaded->HadStoredRow());
  EXPECT_EQ(b.Size(), a.Size());
  EXPECT_DOUBLE_EQ(b.FlowSa(), 0.62);
  EXPECT_DOUBLE_EQ(b.FlowEa(), 0.58);
  EXPECT_EQ(b.ExPressSa(), 210);
  EXPECT_EQ(b.ExPressEa(), 190);
  EXPECT_EQ(b.DevId(), 7);
  EXPECT_EQ(b.SAPlacement(), sTop);
  EXPECT_EQ(b.InspSide(), sLeft);
  EXPECT_EQ(b.VVXType(), 2);
  EXPECT_EQ(b.StyrType(), 2);
  EXPECT_EQ(b.HeaterType(), 2);
  EXPECT_EQ(b.GetAccCnt(42), 2);
  EXPECT_EQ(b.GetAccCnt(4), 3);
  EXPECT_EQ(b.GetAccCnt(50), 0);                  // COR accessory off with the IDS package
  EXPECT_DOUBLE_EQ(b.PriceDiscountPercent(), 12); // whole numbers only
  EXPECT_DOUBLE_EQ(b.ShippingCost(), 1500);
  EXPECT_DOUBLE_EQ(b.CostPerLoadMeter(), 12.75); // the fraction kept
  EXPECT_DOUBLE_EQ(b.TechData()["VTGDIM"].AsFloat(), -21.5);
  ASSERT_EQ(b.FreeRows().size(), 2u);
  EXPECT_EQ(b.FreeRows()[0].Name, "Montage 'dag'");
  EXPECT_EQ(b.FreeRows()[0].Price, 4500);
  EXPECT_EQ(Layout(b), layout);
  EXPECT_EQ(Count("select INSP_SIDE from AGG_INFO where AGG_ID=?", {a.UsrAggId()}), 1);

  // A copy has the same choices and sections, and no results.
  TAggregateRec rec;
  rec.AGG_ID = a.UsrAggId();
  rec.AGG_NAME = "LB 01";
  rec.AGG_SERIE_ID = 2;
  rec.PROJ_ID = 1;
  const int copyId = Projects::CopyAggregate(rec);
  auto copy = std::make_unique<TAggregateEditor>(copyId, 2, "m6", "copy");
  EXPECT_EQ(Layout(copy->Aggregate()), layout);
  EXPECT_DOUBLE_EQ(copy->Aggregate().FlowEa(), 0.58);
  EXPECT_EQ(Count("select count(*) from CALC_FAN where AGG_ID=?", {copyId}), 0);
}

TEST(Model, ShrunkPartListLeavesNoOrphanRows) {
  auto editor = NewEditor("m7");
  TAggregate &a = editor->Aggregate();
  editor->LeaveFlowField(AsIn, 0.5);
  editor->LeaveFlowField(AsOut, 0.5);
  for (int acc = 41; acc <= 44; ++acc) editor->ChangeDamper(acc, 2);
  editor->Save();
  EXPECT_EQ(Count("select count(*) from CALC_KSPJALL where AGG_ID=?", {a.UsrAggId()}), 4);
  EXPECT_EQ(Count("select count(*) from VARM_DATA where AGG_ID=?", {a.UsrAggId()}), 1);
  for (int acc = 41; acc <= 44; ++acc) editor->ChangeDamper(acc, 0);
  editor->ChangeHeater(1);
  editor->Save();
  EXPECT_EQ(Count("select count(*) from CALC_KSPJALL where AGG_ID=?", {a.UsrAggId()}), 0);
  EXPECT_EQ(Count("select count(*) from VARM_DATA where AGG_ID=?", {a.UsrAggId()}), 0);
  EXPECT_EQ(Count("select count(*) from CALC_VARM where AGG_ID=?", {a.UsrAggId()}), 0);
  EXPECT_EQ(Count("select count(*) from AGG_PART where AGG_ID=?", {a.UsrAggId()}), 6);
}

TEST(Model, UnknownCatalogueIdStillLoadsAndSavesAgain) {
  auto editor = NewEditor("m8");
  const int id = editor->Aggregate().UsrAggId();
  editor->Save();
  QSqlQuery q(dmData().ProjConnection().Database());
  Exec(q, "insert into AGG_PART (AGG_ID, AGG_PART_ID, INTERNAL_ID, AIRSTREAM, AIRSTREAM_EXT) values (?, 999, 7, 0, 0)",
       {id});
  auto loaded = Reopen(id);
  TAggregatePart *odd = loaded->Aggregate().GetAggregatePartByID(999);
  ASSERT_NE(odd, nullptr);
  EXPECT_TRUE(odd->Agg_Part_Name.isEmpty());
  EXPECT_EQ(odd->Width, 0);
  loaded->Save();
  EXPECT_EQ(Count("select count(*) from AGG_PART where AGG_ID=? and AGG_PART_ID=999", {id}), 1);
  EXPECT_EQ(Count("select count(*) from AGG_PART where AGG_ID=?", {id}), 8);
}

TEST(Model, FailedSaveLeavesTheFileAsItWas) {
  auto editor = NewEditor("m9");
  TAggregate &a = editor->Aggregate();
  editor->LeaveFlowField(AsIn, 0.5);
  editor->LeaveFlowField(AsOut, 0.5);
  editor->Save();
  QSqlQuery q(dmData().ProjConnection().Database());
  Exec(q, "drop table FREEROWS"); // the last table written
  dmData().ProjConnection().ForgetSchema();
  editor->LeaveFlowField(AsIn, 0.9);
  editor->LeaveFlowField(AsOut, 0.9);
  ASSERT_EQ(a.Size(), "700");
  EXPECT_THROW(editor->Save(), EDatabaseError);
  EXPECT_EQ(Count("select count(*) from AGG_INFO where AGG_ID=? and AGG_SIZE='550' and FLOW_SA=0.5", {a.UsrAggId()}),
            1);
  EXPECT_EQ(Count("select count(*) from AGG_PART where AGG_ID=?", {a.UsrAggId()}), 7);
}

TEST(Model, AccessoryRules) {
  auto editor = NewEditor("m10");
  TAggregate &a = editor->Aggregate();
  EXPECT_TRUE(a.IsAccEnabled(50));  // COR with control type 1
  EXPECT_FALSE(a.IsAccEnabled(51)); // IDS
  EXPECT_TRUE(a.IsAccEnabled(41));  // a damper of every series
  EXPECT_FALSE(a.IsAccEnabled(60)); // an accessory of another series
  TestEnv::HoldControlEquipment(a, 3); // no control package: control accessories off
  EXPECT_EQ(a.GetAccCnt(50), 0);
  EXPECT_FALSE(a.IsAccVisible(50));
  TestEnv::HoldControlEquipment(a, 2); // presets again, IDS this time
  EXPECT_EQ(a.GetAccCnt(51), 1);
  EXPECT_EQ(a.GetAccCnt(50), 0);
}

// What the accessory frames ask of the catalogue: the series' row (a row of every series is
// found too, another series' is not), the group texts, and which accessories must stay 0.
TEST(Model, AccessoryCatalogueForTheFrames) {
  auto editor = NewEditor("m10b");
  TAggregate &a = editor->Aggregate();
  TAccessoryInfo info;
  ASSERT_TRUE(a.FindAccessory(41, info)); // AGG_SERIE_ID 0
  EXPECT_EQ(info.Name, "Uteluftsspjäll");
  EXPECT_EQ(info.GroupId, 3);
  EXPECT_EQ(info.MaxCount, 2);
  ASSERT_TRUE(a.FindAccessory(50, info));
  EXPECT_EQ(info.GroupId, 2);
  EXPECT_EQ(info.MaxCount, 1);
  EXPECT_EQ(info.Default, 1);
  EXPECT_FALSE(a.FindAccessory(60, info)); // the modular series' mounting frame
  EXPECT_FALSE(a.FindAccessory(9999, info));
  EXPECT_EQ(AccGroupText(2), "Styrtillbehör");
  EXPECT_TRUE(AccGroupText(99).isEmpty());
  // Control type 1: the COR package's accessory may be chosen, the IDS one not.
  struct TCase {
    int Styr, AccId;
    bool ForcedOff;
  } cases[] = {{1, 50, false}, {1, 51, true}, {1, 41, false}, {2, 50, true},
               {2, 51, false}, {3, 50, true}, {3, 51, true},  {3, 41, false}};
  for (const TCase &c : cases) {
    TestEnv::HoldControlEquipment(a, c.Styr);
    EXPECT_EQ(a.IsAccForcedOff(c.AccId), c.ForcedOff) << c.Styr << " " << c.AccId;
    if (c.ForcedOff) {
      EXPECT_EQ(a.GetAccCnt(c.AccId), 0) << c.Styr << " " << c.AccId;
    }
  }
}

// A free row as it is typed: trimmed, the name cut to its column, numbers whole or 0.
TEST(Model, FreeRowFromInput) {
  struct TCase {
    QString Name, Count, Price;
    QString WantName;
    int WantCount, WantPrice;
  } cases[] = {
      {"  Montage  ", " 2 ", " 4500", "Montage", 2, 4500},
      {"", "", "", "", 0, 0},
      {"Endast namn", "", "", "Endast namn", 0, 0},
      {"Pris utan antal", "0", "500", "Pris utan antal", 0, 500},
      {"Stort", "1000000", "2", "Stort", 1000000, 2},
      {QString(200, 'x'), "1", "1", QString(MaxFreeRowName, 'x'), 1, 1},
  };
  for (const TCase &c : cases) {
    const TFreeRow r = FreeRowFromInput(c.Name, c.Count, c.Price);
    EXPECT_EQ(r.Name, c.WantName) << c.Name.toStdString();
    EXPECT_EQ(r.Count, c.WantCount) << c.Count.toStdString();
    EXPECT_EQ(r.Price, c.WantPrice) << c.Price.toStdString();
  }
  // What is no count, no price or no one-line text is refused, never stored as 0.
  const struct {
    QString Name, Count, Price;
  } refused[] = {{"Frakt", "12a", "1"},        {"Frakt", "1", "1,5"},     {"Rabatt", "-1", "300"},
                 {"Rabatt", "1", "-300"},      {"Stort", "99999999999", "1"}, {"Stort", "1", "99999999999"},
                 {"Nan", "nan", "1"},          {"Inf", "1", "inf"},       {"Två\nrader", "1", "1"},
                 {"Tab\tbar", "1", "1"}};
  for (const auto &c : refused) EXPECT_THROW(FreeRowFromInput(c.Name, c.Count, c.Price), EError) << c.Count.toStdString();
}

TEST(Model, ProductCodes) {
  auto editor = NewEditor("m11");
  TAggregate &a = editor->Aggregate();
  editor->LeaveFlowField(AsIn, 0.15);
  editor->LeaveFlowField(AsOut, 0.15);
  ASSERT_EQ(a.Size(), "200");
  EXPECT_EQ(a.GetAggregateCode(), "QVA 200 TE");
  std::vector<TProductRow> base = a.GetProductCodes();
  ASSERT_EQ(base.size(), 2u);
  EXPECT_EQ(base[0].Code, "QVA-200");
  EXPECT_TRUE(base[1].Code.isEmpty());
  EXPECT_EQ(a.FindPart(ptFilter, AsIn)->GetProductCodes().at(0).Code, "QVA-F-200-F7");
  editor->ClickSize("110");
  editor->ChangeDelivery(7);
  EXPECT_EQ(a.FindPart(ptFilter, AsIn)->GetProductCodes().at(0).Code, "QVA-F-110-F7-S");
  EXPECT_EQ(a.FindPart(ptFilter, AsOut)->GetProductCodes().at(0).Code, "QVA-F-110-M5-S");
  EXPECT_EQ(a.FindPart(ptExchanger)->GetProductCodes().at(0).Code, "QVA-R1-110");
  EXPECT_EQ(a.FindPart(ptHeater)->GetProductCodes().at(0).Code, "QVA-VB-110-EL");
  const std::vector<TProductRow> fan = a.FindPart(ptFan)->GetProductCodes();
  ASSERT_EQ(fan.size(), 1u); // no variant yet: a row without code
  EXPECT_TRUE(fan[0].Code.isEmpty());
  editor->ChangeDamper(41, 2);
  EXPECT_EQ(a.FindPart(ptDuctDamper)->GetProductCodes().at(0).Code, "QVA-SP-110-3");
  a.SetAcc(41, 0); // cleared after generation: the class is unknown
  EXPECT_EQ(a.FindPart(ptDuctDamper)->GetProductCodes().at(0).Code, "QVA-SP-110-?");
  EXPECT_TRUE(a.GetAccessoryCodes(1).empty());
  a.SetAcc(4, 2);
  const std::vector<TProductRow> acc = a.GetAccessoryCodes(1);
  ASSERT_EQ(acc.size(), 1u);
  EXPECT_EQ(acc[0].Code, "QVA-LD-110");
  EXPECT_EQ(acc[0].Quant, 2);
  EXPECT_EQ(a.GetAccessoryCodes(2).at(0).Code, "QVA-RG-COR");
}

TEST(Model, ASaveNeverOverwritesAnotherSaveOrRevivesADeletedAggregate) {
  auto first = NewEditor("m_lost");
  first->Save();
  const int id = first->Aggregate().UsrAggId();
  auto second = Reopen(id);
  first->Aggregate().SetExPressSa(111);
  first->Save();
  first->Aggregate().SetExPressSa(112);
  first->Save(); // the window saves again: its own saves do not count against it
  second->Aggregate().SetExPressEa(222);
  try {
    second->Save();
    ADD_FAILURE();
  } catch (const EError &e) {
    EXPECT_TRUE(e.Message().startsWith(Tr("Aggregatet har ändrats av någon annan sedan det öppnades.")))
        << e.Message().toStdString();
  }
  EXPECT_EQ(Count("select EXT_PRESS_SA from AGG_INFO where AGG_ID=?", {id}), 112);
  EXPECT_NE(Count("select EXT_PRESS_EA from AGG_INFO where AGG_ID=?", {id}), 222);
  EXPECT_EQ(Count("select AGG_CHANGE from AGG where AGG_ID=?", {id}), 3);

  // Deleted while open: the save fails and leaves no row of it.
  auto third = Reopen(id);
  Projects::DeleteAggregate(id);
  third->Aggregate().SetExPressSa(150);
  EXPECT_THROW(third->Save(), EError);
  for (const char *t : AggregatePartTables)
    EXPECT_EQ(Count(QString("select count(*) from %1 where AGG_ID=?").arg(t), {id}), 0) << t;
  for (const char *t : AggregateTables)
    EXPECT_EQ(Count(QString("select count(*) from %1 where AGG_ID=?").arg(t), {id}), 0) << t;
}

TEST(Model, PersonsValuesAreCheckedWhereTheCoreTakesThem) {
  auto editor = NewEditor("m_input");
  TAggregate &a = editor->Aggregate();
  struct Case {
    std::function<void()> set;
    const char *message;
  };
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const Case cases[] = {
      {[&] { a.SetPriceDiscountPercent(150); },
       "Ogiltigt värde för Rabatt: 150 (tillåtet: ett heltal från 0 till 100)."},
      {[&] { a.SetPriceDiscountPercent(inf); }, "Ogiltigt värde för Rabatt: inf"},
      {[&] { a.SetPriceDiscountPercent(12.5); }, "Ogiltigt värde för Rabatt: 12,5"},
      {[&] { a.SetExPressSa(-2147483647 - 1); },
       "Ogiltigt värde för Externt tryck tilluft: -2147483648 (tillåtet: ett heltal från 0 till 2000)."},
      {[&] { a.SetExPressEa(2001); }, "Ogiltigt värde för Externt tryck frånluft: 2001"},
      {[&] { a.SetFlowSa(nan); }, "Ogiltigt värde för Flöde tilluft: nan"},
      {[&] { a.SetFlowEa(-0.1); }, "Ogiltigt värde för Flöde frånluft: -0,1"},
      {[&] { a.SetCostPerLoadMeter(1e308); }, "Ogiltigt värde för Kostnad per flakmeter"},
      {[&] { SetFieldInput(a.TechData()["VTGDIM"], "dim.VTGDIM", "NaN"); },
       "Ogiltigt värde för dim.VTGDIM: NaN (tillåtet: -50 till 20)."},
      {[&] { SetFieldInput(a.TechData()["VTGDIM"], "dim.VTGDIM", "inf"); }, "Ogiltigt värde för dim.VTGDIM: inf"},
      {[&] { SetFieldInput(a.TechData()["VTGDIM"], "dim.VTGDIM", "-51"); },
       "Ogiltigt värde för dim.VTGDIM: -51 (tillåtet: -50 till 20)."},
      {[&] { SetFieldInput(a.TechData()["VTGDIM"], "dim.VTGDIM", "1e308"); }, "Ogiltigt värde för dim.VTGDIM: 1e308"},
      {[&] { SetFieldInput(a.TechData()["VTGDIM"], "dim.VTGDIM", "kallt"); }, "Ogiltigt värde för dim.VTGDIM: kallt"},
  };
  const double before = a.TechData()["VTGDIM"].AsFloat();
  for (const Case &c : cases) {
    try {
      c.set();
      ADD_FAILURE() << c.message;
    } catch (const EError &e) {
      EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message))) << e.Message().toStdString();
    }
  }
  EXPECT_DOUBLE_EQ(a.TechData()["VTGDIM"].AsFloat(), before);
  EXPECT_DOUBLE_EQ(a.PriceDiscountPercent(), 0);
  SetFieldInput(a.TechData()["VTGDIM"], "dim.VTGDIM", "-21,5");
  EXPECT_DOUBLE_EQ(a.TechData()["VTGDIM"].AsFloat(), -21.5);
  a.SetPriceDiscountPercent(100);

  // An id of a system table and a whole-number field.
  TAggregatePart *fan = a.FindPart(ptFan, AsIn);
  ASSERT_NE(fan, nullptr);
  ASSERT_NE(fan->TechData(), nullptr);
  TDataField &fanType = (*fan->TechData())["FAN_TYPE_ID"];
  const int fanBefore = fanType.AsInteger();
  try {
    SetFieldInput(fanType, "fan_sa.FAN_TYPE_ID", "99");
    ADD_FAILURE();
  } catch (const EError &e) {
    EXPECT_TRUE(e.Message().startsWith("Ogiltigt värde för fan_sa.FAN_TYPE_ID: 99 (tillåtet: 3)."))
        << e.Message().toStdString();
  }
  EXPECT_THROW(SetFieldInput(fanType, "fan_sa.FAN_TYPE_ID", "1.5"), EError);
  EXPECT_EQ(fanType.AsInteger(), fanBefore);
  SetFieldInput(fanType, "fan_sa.FAN_TYPE_ID", "3");
  EXPECT_EQ(fanType.AsInteger(), 3);
}
