// solvo-cli's price list, cost calculation, energy and LCC end to end. The import writes into
// the system database beside the program, so these tests run a copy of the program folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "clirun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

QString Fixture(const QString &name) { return QStringLiteral(SOLVO_TEST_DATA_DIR) + "/prices/" + name; }

class PriceCli : public ::testing::Test {
protected:
  QTemporaryDir Home, Program;
  QString Cli;

  void SetUp() override {
    // The executable and its Data folder copied; the read-only folders linked.
    Cli = CopyProgramFolder(Program.path());
    ASSERT_FALSE(Cli.isEmpty());
  }

  TResult Run(const QStringList &args) { return RunCli(Cli, Home.path(), QStringList{"--lang", "sv"} + args, true); }

  void WriteConfig(const QString &text) {
    QDir().mkpath(Home.path() + "/config/Solvo");
    QFile f(Home.path() + "/config/Solvo/Solvo Designer.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
};

} // namespace

TEST_F(PriceCli, FeatureSwitchesComeFromTheSettingsOrOneRun) {
  const TResult off = Run({"prices", "import", Fixture("libreoffice-prices.xlsx")});
  EXPECT_EQ(off.Code, 1);
  EXPECT_TRUE(off.Err.contains("Prisfunktionerna är avstängda")) << off.Err.toStdString();
  EXPECT_EQ(Run({"--features", "energy,bogus", "prices", "valid"}).Code, 2);
  WriteConfig("[CONFIG]\nPriceMode=1\n");
  const TResult on = Run({"prices", "import", Fixture("libreoffice-prices.xlsx")});
  EXPECT_EQ(on.Code, 0) << on.Err.toStdString();
  WriteConfig("[CONFIG]\nPriceMode=0\n");
  EXPECT_EQ(Run({"prices", "import", Fixture("libreoffice-prices.xlsx")}).Code, 1);
  EXPECT_EQ(Run({"--features", "price", "prices", "import", Fixture("libreoffice-prices.xlsx")}).Code, 0);
}

TEST_F(PriceCli, ImportLookupValidAndClear) {
  const TResult import = Run({"--features", "price", "prices", "import", Fixture("libreoffice-prices.xlsx")});
  ASSERT_EQ(import.Code, 0) << import.Err.toStdString();
  EXPECT_EQ(import.Out, "10 prisposter har uppdaterats.\n1 kunde inte uppdateras.\n"); // the empty row is skipped
  EXPECT_TRUE(import.Err.contains("Kan inte uppdatera prispost med kod OKÄND-KOD [koden finns inte?]"));
  EXPECT_EQ(Run({"prices", "lookup", "QVA-550"}).Out, "QVA-550\tQVA 550 grundpaket\t140000\n");
  EXPECT_EQ(Run({"prices", "lookup", "QVA-SP-550-3"}).Out, "QVA-SP-550-3\tSpjäll klass 3\t?\n");
  const TResult unknown = Run({"prices", "lookup", "NOPE'--"});
  EXPECT_EQ(unknown.Code, 1);
  EXPECT_TRUE(unknown.Err.contains("Koden NOPE'-- finns inte i prislistan."));
  const TResult valid = Run({"prices", "valid"});
  EXPECT_EQ(valid.Code, 0);
  EXPECT_EQ(valid.Out, "Prislistan gäller till och med 2099-12-31.\n");

  // A damaged file changes nothing.
  const QString empty = Home.path() + "/tom prislista.xlsx";
  QFile(empty).open(QIODevice::WriteOnly);
  const TResult damaged = Run({"--features", "price", "prices", "import", empty});
  EXPECT_EQ(damaged.Code, 1);
  EXPECT_TRUE(damaged.Err.contains("tom prislista.xlsx") && damaged.Err.contains("filen är tom"))
      << damaged.Err.toStdString();
  EXPECT_EQ(Run({"prices", "lookup", "QVA-550"}).Out, "QVA-550\tQVA 550 grundpaket\t140000\n");

  const TResult unconfirmed = Run({"prices", "clear"});
  EXPECT_EQ(unconfirmed.Code, 1);
  EXPECT_TRUE(unconfirmed.Err.contains("Alla priser kommer att tas bort ur prislistan."));
  EXPECT_EQ(Run({"prices", "lookup", "QVA-550"}).Out, "QVA-550\tQVA 550 grundpaket\t140000\n");
  const TResult cleared = Run({"prices", "clear", "--yes"});
  EXPECT_EQ(cleared.Code, 0);
  EXPECT_EQ(cleared.Out, "Prislistan har tömts.\n");
  EXPECT_EQ(Run({"prices", "lookup", "QVA-550"}).Out, "QVA-550\tQVA 550 grundpaket\t?\n");
  EXPECT_EQ(Run({"prices", "clear", "--yes"}).Out, "Prislistan är redan tom.\n");
}

// A unit of size 550 with free rows, priced from the LibreOffice list (the general accessories
// have no frame to be chosen in; the dampers' price is a text cell and the list has no room
// sensor, so they are left out here).
TEST_F(PriceCli, CostCalculationEnergyAndLccOfACalculatedUnit) {
  const QString p = "Kalkyl";
  ASSERT_EQ(Run({"project", "new", p}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", p, "LB 01"}).Code, 0);
  const TResult set =
      Run({"agg", "set", p, "LB 01", "flow_sa=0.5", "flow_ea=0.5", "heater=3", "vvx=1", "acc.50=0", "acc.41=0",
           "acc.42=0", "acc.43=0", "acc.44=0", "free.1=Montage;1;12000", "free.2=Endast namn;0;0", "free.3=   ;0;0",
           "free.4=Pris utan antal;0;500", "discount=10", "shipping=500"});
  ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
  const TResult calc = Run({"agg", "calc", p, "LB 01"});
  ASSERT_EQ(calc.Code, 0) << calc.Err.toStdString();
  ASSERT_EQ(Run({"--features", "price", "prices", "import", Fixture("libreoffice-prices.xlsx")}).Code, 0);

  const TResult spec = Run({"--features", "price", "agg", "matspec", p, "LB 01", "--prices", "--json"});
  ASSERT_EQ(spec.Code, 0) << spec.Err.toStdString();
  const json j = json::parse(spec.Out.toStdString());
  // Checked by hand against the list: base package 140 000, supply filter F7 1 500, wheel
  // R1 1 234.6 → 1 235, electric heater 9 600.5 → 9 600 (halves to even), extract filter M5
  // 1 200 (the wheel is listed again in the extract air but priced once), free row "Montage"
  // 12 000; the free row with a price and no count adds nothing.
  // Sum 165 535; less 10 %: 148 981.5; shipping 500: 149 481.5.
  EXPECT_DOUBLE_EQ(j["totals"]["sum"].get<double>(), 165535);
  EXPECT_DOUBLE_EQ(j["totals"]["shipping"].get<double>(), 500);
  EXPECT_DOUBLE_EQ(j["totals"]["total"].get<double>(), 149481.5);
  EXPECT_TRUE(j["totals"]["complete"].get<bool>()) << spec.Out.toStdString();
  int headings = 0, priced = 0;
  bool freeRowWithoutCount = false, nameOnly = false;
  for (const json &row : j["rows"]) {
    const std::string text = row["Benamning"].is_null() ? "" : row["Benamning"].get<std::string>();
    if (row["CtrlStr"] == "B") ++headings;
    if (!row["Pris"].is_null()) ++priced;
    if (text == "Pris utan antal")
      freeRowWithoutCount = row["Apris"] == "500" && row["Pris"].is_null() && row["Antal"].is_null();
    if (text == "Endast namn") nameOnly = row["Apris"].is_null() && row["Antal"].is_null();
    EXPECT_NE(text, "   ");
  }
  EXPECT_TRUE(freeRowWithoutCount);
  EXPECT_TRUE(nameOnly);
  EXPECT_EQ(priced, 6);
  EXPECT_GE(headings, 6); // unit, components, supply, extract, control, other equipment, free rows
  // Without prices nothing is priced or flagged, and the price switch is not needed.
  const TResult plain = Run({"agg", "matspec", p, "LB 01", "--json"});
  ASSERT_EQ(plain.Code, 0);
  for (const json &row : json::parse(plain.Out.toStdString())["rows"]) {
    EXPECT_TRUE(row["Apris"].is_null());
    EXPECT_TRUE(row["Prodkod"].is_null() || row["Prodkod"].get<std::string>().find('[') == std::string::npos);
  }
  EXPECT_EQ(Run({"agg", "matspec", p, "LB 01", "--prices"}).Code, 1);

  // Energy with the panel's starting values (day operation, 3 200 h, 6.4 °C).
  EXPECT_EQ(Run({"agg", "energy", p, "LB 01"}).Code, 1);
  const TResult energy =
      Run({"--features", "energy", "agg", "energy", p, "LB 01", "--json", "--chart", Home.path() + "/EnergyChart.svg"});
  ASSERT_EQ(energy.Code, 0) << energy.Err.toStdString();
  const json e = json::parse(energy.Out.toStdString());
  EXPECT_EQ(e["DTYP"], "D");
  EXPECT_NEAR(e["EBEHO"].get<double>(),
              e["EFLAKT"].get<double>() + e["EATERV"].get<double>() + e["ETILLS"].get<double>(), 1e-6);
  EXPECT_GT(e["EATERV"].get<double>(), 0.6 * e["EBEHO"].get<double>()); // a rotary wheel returns most of it
#ifdef SOLVO_WITH_CHARTS // a build without the widget libraries writes no charts
  const QString energyChart = QString::fromStdString(e["chart"].get<std::string>());
  EXPECT_TRUE(energyChart.endsWith("/EnergyChart.svg"));
  QProcess rsvg;
  rsvg.start("rsvg-convert", {"-o", Home.path() + "/energy.png", energyChart});
  ASSERT_TRUE(rsvg.waitForFinished(30000));
  EXPECT_EQ(rsvg.exitCode(), 0);
  EXPECT_NEAR(QImage(Home.path() + "/energy.png").width(), 800, 1);
#endif

  // LCC: the list filled from the aggregate, a tender price and a supply temperature.
  const TResult lccSet = Run({"agg", "set", p, "LB 01", "lcc.SA=250000", "lcc.TGUT=16", "lcc.TM=7"});
  ASSERT_EQ(lccSet.Code, 0) << lccSet.Err.toStdString();
  EXPECT_EQ(Run({"agg", "set", p, "LB 01", "lcc.R_P0EE=3"}).Code, 1); // results are not inputs
  const TResult lcc =
      Run({"--features", "lcc", "agg", "lcc", p, "LB 01", "--json", "--chart", Home.path() + "/LccChart.svg"});
  ASSERT_EQ(lcc.Code, 0) << lcc.Err.toStdString();
  const json l = json::parse(lcc.Out.toStdString());
  EXPECT_EQ(l["inputs"]["VVX_TYP"], "R");
  EXPECT_DOUBLE_EQ(l["inputs"]["T_Q"].get<double>(), 0.5);
  // The new LCC list prices electricity as the energy list does: 0.55 × PVF(20, 5).
  EXPECT_DOUBLE_EQ(l["results"]["R_P0EE"].get<double>(), 6.8542);
  EXPECT_GT(l["results"]["T_LCC"].get<double>(), 0);
  EXPECT_GT(l["results"]["F_LCC"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(l["results"]["TOT_LCC"].get<double>(), l["results"]["T_LCC"].get<double>() +
                                                              l["results"]["F_LCC"].get<double>() +
                                                              l["results"]["VVX_LCC"].get<double>());
  EXPECT_DOUBLE_EQ(l["results"]["SV"].get<double>(), 250000 + l["results"]["TOT_LCC"].get<double>());
#ifdef SOLVO_WITH_CHARTS
  EXPECT_EQ(QString::fromStdString(l["chart"].get<std::string>()), Home.path() + "/LccChart.svg");
  EXPECT_TRUE(QFile::exists(Home.path() + "/LccChart.svg"));
#endif
}

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Every report of a calculated unit with prices, LCC and energy switched on, in all three
// formats: the cost totals, the evaluation results and their charts reach the documents.
TEST_F(PriceCli, AllReportsOfAPricedUnit) {
  const QString p = "Offert";
  ASSERT_EQ(Run({"project", "new", p}).Code, 0);
  ASSERT_EQ(Run({"agg", "new", p, "LB 01"}).Code, 0);
  const TResult set =
      Run({"agg", "set", p, "LB 01", "flow_sa=0.5", "flow_ea=0.5", "heater=3", "vvx=1", "acc.50=0", "acc.41=0",
           "acc.42=0", "acc.43=0", "acc.44=0", "free.1=Montage;1;12000", "discount=10", "shipping=500"});
  ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
  ASSERT_EQ(Run({"agg", "calc", p, "LB 01"}).Code, 0);
  ASSERT_EQ(Run({"--features", "price", "prices", "import", Fixture("libreoffice-prices.xlsx")}).Code, 0);

  const QStringList run = {"--features", "price,lcc,energy", "agg", "report", p, "LB 01", "--reports", "all"};
  for (const char *format : {"pdf", "rtf", "txt"}) {
    const QString out = Home.filePath(QString("all.") + format);
    const TResult r = Run(run + QStringList{"--format", format, "--out", out});
    ASSERT_EQ(r.Code, 0) << format << ": " << r.Err.toStdString();
    EXPECT_GT(QFileInfo(out).size(), 1000) << format;
  }
  QProcess tool;
  tool.start("pdftotext", {"-layout", Home.filePath("all.pdf"), "-"});
  ASSERT_TRUE(tool.waitForFinished(60000));
  const QString text = QString::fromUtf8(tool.readAllStandardOutput());
  for (const char *expected :
       {"Materialspecifikation", "Luftbehandlingsaggregat", "Kalkyl", "Summa brutto", "Summa totalt",
        "Livscykelkostnad (LCC) enligt ENEU2000", "Redovisning av värderingssumma", "FÖRUTSÄTTNINGAR",
        "ENERGIÅTERVINNING", "Tillsatsvärme", "Montage"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
  EXPECT_FALSE(text.contains("ej komplett")); // every row of this unit has a price
  // Sum 165 535 less 10 % plus shipping 500 (see the cost calculation above), whole kronor.
  QString digits = text;
  digits.remove(QRegularExpression("[\\s\\x{a0}\\x{202f}]"));
  EXPECT_TRUE(digits.contains("165535")) << text.toStdString();
  EXPECT_TRUE(digits.contains("149482") || digits.contains("149481")) << text.toStdString();
  // The charts are drawn as vectors: the one raster image is the 3D picture on the unit's
  // summary, the page after the cover and the contents.
  tool.start("pdfimages", {"-list", Home.filePath("all.pdf")});
  ASSERT_TRUE(tool.waitForFinished(60000));
  const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString(); // the two header lines and the picture
  EXPECT_EQ(lines[2].split(' ', Qt::SkipEmptyParts).value(0), "3") << lines[2].toStdString();
  QFile txt(Home.filePath("all.txt"));
  ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(txt.readAll()).contains("Summa totalt"));
}
