// Fans, specific fan power, sound and Ecodesign on real units with the real fan libraries.
#include "testenv.h"
#include "calc/calc.h"
#include "calc/calcresults.h"
#include "calc/ecodesign.h"
#include "calc/fanlibraries.h"
#include "calc/sound.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "sys/formats.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Counts the fan choices and answers with a fixed row (or the pre-selected one).
class TRecordingFeedback : public IFeedback {
public:
  // Minus two lies outside the valid row numbers and is distinct from -1, which a test uses to
  // choose no fan at all.
  int Answer = -2; // -2: the pre-selected row
  int Asked = 0;
  std::vector<bool> Streams;
  // Records the stream and copies the offered rows before answering. LastRows is replaced on each
  // call, so after a run that asks twice it holds only the later list, while Streams keeps one
  // entry per question, true for supply and false for extract.
  int ChooseFan(bool supply, const std::vector<TFanChoiceRow> &rows, int preselected, const TFanChoiceRow *) override {
    ++Asked;
    Streams.push_back(supply);
    LastRows = rows;
    return Answer == -2 ? preselected : Answer;
  }
  std::vector<TFanChoiceRow> LastRows;
};

// Owns the editor, and A() hands out a reference through it, so references taken from the
// aggregate must not outlive the TUnit.
struct TUnit {
  std::unique_ptr<TAggregateEditor> Editor;
  TAggregate &A() { return Editor->Aggregate(); }
};

// Builds an LB unit with the same flow and the same external pressure on both streams. The flows
// are entered before the size is clicked, and with an empty size the click is skipped, leaving the
// size to the editor. Nothing is calculated here: a test may still change parts or data before it
// runs TCalc.
TUnit Unit(const QString &project, double flow, int pressure, const QString &size = QString(), int vvx = 1) {
  TestEnv::NewProject(project);
  TUnit u{std::make_unique<TAggregateEditor>(Projects::NewAggregate("LB"), 2, project, "LB")};
  u.Editor->LeaveFlowField(AsIn, flow);
  u.Editor->LeaveFlowField(AsOut, flow);
  if (!size.isEmpty()) u.Editor->ClickSize(size);
  u.Editor->ChangeVVX(vvx);
  u.A().SetExPressSa(pressure);
  u.A().SetExPressEa(pressure);
  // These fixed values give the tests a common starting point, so results differ only through
  // flow, pressure, size and wheel. A test that needs another value overwrites it after Unit
  // returns.
  u.A().TechData()["VTGDIM"].SetAsFloat(-20);
  u.A().TechData()["VTGF"].SetAsFloat(21);
  (*u.A().FindPart(ptHeater)->TechData())["TGU"].SetAsFloat(18);
  return u;
}

// Reads the unit-wide results, which are filled once TCalc has run.
double Agg(TUnit &u, const char *name) { return u.A().CalcData()[name].AsFloat(); }
// Reads the results of one stream's own fan part. The part is dereferenced directly, so the stream
// must still have its fan when this is called.
double Fan(TUnit &u, TAirStream s, const char *name) { return (*u.A().FindPart(ptFan, s)->CalcData())[name].AsFloat(); }

} // namespace

TEST(Fans, EverySizeFindsFansAndBehavesLikeARealUnit) {
  struct Case {
    const char *size;
    double flow;
    int pressure;
    int vvx;
    bool complies;
    int filters = 0; // FKLASS id of both filters; 0 keeps the defaults
  };
  // The rows for 1400 at 2.30 show what tips the verdict: at 400 Pa, changing only the filters
  // from the defaults to class 4 turns true into false, while the last row has default filters and
  // a lower pressure but fails through wheel 5.
  const Case cases[] = {
      {"110", 0.10, 200, 1, true},
      {"200", 0.18, 200, 1, true},
      {"350", 0.30, 200, 1, true},
      {"550", 0.50, 200, 1, true},
      {"700", 0.70, 200, 1, true},
      {"1000", 1.00, 200, 1, true},
      {"1400", 1.60, 200, 1, true},
      {"1400", 2.30, 400, 1, true},     // top of the range, F7/M5 filters: just inside
                                        // the limit
      {"1400", 2.30, 400, 1, false, 4}, // F9 filters: the internal fan power is above the limit
      {"1400", 2.30, 200, 5, false},    // the low-pressure-drop wheel falls below 73 % here
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.size) + " at " + std::to_string(c.flow));
    TUnit u = Unit(QString("f_%1_%2_%3").arg(c.size).arg(int(c.flow * 100)).arg(c.filters), c.flow, c.pressure, c.size,
                   c.vvx);
    // Confirms that the unit really has the clicked size before anything is calculated. A mismatch
    // ends the whole test, not just this row, because the later figures would belong to another
    // size.
    ASSERT_EQ(u.A().Size(), c.size);
    if (c.filters != 0) {
      // Has to come before the calculation, since the filter drops enter the fan's design
      // pressure.
      TestEnv::HoldFilterClasses(u.A(), c.filters, c.filters);
    }
    TSilentFeedback quiet;
    TCalc(u.A(), quiet).CalculateSupplyAndExtractAir();
    // One band covers the whole table, from 0.10 to 2.30 m³/s, so it catches a wrong unit or a
    // missing fan rather than a small drift.
    const double sfpv = Agg(u, "SFPV");
    EXPECT_GT(sfpv, 1.2);
    EXPECT_LT(sfpv, 2.5);
    for (TAirStream s : {AsIn, AsOut}) {
      EXPECT_FALSE((*u.A().FindPart(ptFan, s)->CalcData())["FAN_NAME"].AsString().isEmpty());
      EXPECT_GT(Fan(u, s, "FVARV"), 0);
      EXPECT_LE(Fan(u, s, "FVARV"), Fan(u, s, "MMXVARV"));
      // The clean-filter point needs less pressure and power than the design point.
      EXPECT_LT(Fan(u, s, "PTOTV"), Fan(u, s, "PTOT"));
      // Equality is allowed here, unlike for the pressure above, so two powers that come out the
      // same still pass.
      EXPECT_LE(Fan(u, s, "ELEFFV"), Fan(u, s, "ELEFF"));
    }
    // Works from the results that the calculation left in the aggregate, so it has to follow
    // TCalc. CalcEcodesign must run before Complies is asked.
    TEcodesignUtils eco(u.A());
    eco.CalcEcodesign();
    EXPECT_EQ(eco.Complies(), c.complies);
  }
}

TEST(Fans, SpecificFanPowerFromTheCleanFilterPoints) {
  TUnit u = Unit("f_sfp", 0.5, 200);
  TSilentFeedback quiet;
  TCalc calc(u.A(), quiet);
  calc.CalculateSupplyAndExtractAir();
  // Both streams carry 0.5 m³/s, so the two clean-filter powers are added and divided by that one
  // flow. For example, 0.45 and 0.40 kW would give 0.85 / 0.5 = 1.7 kW/(m³/s).
  const double expectedSfpv = (Fan(u, AsIn, "ELEFFV") + Fan(u, AsOut, "ELEFFV")) / 0.5;
  EXPECT_NEAR(Agg(u, "SFPV"), expectedSfpv, 1e-9);
  // SFPint at the regulation's reference configuration: the reference internal drop over
  // the fan's efficiency at the reference duty (not the design duty's TOTN).
  const double etaIn = calc.ReferenceEfficiency(AsIn), etaOut = calc.ReferenceEfficiency(AsOut);
  // The efficiency is a fraction and not a percentage. The division below relies on that: 200 Pa
  // at 0.5 gives 400 W/(m³/s), whereas 50 would give 4.
  EXPECT_GT(etaIn, 0.2);
  EXPECT_LT(etaIn, 1);
  EXPECT_GT(etaOut, 0.2);
  const double expectedSfpint = Fan(u, AsIn, "PTOTINT") / etaIn + Fan(u, AsOut, "PTOTINT") / etaOut;
  EXPECT_NEAR(Agg(u, "SFPINT"), expectedSfpint, 1e-6);
  // The internal pressure counted: clean filter + wheel with standard air + casing.
  TRotorExchangerResult standard;
  // Runs the wheel calculation again with the input of the finished run, to get the standard-air
  // drops independently of the sums stored on the fans.
  CalculateRotorExchanger(calc.GetRotorExchangerInput(), standard);
  // Each stream pairs its own wheel drop with its own casing drop. The wheel drop is rounded to
  // whole pascals before it is added, so 61.4 counts as 61; rounding only the total could differ
  // by one. The default rounding mode sends halves to the even number, so 62.5 becomes 62.
  for (const auto &[stream, drop, system] :
       {std::tuple{AsIn, standard.DPTStandard, "SYS_DPT"}, {AsOut, standard.DPFStandard, "SYS_DPF"}})
    EXPECT_EQ(int(Fan(u, stream, "PTOTINT")),
              (*u.A().FindPart(ptFilter, stream)->CalcData())["START_PRESSURE"].AsInteger() +
                  int(std::nearbyint(drop)) + int(Agg(u, system)));
  // Design pressure = external + internal; the clean-filter point takes off the dirt allowance.
  EXPECT_EQ(int(Fan(u, AsIn, "PTOT")), 200 + int(Agg(u, "TOT_DPT")));
  // The two internal pressures may differ only by the filter's share. A filter with 150 Pa at its
  // design point and 80 Pa when clean must leave exactly 70 Pa between them.
  EXPECT_EQ(int(Fan(u, AsIn, "DPINT")) - int(Fan(u, AsIn, "DPRENFI")),
            (*u.A().FindPart(ptFilter, AsIn)->CalcData())["DIM_PRESSURE"].AsInteger() -
                (*u.A().FindPart(ptFilter, AsIn)->CalcData())["START_PRESSURE"].AsInteger());
  // The extract fan moves the wheel's leakage as well.
  EXPECT_NEAR(Fan(u, AsOut, "Q"), 0.5 * 1.05, 1e-9);
}

TEST(Fans, ChoiceIsAskedAndThePreviousChoicePreselected) {
  TUnit u = Unit("f_choice", 0.5, 200);
  TRecordingFeedback ask;
  // Row numbers start at 0, so 2 picks the last of the three rows expected below.
  ask.Answer = 2;
  TCalc(u.A(), ask).CalculateSupplyAndExtractAir();
  EXPECT_EQ(ask.Asked, 2); // several candidates: both streams ask
  ASSERT_EQ(ask.LastRows.size(), 3u);
  // The chosen name is stored with the fan part, not in TCalc, which is how a second TCalc on the
  // same unit can find it again.
  const QString chosen = (*u.A().FindPart(ptFan, AsIn)->CalcData())["FAN_NAME"].AsString();
  TRecordingFeedback again; // the pre-selected row is the previous choice
  TCalc(u.A(), again).CalculateSupplyAndExtractAir();
  EXPECT_EQ((*u.A().FindPart(ptFan, AsIn)->CalcData())["FAN_NAME"].AsString(), chosen);
  TRecordingFeedback none;
  // Minus one stands for a dialog closed without a choice, and the run must then stop with an
  // error instead of falling back on a fan.
  none.Answer = -1;
  try {
    TCalc(u.A(), none).CalculateSupplyAndExtractAir();
    // Reached only if the calculation returns normally, so a missing exception fails the test.
    FAIL();
  } catch (const ECalcError &e) {
    EXPECT_EQ(e.Message(), "Fan not selected.");
  }
}

TEST(Fans, OneSurvivorIsTakenForSupplyButStillOfferedForExtract) {
  // 1.45 m³/s at 1400 Pa outside on size 1000 leaves only the largest fan.
  TUnit u = Unit("f_one", 1.45, 1400, "1000");
  TRecordingFeedback ask;
  TCalc(u.A(), ask).CalculateSupplyAndExtractAir();
  ASSERT_EQ(ask.LastRows.size(), 1u);
  // A single question shows that the supply fan was taken without asking. The entry false in
  // Streams then identifies the question as the extract one.
  EXPECT_EQ(ask.Asked, 1);
  EXPECT_EQ(ask.Streams, std::vector<bool>{false});
}

TEST(Fans, NoFanCanDeliver) {
  // The first test finds a fan for the same flow and size at 400 Pa, so here it is the 1500 Pa
  // that rules them all out.
  TUnit u = Unit("f_none", 2.3, 1500, "1400");
  TSilentFeedback quiet;
  try {
    TCalc(u.A(), quiet).CalculateSupplyAndExtractAir();
    FAIL();
  } catch (const ECalcError &e) {
    // Only the beginning is compared, because the message may go on with further text after this
    // sentence.
    EXPECT_TRUE(e.Message().startsWith(Tr("Ingen fläkt räcker till."))) << e.Message().toStdString();
  }
  TUnit small = Unit("f_none_small", 0.16, 1500, "110");
  try {
    TCalc(small.A(), quiet).CalculateSupplyAndExtractAir();
    FAIL();
  } catch (const ECalcError &e) {
    // Stricter than the check above: the sentence must be followed by a line break.
    EXPECT_TRUE(e.Message().startsWith(Tr("Ingen fläkt räcker till.") + "\r\n"));
  }
}

TEST(Fans, RequestsAndRepliesOfTheFanLibraries) {
  TZAInput one;
  one.AirFlow = 1800;
  one.StaticPressure = 450;
  one.ArticleNo = "150355";
  // The ordered JSON type keeps the keys as they were written. The plain type would sort them by
  // name, and the comparison of the key order below would lose its meaning.
  const nlohmann::ordered_json r1 = nlohmann::ordered_json::parse(ZiehlSelectRequest(one).toStdString());
  std::vector<std::string> names;
  for (auto it = r1.begin(); it != r1.end(); ++it) names.push_back(it.key());
  // The exact list also proves that a request without a fan number carries no zawall keys.
  EXPECT_EQ(names, (std::vector<std::string>{"cmd", "language", "qv", "psf", "article_no", "mains_operation",
                                             "air_density", "spec_products"}));
  // Numbers travel as JSON strings, so the flow 1800 must arrive as "1800".
  EXPECT_EQ(r1["qv"], "1800");
  // Setting a fan number turns the same input into a request for several fans, which adds the two
  // keys checked below.
  one.FanNo = 3;
  const nlohmann::ordered_json r3 = nlohmann::ordered_json::parse(ZiehlSelectRequest(one).toStdString());
  EXPECT_EQ(r3["zawall_mode"], "ZAWALL");
  EXPECT_EQ(r3["zawall_size"], "3");

  TEBMPapstOutput out;
  QString thirty;
  // Field n holds the value n, so each expected number below is also the field's position in the
  // reply: band index 7 reading 26 means that it comes from field 26.
  for (int i = 1; i <= 30; ++i) thirty += QString::number(i) + ";";
  TEBMPapst::ParseReply(thirty, out);
  EXPECT_EQ(out.FanSpeed, 1);
  EXPECT_EQ(out.SoundPowerOutBands[7], 26);
  // The assignment inside the call clears the values of the long reply first and then passes the
  // same object on. Without it, a band left over from the first reply would hide whether a short
  // reply leaves the missing fields at zero.
  TEBMPapst::ParseReply("1;2;3;4;5;6;7;8;9;10;", out = TEBMPapstOutput());
  EXPECT_EQ(out.SoundPowerOut, 10);
  EXPECT_EQ(out.SoundPowerInBands[0], 0);
  // A field that is not a number must raise an error and not be read as zero.
  EXPECT_THROW(TEBMPapst::ParseReply("1;x;", out), std::exception);
}

TEST(Fans, MissingZiehlLibraryEndsTheRun) {
  TUnit u = Unit("f_nolib", 0.5, 200);
  // A temporary program folder gets only the two files the wheel calculation needs, so the run
  // gets past the exchanger and stops at the fan library.
  QTemporaryDir program;
  for (const char *file : {"Calc/Hoval/libCASER.so", "Calc/Hoval/rhe_wheels.json"}) {
    // QFile::copy does not create folders, so the target's folder has to exist first.
    QDir().mkpath(QFileInfo(program.path() + "/" + file).absolutePath());
    QFile::copy(TestEnv::ProgramFolder() + "/" + file, program.path() + "/" + file);
  }
  // The program folder is a global setting. It is switched only after the unit has been built with
  // the real one.
  Paths::SetProgramFolder(program.path());
  TSilentFeedback quiet;
  EXPECT_THROW(TCalc(u.A(), quiet).CalculateSupplyAndExtractAir(), EDelayedError);
  // Put back for the tests that follow. EXPECT_THROW does not leave the function when it fails, so
  // this line runs in that case too.
  Paths::SetProgramFolder(TestEnv::ProgramFolder());
}

TEST(Sound, AWeightedSumAndDuctReductions) {
  // Eight equal bands add 10·log10(8) = 9.03 dB to one band, so 60 gives 69.03. The sum therefore
  // applies no weights itself; with A-weights on these levels the result would be about 67.
  EXPECT_NEAR(SumDBA({60, 60, 60, 60, 60, 60, 60, 60}), 69.03, 0.005);
  TUnit u = Unit("s1", 0.5, 200);
  TSilentFeedback quiet;
  TCalc(u.A(), quiet).CalculateSupplyAndExtractAir();
  TDataList &calc = u.A().CalcData();
  const TDataList &fan = *u.A().FindPart(ptFan, AsIn)->CalcData();
  // The electric heater leaves the supply outlet unreduced; the inlet gets rows 4 and 9.
  const TBands supplyRed = GetSoundRed(u.A(), aseSupply, AsIn);
  EXPECT_EQ(supplyRed, TBands{});
  // With no reduction the outlet level must equal the fan's own level.
  EXPECT_DOUBLE_EQ(calc["TULW1"].AsFloat(), fan["ULW1"].AsFloat());
  const TBands inletRed = GetSoundRed(u.A(), aseOutdoor, AsIn);
  // Field names count bands from 1 and the array from 0, so ILW4 goes with index 3. The reduction
  // is added with its sign, not subtracted.
  EXPECT_DOUBLE_EQ(calc["TILW4"].AsFloat(), fan["ILW4"].AsFloat() + inletRed[3]);
  EXPECT_LT(calc["TDBATOTO"].AsInteger(), calc["TDBATOTI"].AsInteger()); // the casing takes off more
  // The reductions are worked out from the unit's current parts, so changing the heater shows at
  // once without a new calculation.
  u.Editor->ChangeHeater(2);
  EXPECT_NE(GetSoundRed(u.A(), aseSupply, AsIn), TBands{}); // a water coil damps the outlet
  EXPECT_EQ(GetSoundRed(u.A(), aseExhaust, AsOut), TBands{});
}

TEST(Ecodesign, LimitsOfTheRegulation) {
  EXPECT_NEAR(TEcodesignUtils::FanEfficiencyMinimum(5), 51.98, 0.005);
  EXPECT_NEAR(TEcodesignUtils::FanEfficiencyMinimum(30), 63.09, 0.005);
  EXPECT_DOUBLE_EQ(TEcodesignUtils::FanEfficiencyMinimum(30.1), 63.1);
  // With the same bonus of 150, a flow of 1 m³/s is allowed 1100 and 2.5 m³/s only 950: the limit
  // falls as the unit grows.
  EXPECT_DOUBLE_EQ(TEcodesignUtils::SfpIntLimit(1, 150, 0), 1100);
  EXPECT_DOUBLE_EQ(TEcodesignUtils::SfpIntLimit(2.5, 150, 0), 950);

  TUnit u = Unit("e1", 1.0, 200, "1000");
  TSilentFeedback quiet;
  TCalc(u.A(), quiet).CalculateSupplyAndExtractAir();
  TDataList &wheel = *u.A().FindPart(ptExchanger)->CalcData();
  TEcodesignUtils eco(u.A());
  struct Case {
    double eta;
    double sfpint;
    double bonus;
    bool ok;
  };
  // At 1 m³/s the limit without a bonus is 950. An efficiency of 78 lies 5 points above the
  // minimum of 73 and earns 150, so the limit becomes 1100: 1100 passes and 1100.5 does not. At
  // 72.9 the low SFP of 500 cannot help, because the efficiency requirement fails on its own.
  const Case cases[] = {{73, 950, 0, true}, // at the minimum, and exactly at the SFP limit
                        {78, 1100, 150, true},
                        {78, 1100.5, 150, false},
                        {72.9, 500, 0, false}};
  for (const Case &c : cases) {
    // Overwrites the calculated results in place, so the check judges chosen values. The same eco
    // object can be reused because CalcEcodesign reads them again on each call.
    wheel["NTEN308"].SetAsFloat(c.eta);
    u.A().CalcData()["SFPINT"].SetAsFloat(c.sfpint);
    eco.CalcEcodesign();
    EXPECT_NEAR(u.A().EcodesignData()["E_BON_2018"].AsFloat(), c.bonus, 1e-9) << c.eta;
    EXPECT_EQ(eco.Complies(), c.ok) << c.eta << " " << c.sfpint;
  }
  // Writes the report rows to a table, based on the last case above, and the query below reads
  // them back.
  eco.PrepareEcodesignReport();
  IDBQuery temp = dmData().GetTempQuery();
  // Only a reference into temp, which must therefore stay alive until the rows have been read.
  QSqlQuery &q = temp->Query();
  Exec(q, "select DataText, RowStyle from ecodesign_rep_data");
  QStringList rows;
  while (q.next()) rows << q.value(1).toString() + "|" + q.value(0).toString();
  ASSERT_EQ(rows.size(), 10); // with the filter correction's row
  EXPECT_EQ(rows[1], "D|" + Tr("Typ: Dubbelriktad"));
  EXPECT_TRUE(rows[4].startsWith("BD|"));
  // The text before the bar is the row style, so a leading bar means a row without one.
  EXPECT_EQ(rows[8], "|" + Tr("Filterkorrektion (F) 2018 = ") + "0");
}

TEST(Fans, AnExtractStreamWithoutFanChoosesOnlyTheSupplyFan) {
  TUnit u = Unit("f_nofan", 0.5, 200);
  // Removed before the calculation, so the run itself has to cope with a stream that has no fan.
  u.A().RemovePart(u.A().FindPart(ptFan, AsOut));
  TRecordingFeedback ask;
  TCalc(u.A(), ask).CalculateSupplyAndExtractAir();
  EXPECT_EQ(ask.Streams, std::vector<bool>{true});
  // Only the supply fan's power is left in the sum, still divided by the full 0.5 m³/s.
  EXPECT_NEAR(Agg(u, "SFPV"), Fan(u, AsIn, "ELEFFV") / 0.5, 1e-9);
  EXPECT_TRUE(u.A().CalcData()["FLWTOT"].IsEmpty()); // no extract sound either
}

// The supply-only branch: the internal fan power against 230 W/(m³/s) and the fan's total
// efficiency against 6.2 ln P + 42 up to 30 kW, 63.1 % above; each limit met exactly passes.
TEST(Ecodesign, UnidirectionalUnit) {
  TUnit u = Unit("e_uni", 0.5, 200);
  TSilentFeedback quiet;
  TCalc(u.A(), quiet).CalculateSupplyAndExtractAir();
  // Changed after the calculation, so the fans are already chosen and only the Ecodesign check
  // sees a supply-only unit.
  u.A().SetAggType(1);
  TDataList &fan = *u.A().FindPart(ptFan, AsIn)->CalcData();
  TEcodesignUtils eco(u.A());
  struct Case {
    double power, efficiency, sfpint;
    double minimum;
    bool fanOk, sfpOk;
  };
  // The minimum at 5 kW is 51.978 %, at 30 kW 63.087 %: efficiencies as the report shows them.
  const Case cases[] = {{5, 51.98, 200, 51.98, true, true},      {5, 51.97, 200, 51.98, false, true},
                        {30, 63.09, 230, 63.09, true, true},     {30, 63.08, 230, 63.09, false, true},
                        {30.1, 63.1, 230.01, 63.1, true, false}, {30.1, 63.09, 100, 63.1, false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.power) + " kW " + std::to_string(c.efficiency) + " %");
    fan["ELEFF"].SetAsFloat(c.power);
    fan["TOTN"].SetAsFloat(c.efficiency);
    u.A().CalcData()["SFPINT"].SetAsFloat(c.sfpint);
    eco.CalcEcodesign();
    const TDataList &e = u.A().EcodesignData();
    EXPECT_EQ(e["VENHET"].AsString(), "E");
    // The tolerance accepts the minimum both as calculated, 51.978, and as shown with two
    // decimals, 51.98.
    EXPECT_NEAR(e["F_EFF_MIN_2018"].AsFloat(), c.minimum, 0.005);
    EXPECT_EQ(e["F_EFF_OK_2018"].AsInteger(), c.fanOk ? 1 : 0);
    EXPECT_EQ(e["SFP_OK_2018"].AsInteger(), c.sfpOk ? 1 : 0);
    EXPECT_DOUBLE_EQ(e["SFP_INT_MAX_2018"].AsFloat(), 230);
    // A supply-only unit has no heat recovery requirement, so the minimum is zero.
    EXPECT_EQ(e["NT_MIN_2018"].AsInteger(), 0);
    EXPECT_EQ(eco.Complies(), c.fanOk && c.sfpOk);
  }
  eco.PrepareEcodesignReport();
  IDBQuery temp = dmData().GetTempQuery();
  QSqlQuery &q = temp->Query();
  Exec(q, "select DataText, RowStyle from ecodesign_rep_data");
  QStringList rows;
  while (q.next()) rows << q.value(1).toString() + "|" + q.value(0).toString();
  // Two rows fewer than the ten of the two-way unit above.
  ASSERT_EQ(rows.size(), 8);
  EXPECT_EQ(rows[1], "D|" + Tr("Typ: Enkelriktad"));
  EXPECT_TRUE(rows[4].startsWith("BD|"));
  EXPECT_TRUE(rows[7].startsWith("BD|"));
  // Without a fan section the fan requirement cannot be met.
  u.A().RemovePart(u.A().FindPart(ptFan, AsIn));
  // Both fans go, so that no fan is left for the check to judge by; the values forced into the
  // supply fan above go with it.
  u.A().RemovePart(u.A().FindPart(ptFan, AsOut));
  eco.CalcEcodesign();
  EXPECT_EQ(u.A().EcodesignData()["F_EFF_OK_2018"].AsInteger(), 0);
  EXPECT_FALSE(eco.Complies());
}

// Both chart requests end to end: the library draws the fan's curve with the duty point,
// and the chart file arrives under the name the report asks for.
TEST(Fans, ChartsOfBothLibrariesShowTheDutyPoint) {
  QTemporaryDir dir;
  QSqlQuery q(dmData().SysConnection().Database());
  // Takes a real article number from the fan table, the one with the lowest fan_var for the size,
  // so the test does not depend on a fixed number. Without a match it returns an empty string.
  auto article = [&](const char *size) {
    Exec(q, "select fan_nr from fan_data where agg_serie = 2 and agg_size = ? order by fan_var limit 1",
         {QString(size)});
    return q.next() ? q.value(0).toString() : QString();
  };
  // Reads through to the end of the XML, because an error near the end shows only then. A missing
  // or malformed file gives an empty string, so the contains checks that follow fail.
  auto readSvg = [](const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QString text = QString::fromUtf8(f.readAll());
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) xml.readNext();
    return xml.hasError() ? QString() : text; // a well-formed picture or nothing
  };
  const QString ebmFile = dir.filePath("VdFanCurveSA.svg");
  ASSERT_TRUE(TEBMPapst::GetFanCurve(article("110"), ebmFile, 250, 0.1));
  const QString ebm = readSvg(ebmFile);
  EXPECT_TRUE(ebm.contains("<circle")) << "the duty point is drawn";
  EXPECT_TRUE(ebm.contains(", psf 250 Pa")) << ebm.left(300).toStdString();

  TZAInput in;
  in.AirFlow = 1800;
  in.StaticPressure = 450;
  in.ArticleNo = article("550");
  in.ChartFileName = dir.filePath("VdFanCurveEA.svg");
  in.ChartWidth = 800;
  in.ChartHeight = 480;
  ASSERT_TRUE(ZiehlGetFanChart(in));
  const QString ziehl = readSvg(in.ChartFileName);
  EXPECT_TRUE(ziehl.contains("<circle"));
  EXPECT_TRUE(ziehl.contains(", psf 450 Pa")) << ziehl.left(300).toStdString();
  EXPECT_TRUE(ziehl.contains("Statiskt tryck psf [Pa]")) << "in the document's language";
  // An article the library does not know: no chart, and the library's reason in the error.
  in.ArticleNo = "no-such-fan";
  // The two libraries report an unknown article differently: this call throws, while GetFanCurve
  // returns false. Callers have to handle both.
  EXPECT_THROW(ZiehlGetFanChart(in), EError);
  EXPECT_FALSE(TEBMPapst::GetFanCurve("no-such-fan", dir.filePath("x.svg"), 250, 0.1));
}

// The results as shown: sections in air-flow order, values with the definitions' decimals,
// the heater that is not needed saying so, the Ecodesign rows of the unit's own kind.
TEST(Results, RowsReadLikeTheProgram) {
  TUnit u = Unit("r1", 0.5, 200);
  (*u.A().FindPart(ptHeater)->TechData())["TGU"].SetAsFloat(0); // no outlet temperature wanted
  TSilentFeedback quiet;
  TCalc(u.A(), quiet).CalculateSupplyAndExtractAir();
  // The verdict text is handed to CalculationResults, so the Ecodesign check must be complete
  // before the results are put together.
  TEcodesignUtils eco(u.A());
  eco.CalcEcodesign();
  const TCalculationResults r = CalculationResults(u.A(), eco.VerdictText());
  ASSERT_GE(r.Sections.size(), 4u);
  QStringList titles;
  for (const TResultSection &s : r.Sections) titles << s.Title;
  const QString supply = AirStreamName(AsIn) + ": ", extract = AirStreamName(AsOut) + ": ";
  EXPECT_TRUE(titles.first().startsWith(supply));
  // Stays at -1 if no extract section exists. The check below requires more than 0, which rejects
  // that case as well as an extract section in first place.
  qsizetype firstExtract = -1;
  for (qsizetype i = 0; i < titles.size() && firstExtract < 0; ++i)
    if (titles[i].startsWith(extract)) firstExtract = i;
  ASSERT_GT(firstExtract, 0);
  for (qsizetype i = 0; i < firstExtract; ++i) EXPECT_TRUE(titles[i].startsWith(supply)) << titles[i].toStdString();
  // The wheel serves both streams but may be listed only once, under either of them.
  EXPECT_EQ(titles.count(supply + Tr("Roterande värmeväxlare")) + titles.count(extract + Tr("Roterande värmeväxlare")),
            1);
  EXPECT_EQ(titles.last(), Tr("Ekodesign 2018"));
  EXPECT_EQ(r.Verdict, eco.VerdictText());
  // Returns a copy of the first matching row, or an empty row if there is none. An empty label
  // therefore means that the row is absent, which the last checks use.
  auto row = [&](const QString &title, const QString &label) {
    for (const TResultSection &s : r.Sections)
      if (s.Title == title)
        for (const TResultRow &x : s.Rows)
          if (x.Label == label) return x;
    return TResultRow{};
  };
  const TResultRow sfpv = row(Tr("Aggregat"), Tr("SFPv"));
  EXPECT_EQ(sfpv.Value, FormatFixed(Agg(u, "SFPV"), 2));
  EXPECT_EQ(sfpv.Unit, "kW/(m³/s)");
  const QString heater = supply + Tr(u.A().FindPart(ptHeater)->Agg_Part_Name);
  // The message is itself the row's label, so finding it under that label proves that the row is
  // there.
  EXPECT_EQ(row(heater, Tr("Luftvärmaren behövs inte: luften är redan varm nog.")).Label,
            Tr("Luftvärmaren behövs inte: luften är redan varm nog."));
  EXPECT_EQ(row(Tr("Ekodesign 2018"), Tr("Typ av ventilationsenhet")).Value, Tr("Dubbelriktad"));
  EXPECT_TRUE(row(Tr("Ekodesign 2018"), Tr("Fläkteffektivitet")).Label.isEmpty()); // not of this kind
}
