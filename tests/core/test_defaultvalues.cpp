// The user's default values as the settings dialog stores them: one row per table from the open
// project's columns, stored keys and removed keys, the features that are off, the pressures,
// the flow unit, and a project that cannot be written.
#include "testenv.h"
#include "data/datamodule.h"
#include "data/defaultvalues.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "sys/errors.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class DefaultValues : public ::testing::Test {
protected:
  void SetUp() override {
    TestEnv::ClearSettings();
    Config().ReadFeatureSwitches();
    Config().SetFlowUnit(fuPerSecond);
    TestEnv::NewProject("defaults");
  }
  void TearDown() override {
    TestEnv::ClearSettings();
    Config().ReadFeatureSwitches();
    Config().SetFlowUnit(fuPerSecond);
  }
  static void Features(bool lcc, bool energy) {
    Config().Write("CONFIG", "LccEnabled", lcc ? "1" : "0");
    Config().Write("CONFIG", "EnergyEnabled", energy ? "1" : "0");
    Config().ReadFeatureSwitches();
  }
};

TEST_F(DefaultValues, OneEmptyRowPerTableWithTheStoredDefaults) {
  Config().Write("VARM_DATA", "TGU", 21.5);
  Config().Write("DIM_DATA", "VTGDIM", -18);
  TDefaultValues d;
  EXPECT_TRUE(d.DimData.HasItem("VTGDIM"));
  EXPECT_FALSE(d.DimData.HasItem("AGG_ID"));
  EXPECT_FALSE(d.DimData.HasItem("DIM_DATA_ID"));
  EXPECT_DOUBLE_EQ(d.LVData["TGU"].AsFloat(), 21.5);
  EXPECT_DOUBLE_EQ(d.DimData["VTGDIM"].AsFloat(), -18);
  EXPECT_TRUE(d.LVData["TVI"].AsString().isEmpty()); // nothing stored: empty, not a zero
  EXPECT_TRUE(d.LKData["TGU"].AsString().isEmpty());
  EXPECT_EQ(d.LccData.Count(), 0); // the features are off
  EXPECT_EQ(d.EnergyData.Count(), 0);
  EXPECT_EQ(d.Esa, 0);
  EXPECT_EQ(d.FlowUnit, fuPerSecond);
}

TEST_F(DefaultValues, StoredShownAndRemoved) {
  Features(true, true);
  {
    TDefaultValues d;
    ASSERT_GT(d.LccData.Count(), 0);
    d.LVData["TGU"].SetAsFloat(19);
    d.LVData["QV"].SetAsFloat(1.5); // no default for a flow: never stored
    d.LKData["FSKYDD"].SetAsInteger(2);
    d.LccData["RK"].SetAsFloat(6.5);
    d.SetLccChoices(true, "22");
    d.EnergyData["MTEMP"].SetAsFloat(5.5);
    d.SetEnergyChoice(true);
    d.Esa = 150;
    d.Eea = 140;
    d.FlowUnit = fuPerHour;
    d.Save();
  }
  EXPECT_EQ(Config().FlowUnit(), fuPerHour); // at once
  EXPECT_EQ(Config().Read("CONFIG", "FLOWUNIT", 0).toInt(), 1);
  EXPECT_EQ(Config().Read("CONFIG", "ESA", 0).toInt(), 150);
  EXPECT_FALSE(Config().ValueExists("VARM_DATA", "QV"));
  EXPECT_FALSE(Config().ValueExists("KYL_DATA", "FSKYDD"));
  EXPECT_EQ(Config().Read("LCC_DATA", "DRIFT", "").toString(), "V");
  EXPECT_EQ(Config().Read("ENERGI_DATA", "DTYP", "").toString(), "H");
  TDefaultValues again;
  EXPECT_DOUBLE_EQ(again.LVData["TGU"].AsFloat(), 19);
  EXPECT_DOUBLE_EQ(again.LccData["RK"].AsFloat(), 6.5);
  EXPECT_TRUE(again.LccVariableFlow());
  EXPECT_EQ(again.LccTguf(), 22);
  EXPECT_TRUE(again.EnergyWholeDay());
  EXPECT_DOUBLE_EQ(again.EnergyData["MTEMP"].AsFloat(), 5.5);
  EXPECT_EQ(again.Eea, 140);
  EXPECT_EQ(again.FlowUnit, fuPerHour);
  // A cleared default goes: a new heater then starts with its column's typed zero.
  again.LVData["TGU"].Clear();
  again.SetLccChoices(false, "x"); // not a number: 20
  again.SetEnergyChoice(false);
  again.Save();
  EXPECT_FALSE(Config().ValueExists("VARM_DATA", "TGU"));
  EXPECT_EQ(Config().Read("LCC_DATA", "TGUF", 0).toInt(), 20);
  EXPECT_EQ(Config().Read("LCC_DATA", "DRIFT", "").toString(), "K");
  EXPECT_EQ(Config().Read("ENERGI_DATA", "DTYP", "").toString(), "D");
  TAggregateEditor editor(Projects::NewAggregate("H1"), 2, "defaults", "H1");
  const int heater = editor.Aggregate().HeaterType() == 2 ? 3 : 2;
  editor.ChangeHeater(heater);
  const TAggregatePart *part = editor.Aggregate().FindPart(ptHeater);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->TechData(), nullptr);
  EXPECT_FALSE((*part->TechData())["TGU"].IsEmpty());
  EXPECT_DOUBLE_EQ((*part->TechData())["TGU"].AsFloat(), 0);
}

TEST_F(DefaultValues, FeaturesOffNeitherReadNorWritten) {
  Config().Write("LCC_DATA", "RK", 9);
  Config().Write("ENERGI_DATA", "DTID", 4000);
  Features(false, false);
  TDefaultValues d;
  EXPECT_EQ(d.LccData.Count(), 0);
  d.SetLccChoices(true, "22"); // nothing to set
  d.Save();
  EXPECT_EQ(Config().Read("LCC_DATA", "RK", 0).toInt(), 9);
  EXPECT_FALSE(Config().ValueExists("LCC_DATA", "DRIFT"));
  EXPECT_FALSE(Config().ValueExists("LCC_DATA", "TGUF"));
  EXPECT_EQ(Config().Read("ENERGI_DATA", "DTID", 0).toInt(), 4000);
  EXPECT_FALSE(Config().ValueExists("ENERGI_DATA", "DTYP"));
}

TEST_F(DefaultValues, AProjectThatCannotBeWrittenStoresNothing) {
  TDefaultValues d;
  d.LVData["TGU"].SetAsFloat(17);
  d.Esa = 300;
  d.FlowUnit = fuPerHour;
  const QString file = dmData().ProjConnection().FileName();
  ASSERT_TRUE(QFile::rename(file, file + ".moved"));
  EXPECT_THROW(d.Save(), EError);
  ASSERT_TRUE(QFile::rename(file + ".moved", file));
  EXPECT_FALSE(dmData().ProjConnection().InTransaction());
  EXPECT_FALSE(Config().ValueExists("VARM_DATA", "TGU"));
  EXPECT_FALSE(Config().ValueExists("CONFIG", "ESA"));
  EXPECT_EQ(Config().FlowUnit(), fuPerSecond);
}

// The size list follows a change of the flow unit: ranges in the new unit, the marks kept.
TEST_F(DefaultValues, SizesFollowTheFlowUnit) {
  TAggregateEditor editor(Projects::NewAggregate("S1"), 2, "defaults", "S1");
  editor.SetFlow(AsIn, 0.5, "Q");
  editor.SetFlow(AsOut, 0.45, "Q");
  const std::vector<TSizeData> before = editor.Sizes().Items();
  ASSERT_GE(editor.Sizes().SelectedIndex(), 0);
  Config().SetFlowUnit(fuPerHour);
  editor.ReloadSizes();
  const std::vector<TSizeData> &after = editor.Sizes().Items();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Mark, before[i].Mark) << i;
    EXPECT_NEAR(after[i].QMax, before[i].QMax * 3600, 20) << i; // shown in whole m³/h
  }
  EXPECT_EQ(editor.Sizes().Items()[size_t(editor.Sizes().SelectedIndex())].Name, editor.Aggregate().Size());
}

} // namespace
