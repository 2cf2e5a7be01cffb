// The rules of the aggregate editor's operations, without any front end: each refusal carries
// its message and leaves the unit as it was; each accepted change marks the unit for recalculation.
#include "testenv.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "model/aggregatepart.h"
#include "project/projects.h"
#include "sys/config.h"
#include "sys/errors.h"

#include <functional>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Drives the aggregate editor directly, in three tests. The first walks a table of cases, giving
// each its own project and unit of series 2, bringing that unit to size 550, and then putting it
// through one operation that must either throw EError or be taken. Refusals are judged by
// comparing the unit condensed to one string before and after. The other tests build units of a
// chosen series and flow, and read the offered choices, the configuration state and the heater
// defaults. An editor holds the unit it works on, so references taken from it are used only while
// it is alive.
struct Case {
  const char *name;
  // Runs before the recalculation mark is cleared and the state is recorded, so its edits belong
  // to the starting point and not to the result under test.
  std::function<void(TAggregateEditor &)> prepare; // may be empty
  std::function<void(TAggregateEditor &)> operation;
  // Matched as a substring, which lets a case stop short of the number format: "-0" accepts a
  // message that goes on as -0.5 or -0,5.
  const char *refusal; // part of the message; null when the operation is taken
  // Checked after refusals as well as accepted operations; an empty one is skipped.
  std::function<bool(TAggregate &)> after;
  bool marksRecalc = true; // the placement only moves the connection; the results stay
};

// The state a refusal must leave alone.
QString State(TAggregate &a) {
  QStringList accs;
  // The counts become one comma-separated field: two dampers 41 and nothing else read 0,0,2,0,0.
  // Only the values listed in this function are compared, so what a refusal does to the heater or
  // a technical value shows only in a case's own check.
  for (int id : {3, 4, 41, 42, 51}) accs << QString::number(a.GetAccCnt(id));
  return QString("%1 %2 %3 %4 %5 %6 %7 %8")
      .arg(a.AggType())
      .arg(a.DevId())
      .arg(a.SAPlacement())
      .arg(a.FlowSa())
      .arg(a.FlowEa())
      .arg(a.ExPressSa())
      .arg(a.Size())
      .arg(accs.join(','));
}

} // namespace

TEST(EditorRules, EachRuleRefusesOrMarksRecalculation) {
  // The columns are positional: name, preparation, operation, refusal, check, mark. A nullptr in a
  // callable column gives an empty std::function, which the loop tests before calling.
  const Case cases[] = {
      {"type of a compact unit stays", nullptr, [](TAggregateEditor &e) { e.ChangeAggregateType(1); },
       "Aggregattyp kan inte ändras för detta aggregat.", [](TAggregate &a) { return a.AggType() == 3; }},
      {"the same type is no change", nullptr, [](TAggregateEditor &e) { e.ChangeAggregateType(3); }, nullptr,
       [](TAggregate &a) { return a.AggType() == 3; }},
      {"supply on top needs a side connection", nullptr, [](TAggregateEditor &e) { e.ChangeSupplyPlacement(sTop); },
       "Tilluftens placering kan bara väljas för sidoanslutna aggregat.",
       [](TAggregate &a) { return a.SAPlacement() == sBottom; }},
      {"side-connected unit takes supply on top", [](TAggregateEditor &e) { e.ChangeDelivery(7); },
       [](TAggregateEditor &e) { e.ChangeSupplyPlacement(sTop); }, nullptr,
       [](TAggregate &a) { return a.SAPlacement() == sTop; }, false},
      {"unknown accessory", nullptr, [](TAggregateEditor &e) { e.SetAccessory(9999, 1, "acc.9999"); },
       "Okänd nyckel: acc.9999", nullptr},
      {"accessory without a frame", nullptr, [](TAggregateEditor &e) { e.SetAccessory(51, 1, "acc.51"); },
       "Tillbehöret 51 kan inte väljas för detta aggregat.", nullptr},
      {"accessory not offered for this unit", nullptr, [](TAggregateEditor &e) { e.SetAccessory(3, 1, "acc.3"); },
       "Tillbehöret 3 kan inte väljas för detta aggregat.", nullptr},
      {"accessory above its maximum", nullptr, [](TAggregateEditor &e) { e.SetAccessory(41, 7, "acc.41"); },
       "Ogiltigt värde för acc.41: 7", nullptr},
      {"damper goes through the damper rule", [](TAggregateEditor &e) { e.ChangeDelivery(7); },
       [](TAggregateEditor &e) { e.SetAccessory(41, 1, "acc.41"); }, nullptr,
       [](TAggregate &a) { return a.GetAccCnt(41) == 2; }},
      {"damper taken off", [](TAggregateEditor &e) { e.ChangeDamper(42, 2); },
       [](TAggregateEditor &e) { e.SetAccessory(42, 0, "acc.42"); }, nullptr,
       [](TAggregate &a) { return a.GetAccCnt(42) == 0; }},
      {"flow not a number", nullptr,
       [](TAggregateEditor &e) { e.SetFlow(AsIn, std::numeric_limits<double>::quiet_NaN(), "flow_sa"); },
       "Ogiltigt värde för flow_sa", nullptr},
      {"flow below zero", nullptr, [](TAggregateEditor &e) { e.SetFlow(AsOut, -0.5, "flow_ea"); },
       "Ogiltigt värde för flow_ea: -0", nullptr},
      {"flow taken, size follows", nullptr, [](TAggregateEditor &e) { e.SetFlow(AsIn, 0.62, "flow_sa"); }, nullptr,
       [](TAggregate &a) { return a.FlowSa() == 0.62; }},
      {"pressure above its range", nullptr, [](TAggregateEditor &e) { e.SetExternalPressure(AsIn, 2001, "press_sa"); },
       "Ogiltigt värde för press_sa: 2001", nullptr},
      {"pressure not whole", nullptr, [](TAggregateEditor &e) { e.SetExternalPressure(AsOut, 12.5, "press_ea"); },
       "Ogiltigt värde för press_ea", nullptr},
      {"pressure taken", nullptr, [](TAggregateEditor &e) { e.SetExternalPressure(AsIn, 300, "press_sa"); }, nullptr,
       [](TAggregate &a) { return a.ExPressSa() == 300; }},
      {"delivery of another series", nullptr, [](TAggregateEditor &e) { e.ChangeDelivery(2); },
       "Valet 2 finns inte för detta aggregat.", nullptr},
      {"no water heater in a small size",
       [](TAggregateEditor &e) {
         // Both flows come down from the 0.5 set by the loop; the check confirms that this gives
         // size 110, where choice 2 is refused.
         e.SetFlow(AsIn, 0.1, "flow_sa");
         e.SetFlow(AsOut, 0.1, "flow_ea");
       },
       [](TAggregateEditor &e) { e.ChangeHeater(2); }, "Valet 2 finns inte för detta aggregat.",
       [](TAggregate &a) { return a.Size() == "110" && a.HeaterType() != 2; }},
      {"exchanger of the series", nullptr, [](TAggregateEditor &e) { e.ChangeVVX(5); }, nullptr,
       [](TAggregate &a) { return a.VVXType() == 5; }},
      {"exchanger unknown", nullptr, [](TAggregateEditor &e) { e.ChangeVVX(3); }, "Valet 3 finns inte", nullptr},
      {"no cooler to choose", nullptr, [](TAggregateEditor &e) { e.ChangeCooler(2); },
       "Kylare kan inte ändras för detta aggregat.", nullptr},
      {"the control package stays", nullptr, [](TAggregateEditor &e) { e.ChangeStyr(3); },
       "Styrutrustning kan inte ändras för detta aggregat.", nullptr},
      {"compact filters belong to the casing", nullptr,
       [](TAggregateEditor &e) { e.ChangeSupplyFilter(e.Aggregate().FKlassSa() == 3 ? 4 : 3); },
       "Filterklass tilluft kan inte ändras för detta aggregat.", nullptr},
      {"an electric heater has no liquid", [](TAggregateEditor &e) { e.ChangeHeater(3); },
       [](TAggregateEditor &e) { e.SetTechInput(e.Aggregate().FindPart(ptHeater)->TechData(), "TVI", "60", "heater.TVI"); },
       "heater.TVI kan inte anges: en elvärmare har ingen vätskesida.", nullptr},
      {"a capacity beside a leaving temperature", [](TAggregateEditor &e) { e.ChangeHeater(2); },
       [](TAggregateEditor &e) { e.SetTechInput(e.Aggregate().FindPart(ptHeater)->TechData(), "EFF", "15", "heater.EFF"); },
       "heater.EFF kan inte anges: ange antingen", nullptr},
      {"a capacity once the leaving temperature is gone",
       [](TAggregateEditor &e) {
         // The heater is chosen before TGU is emptied, because choosing a type fills in its
         // defaults again.
         e.ChangeHeater(2);
         // The empty text removes the leaving temperature. The case above skips this step, and the
         // same capacity is refused there.
         e.SetTechInput(e.Aggregate().FindPart(ptHeater)->TechData(), "TGU", "", "heater.TGU");
       },
       [](TAggregateEditor &e) { e.SetTechInput(e.Aggregate().FindPart(ptHeater)->TechData(), "EFF", "15", "heater.EFF"); },
       nullptr,
       [](TAggregate &a) {
         const TDataList &t = *a.FindPart(ptHeater)->TechData();
         // TGU must still read 0: taking the capacity does not bring the leaving temperature back.
         return t.AsFloatDef("EFF", 0) == 15 && t.AsFloatDef("TGU", 0) == 0;
       }},
      {"technical value of a missing part", nullptr,
       [](TAggregateEditor &e) { e.SetTechInput(nullptr, "X", "1", "heater.X"); }, "Okänd nyckel: heater.X", nullptr},
      {"technical value out of range", nullptr,
       [](TAggregateEditor &e) { e.SetTechInput(&e.Aggregate().TechData(), "VTGDIM", "-80", "dim.VTGDIM"); },
       "Ogiltigt värde för dim.VTGDIM: -80", nullptr},
      {"technical value taken", nullptr,
       [](TAggregateEditor &e) { e.SetTechInput(&e.Aggregate().TechData(), "VTGDIM", "-10", "dim.VTGDIM"); }, nullptr,
       [](TAggregate &a) { return a.TechData().DataFields()["VTGDIM"].AsInteger() == -10; }},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Counted up before use, so the first case gets project rules1 and no two cases share a
    // project.
    const QString project = QString("rules%1").arg(++n);
    TestEnv::NewProject(project);
    const int id = Projects::NewAggregate("LB 01");
    TAggregateEditor editor(id, 2, project, "LB 01");
    TAggregate &a = editor.Aggregate();
    editor.LeaveFlowField(AsIn, 0.5);
    editor.LeaveFlowField(AsOut, 0.5);
    // The cases presume this size. A fatal assertion returns from the test function, so a wrong
    // size ends the whole table and not just this case.
    ASSERT_EQ(a.Size(), "550");
    if (c.prepare) c.prepare(editor);
    // Clears whatever mark the flows and the preparation left; otherwise a refusal could seem to
    // have marked the unit, and an accepted change could pass without marking it.
    a.SetNeedsRecalc(false);
    const QString before = State(a);
    if (c.refusal) {
      try {
        c.operation(editor);
        // Reached only when nothing was thrown. It records the failure and goes on, so the state
        // and the mark are still checked below.
        ADD_FAILURE() << "taken";
      } catch (const EError &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.refusal))) << e.Message().toStdString();
      }
      EXPECT_EQ(State(a), before);
      EXPECT_FALSE(a.NeedsRecalc());
    } else {
      // Fatal, since the checks that follow mean nothing for an operation that broke off halfway.
      ASSERT_NO_THROW(c.operation(editor));
      EXPECT_EQ(a.NeedsRecalc(), c.marksRecalc);
    }
    if (c.after) {
      EXPECT_TRUE(c.after(a));
    }
  }
}

namespace {
// Keeps the order of the choices, so comparing with a list of ids checks their order as well as
// their presence.
std::vector<int> Ids(const TChoices &choices) {
  std::vector<int> ids;
  for (const TChoice &c : choices) ids.push_back(c.Id);
  return ids;
}

// Makes a new project with one unit, sets both flows to the same value and hands the editor to the
// caller. The series goes both to the project's entry and to the editor, so that the two agree. In
// series 2 a flow of 0.1 gives size 110 and 0.5 gives 550.
std::unique_ptr<TAggregateEditor> Unit(const QString &project, int series, double flow) {
  TestEnv::NewProject(project);
  const int id = Projects::InsertAggregate("A", "", series);
  auto editor = std::make_unique<TAggregateEditor>(id, series, project, "A");
  editor->LeaveFlowField(AsIn, flow);
  editor->LeaveFlowField(AsOut, flow);
  return editor;
}
} // namespace

// The offered choices come from the unit alone: asking changes nothing, and what one unit was
// asked does not change another's answers.
TEST(EditorRules, OfferedChoicesFollowTheUnit) {
  // All three editors stay alive together, so an answer kept in common between units would show up
  // as a wrong list.
  auto small = Unit("offer-small", 2, 0.1);
  auto large = Unit("offer-large", 2, 0.5);
  auto modular = Unit("offer-modular", 3, 0.5);
  ASSERT_EQ(small->Aggregate().Size(), "110");
  ASSERT_EQ(large->Aggregate().Size(), "550");

  const std::vector<int> noWater = {1, 3}, all = {1, 2, 3};
  // In the second round the small unit is asked after the other two, so a list left over from them
  // would be noticed.
  for (int round = 0; round < 2; ++round) { // the same answers in any order of asking
    EXPECT_EQ(Ids(small->OfferedHeaterTypes()), noWater);
    EXPECT_EQ(Ids(large->OfferedHeaterTypes()), all);
    EXPECT_EQ(Ids(modular->OfferedHeaterTypes()), all);
    EXPECT_EQ(Ids(small->OfferedDeliveries()), (std::vector<int>{6, 7}));
    EXPECT_EQ(Ids(modular->OfferedDeliveries()), (std::vector<int>{2, 3}));
    // The single offered type fits the table above, where a compact unit refuses type 1 and takes
    // type 3 as no change.
    EXPECT_EQ(Ids(large->OfferedAggregateTypes()), (std::vector<int>{3}));
    EXPECT_EQ(Ids(modular->OfferedAggregateTypes()), (std::vector<int>{1, 2}));
    // Offers 5 but not 3, in line with the exchanger cases of the table.
    EXPECT_EQ(Ids(large->OfferedExchangerTypes()), (std::vector<int>{1, 2, 5}));
  }
  EXPECT_FALSE(small->OfferedHeaterTypes().front().Name.isEmpty());

  // A new modular unit takes its series' first type and delivery, and may change its type.
  TAggregate &m = modular->Aggregate();
  EXPECT_EQ(m.AggType(), 1);
  EXPECT_EQ(m.DevId(), 2);
  // Moves the delivery off its first value; without this the return to 2 after the type change
  // below could not be told from no change at all.
  modular->ChangeDelivery(3);
  EXPECT_EQ(m.DevId(), 3);
  modular->ChangeAggregateType(2);
  EXPECT_EQ(m.AggType(), 2);
  EXPECT_EQ(m.DevId(), 2);
  // What the configuration tab offers and lets change, as the window shows it.
  const TConfigState supplyOnly = Unit("state-modular", 3, 0.5)->ConfigState();
  // The state is a value of its own, read from a fresh unit whose editor is already gone; the
  // modular unit above has moved on to type 2 and would not show the starting type.
  EXPECT_TRUE(supplyOnly.AggregateType.Enabled);
  EXPECT_FALSE(supplyOnly.ExtractInputs);
  EXPECT_FALSE(supplyOnly.ExtractFilter.Enabled);
  EXPECT_TRUE(supplyOnly.SupplyFilter.Enabled);
  EXPECT_FALSE(supplyOnly.Exchanger.Enabled);
  const TConfigState compact = large->ConfigState();
  EXPECT_FALSE(compact.AggregateType.Enabled);
  EXPECT_TRUE(compact.ExtractInputs);
  // Negating the "or" requires both filters to be locked.
  EXPECT_FALSE(compact.SupplyFilter.Enabled || compact.ExtractFilter.Enabled);
  EXPECT_TRUE(compact.Exchanger.Enabled && compact.Heater.Enabled && compact.Delivery.Enabled);
  EXPECT_FALSE(compact.Cooler.Visible || compact.Cooler.Enabled || compact.Control.Visible || compact.Control.Enabled);

  // A compact unit growing out of a small size keeps its heater; shrinking into one loses the water heater.
  large->ChangeHeater(2);
  // The water heater, type 2, was chosen at size 550, and the two flows then take the unit to 110.
  // There only 1 and 3 are offered, and the heater falls back to 1.
  large->SetFlow(AsIn, 0.1, "flow_sa");
  large->SetFlow(AsOut, 0.1, "flow_ea");
  ASSERT_EQ(large->Aggregate().Size(), "110");
  EXPECT_EQ(large->Aggregate().HeaterType(), 1);
}

// A heater type chosen again starts from the defaults, whatever the one before had emptied; a
// calculation that lacks a heater input names it.
TEST(EditorRules, ANewHeaterTypeStartsFromItsDefaults) {
  TestEnv::ClearSettings();
  // Seeded before the unit is made and its heater chosen, because the temperatures 60, 40 and 18
  // expected below are defaults.
  Config().SeedFactoryDefaults(TestEnv::ProgramFolder() + "/Data/Defaults.ini");
  auto unit = Unit("heater-defaults", 2, 0.5);
  // Starts with the electric heater, whose TVI reads 0, so that the 60 found after the change must
  // have been filled in anew.
  unit->ChangeHeater(3);
  const TDataList *electric = unit->Aggregate().FindPart(ptHeater)->TechData();
  EXPECT_EQ(electric->AsFloatDef("TVI", 0), 0);
  EXPECT_TRUE(unit->OffInputs(*electric).count("QV"));
  unit->ChangeHeater(2);
  // Looked up again after the change of type; the list fetched for the electric heater is not used
  // from here on.
  const TDataList &water = *unit->Aggregate().FindPart(ptHeater)->TechData();
  EXPECT_EQ(water.AsFloatDef("TVI", 0), 60);
  EXPECT_EQ(water.AsFloatDef("TVU", 0), 40);
  EXPECT_EQ(water.AsFloatDef("TGU", 0), 18);
  const TOffInputs off = unit->OffInputs(water);
  // With the leaving temperature given, the capacity inputs are off, the same rule by which the
  // table refuses EFF beside TGU.
  EXPECT_TRUE(off.count("QV") && off.count("EFF"));
  EXPECT_FALSE(off.count("TVU") || off.count("TGU") || off.count("TVI"));
  // Keeps the seeded defaults from reaching tests that run later. The checks above are non-fatal,
  // so a failed one still gets here.
  TestEnv::ClearSettings();
}
