// The design session that both front ends hold for a unit: results that know what they were
// calculated from (across processes, through the file), saving only what changed, a unit
// changed elsewhere, and series this program cannot design.
#include "testenv.h"
#include "model/calcstamp.h"
#include "project/projects.h"
#include "report/reportprep.h"
#include "session/designsession.h"
#include "sys/errors.h"
#include "sys/translate.h"
#include "sys/language.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Remembers what the core told the person.
class TNotes : public IFeedback {
public:
  void Information(const QString &text) override { Texts << text; }
  QStringList Texts;
};


double TotalPressure(TDesignSession &s) {
  return s.Aggregate().FindPart(ptFan, AsIn)->CalcData()->AsFloatDef("PTOT", 0);
}

} // namespace

TEST(DesignSession, ResultsKnowWhatTheyWereCalculatedFrom) {
  auto s = TestEnv::NewCalculableUnit("session1");
  TSilentFeedback quiet;
  EXPECT_FALSE(s->ResultsCurrent()) << "never calculated";
  EXPECT_FALSE(s->ResultsCalculated().isValid());
  EXPECT_FALSE(s->StaleResultsReason().isEmpty());
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
  s->Calculate(quiet);
  EXPECT_TRUE(s->ResultsCurrent());
  EXPECT_EQ(s->StaleResultsReason(), QString());
  const double calculated = TotalPressure(*s);
  s->Save();
  const auto next = TDesignSession::Open("session1", "LB 01");
  EXPECT_TRUE(next->ResultsCurrent()) << "current in the next process too";
  // With the time they were calculated, for the documents that name it.
  EXPECT_GE(next->ResultsCalculated(), before);
  EXPECT_LE(next->ResultsCalculated(), QDateTime::currentDateTimeUtc());

  // A change saved without a calculation leaves stale results in the file, and says so.
  s->Editor().SetExternalPressure(AsIn, 450, "press_sa");
  EXPECT_FALSE(s->ResultsCurrent());
  s->Save();
  auto reopened = TDesignSession::Open("session1", "LB 01");
  EXPECT_FALSE(reopened->ResultsCurrent());
  EXPECT_EQ(StoredCalcDigest(reopened->Aggregate().UsrAggId()), QString());
  EXPECT_FALSE(StoredCalcDate(reopened->Aggregate().UsrAggId()).isValid());
  EXPECT_EQ(reopened->StaleResultsReason(),
            "Resultaten för aggregatet LB 01 är inte aktuella. Beräkna aggregatet före exporten.");

  // The documents never take the old figures: they are calculated again first, saying so.
  TNotes notes;
  EXPECT_TRUE(reopened->MakeResultsCurrent(notes));
  ASSERT_EQ(notes.Texts.size(), 1);
  EXPECT_TRUE(notes.Texts.first().contains("LB 01"));
  EXPECT_GT(TotalPressure(*reopened), calculated + 200);
  EXPECT_FALSE(reopened->MakeResultsCurrent(notes)) << "nothing more to do";
}

TEST(DesignSession, EvaluationInputsAndTermsLeaveTheResultsCurrent) {
  auto s = TestEnv::NewCalculableUnit("session2");
  TSilentFeedback quiet;
  s->Calculate(quiet);
  s->Save();
  EXPECT_FALSE(s->Modified());
  s->Aggregate().EnergyData()["EPRIS"].SetAsFloat(0.9);
  s->Aggregate().SetPriceDiscountPercent(10);
  s->Aggregate().FreeRows().front() = {"Montage", 1, 1500};
  EXPECT_TRUE(s->Modified());
  EXPECT_TRUE(s->ResultsCurrent());
  s->Save();
  EXPECT_FALSE(s->Modified());
  EXPECT_TRUE(TDesignSession::Open("session2", "LB 01")->ResultsCurrent());
}

TEST(DesignSession, OpeningAndClosingChangesNothing) {
  auto s = TestEnv::NewCalculableUnit("session3");
  EXPECT_FALSE(s->Modified()) << "an unchanged unit asks for no save";
  TSilentFeedback quiet;
  s->Calculate(quiet);
  EXPECT_FALSE(s->Modified()) << "results are no change of the person's";
}

TEST(DesignSession, LccValuesDerivedFromTheUnitFollowItsResults) {
  auto s = TestEnv::NewCalculableUnit("session4");
  // An LCC input set before the unit was calculated (solvo-cli's lcc.TGUT=16).
  FillUneditedEvaluationInputs(s->Aggregate(), {rtLcc});
  s->Aggregate().LccData()["TGUT"].SetAsFloat(16);
  TSilentFeedback quiet;
  s->Calculate(quiet);
  FillUneditedEvaluationInputs(s->Aggregate(), {rtLcc});
  const double wheel = s->Aggregate().FindPart(ptExchanger)->CalcData()->AsFloatDef("NT", 0);
  EXPECT_GT(wheel, 50);
  EXPECT_DOUBLE_EQ(s->Aggregate().LccData()["VVX_NT"].AsFloat(), wheel);
  EXPECT_GT(s->Aggregate().LccData()["T_DPINT"].AsFloat(), 0) << "internal pressure drop from the calculation";
  EXPECT_GT(s->Aggregate().LccData()["T_TOTN"].AsFloat(), 0) << "total fan efficiency from the calculation";
  EXPECT_DOUBLE_EQ(s->Aggregate().LccData()["TGUT"].AsFloat(), 16) << "the person's input stays";
}

TEST(DesignSession, AUnitSavedElsewhereIsNotOverwritten) {
  auto mine = TestEnv::NewCalculableUnit("session5");
  auto theirs = TDesignSession::Open("session5", "LB 01");
  theirs->Editor().SetExternalPressure(AsIn, 300, "press_sa");
  theirs->Save();
  EXPECT_TRUE(mine->ChangedElsewhere());
  mine->Editor().SetExternalPressure(AsIn, 250, "press_sa");
  EXPECT_THROW(mine->Save(), EError);
  EXPECT_EQ(TDesignSession::Open("session5", "LB 01")->Aggregate().ExPressSa(), 300);
  EXPECT_FALSE(theirs->ChangedElsewhere());
}

TEST(DesignSession, ASeriesWithoutGeneratedSectionsCannotBeDesigned) {
  TestEnv::NewProject("session6");
  try {
    TDesignSession::Create("session6", "M1", ModularSeries);
    FAIL() << "created";
  } catch (const EError &e) {
    EXPECT_TRUE(e.Message().contains("QVM")) << e.Message().toStdString();
  }
  EXPECT_TRUE(Projects::ListAggregates().empty()) << "nothing half-made is left";

}

namespace {

// Every result of the unit, one "list.field=value" per line.
QString AllResults(TAggregate &a) {
  QStringList lines;
  const auto add = [&lines](const QString &name, const TDataList *list) {
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) lines << name + "." + list->Items(i).Name() + "=" + list->Items(i).AsString();
  };
  add("calc", &a.CalcData());
  add("ecodesign", &a.EcodesignData());
  add("tech", &a.TechData());
  for (const auto &p : a.Parts()) {
    add(QString("part%1.calc").arg(p->Internal_Id), p->CalcData());
    add(QString("part%1.tech").arg(p->Internal_Id), p->TechData());
  }
  return lines.join('\n');
}

bool WaitForLiveRun(TDesignSession &s) {
  QElapsedTimer t;
  t.start();
  while (s.LiveCalculationRunning() && t.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  return !s.LiveCalculationRunning();
}

} // namespace

// The live run calculates a copy of the unit on a thread of its own: the copy is the unit, its
// results are those a calculation of the unit itself gives, a newer start overtakes an older
// one, and a unit changed while its copy was being calculated does not take the copy's figures.
TEST(DesignSession, LiveRunsOnACopyGiveTheFiguresOfTheUnitItself) {
  auto live = TestEnv::NewCalculableUnit("session7");
  const auto copy = live->Aggregate().Copy();
  EXPECT_EQ(CalcInputDigest(*copy), CalcInputDigest(live->Aggregate()));
  EXPECT_EQ(AllResults(*copy), AllResults(live->Aggregate()));

  int done = 0;
  live->Editor().SetFlow(AsIn, 0.45, "flow_sa");
  live->StartLiveCalculation([&done] { ++done; });
  live->Editor().SetFlow(AsIn, 0.6, "flow_sa");
  live->StartLiveCalculation([&done] { ++done; });
  EXPECT_TRUE(live->LiveCalculationRunning());
  EXPECT_FALSE(live->ResultsCurrent()) << "nothing is current before the run reports";
  ASSERT_TRUE(WaitForLiveRun(*live));
  EXPECT_EQ(done, 1) << "the first run was overtaken";
  EXPECT_TRUE(live->ResultsCurrent());

  auto direct = TDesignSession::Open("session7", "LB 01");
  direct->Editor().SetFlow(AsIn, 0.6, "flow_sa");
  ASSERT_TRUE(direct->CalculateLive());
  EXPECT_EQ(AllResults(live->Aggregate()).toStdString(), AllResults(direct->Aggregate()).toStdString());
  const TResultsSummary a = live->Summary(), b = direct->Summary();
  ASSERT_EQ(a.Figures.size(), b.Figures.size());
  for (size_t i = 0; i < a.Figures.size(); ++i) EXPECT_EQ(a.Figures[i].Value, b.Figures[i].Value) << a.Figures[i].Key.toStdString();

  // A language change while copies are calculated waits for the run in hand: the texts and
  // number formats never change under it.
  for (int i = 0; i < 40; ++i) {
    live->StartLiveCalculation([] {});
    const QString language = i % 2 ? "en" : "sv";
    Translation::SetLanguage(language);
    ApplyLanguageFormats(language);
  }
  ASSERT_TRUE(WaitForLiveRun(*live));
  Translation::SetLanguage("sv");
  ApplyLanguageFormats("sv");
  EXPECT_TRUE(live->ResultsCurrent());

  // Changed while the copy was calculated: the figures stay not current.
  live->StartLiveCalculation([&done] { ++done; });
  live->Editor().SetExternalPressure(AsIn, 300, "press_sa");
  ASSERT_TRUE(WaitForLiveRun(*live));
  EXPECT_FALSE(live->ResultsCurrent());
  EXPECT_EQ(live->Summary().State, TResultsSummary::NotCalculated);
}
