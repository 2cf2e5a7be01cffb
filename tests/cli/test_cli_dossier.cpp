// The whole dossier of four different units read back as a customer reads it: every report
// with prices, LCC and energy switched on, as PDF (pdftotext), RTF (LibreOffice makes a PDF
// of it, so that its page fields count too) and text. The figures are the calculation's, no
// label stands twice with different values, totals add up, codes and the casing text are
// there, an expired price list is marked and the pages run 1..N. The text of one dossier is
// kept in tests/cli/golden/ so that a change shows in review (SOLVO_UPDATE_GOLDEN=1 rewrites it).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "clirun.h"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

struct TUnit {
  const char *Name;
  QStringList Set;
  bool Water;
};

// Small electric, mid water unbalanced, large top-connected; the fourth printed after the
// price list has run out.
const TUnit Units[] = {
    {"small-el", {"flow_sa=0.1", "flow_ea=0.1"}, false},
    {"mid-water", {"flow_sa=0.5", "flow_ea=0.45", "heater=2", "press_sa=300"}, true},
    {"large-top", {"flow_sa=1.6", "flow_ea=1.6", "heater=2"}, true},
    {"expired", {"flow_sa=0.3", "flow_ea=0.3"}, false},
};

QString Tool(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(180000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Swedish numbers as printed: decimal comma, a (no-break) blank between thousands.
double Number(QString text) {
  text.remove(QChar(0x00A0)).remove(' ').replace(',', '.').replace(QChar(0x2212), '-');
  return text.toDouble();
}

QString Swedish(double value, int decimals) {
  QString s = QString::number(value, 'f', decimals).replace('.', ',');
  const qsizetype comma = s.indexOf(',');
  for (qsizetype i = (comma < 0 ? s.size() : comma) - 3; i > (s.startsWith('-') ? 1 : 0); i -= 3) s.insert(i, ' ');
  return s;
}

// The page numbers "Sida k av N" in order: every report's run is 1..N without a gap.
void ExpectPagesRun(const QString &text, const std::string &what) {
  static const QRegularExpression page("Sida (\\d+) av (\\d+)");
  int expected = 1, of = 0, pages = 0;
  auto it = page.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    const int k = m.captured(1).toInt(), n = m.captured(2).toInt();
    if (k == 1) {
      EXPECT_EQ(expected, of + 1) << what << ": a report ended at page " << expected - 1 << " of " << of;
      expected = 1;
      of = n;
    }
    EXPECT_EQ(k, expected) << what;
    EXPECT_EQ(n, of) << what;
    EXPECT_LE(k, n) << what;
    expected = k + 1;
    ++pages;
  }
  EXPECT_GT(pages, 0) << what;
  EXPECT_EQ(expected, of + 1) << what << ": the last report ended early";
}

// In the text format every block under a heading (its underline) or a rule holds each label
// once: the same label with two different values is what a customer questions.
void ExpectLabelsOnce(const QString &text, const std::string &what) {
  static const QRegularExpression valueRow("^(\\S.*?\\S)\\s{2,}(-?[0-9][0-9\\x{00A0},]*)\\s*(\\S*)$");
  std::map<QString, QString> block;
  for (QString line : text.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.count('-') == line.size() || line.count('=') == line.size() || line.startsWith('\f')) {
      if (!line.isEmpty()) block.clear();
      continue;
    }
    const auto m = valueRow.match(line);
    if (!m.hasMatch()) continue;
    const QString label = m.captured(1), value = m.captured(2) + " " + m.captured(3);
    const auto [at, added] = block.emplace(label, value);
    EXPECT_TRUE(added || at->second == value)
        << what << ": \"" << label.toStdString() << "\" is " << at->second.toStdString() << " and "
        << value.toStdString();
  }
}

class Dossier : public ::testing::Test {
protected:
  QTemporaryDir Home, Program;
  QString Cli;

  void SetUp() override {
    // The price list's date is changed in the program's own database: a copy of the program.
    Cli = CopyProgramFolder(Program.path());
    ASSERT_FALSE(Cli.isEmpty());
  }

  TResult Run(const QStringList &args, const QString &language = "sv") {
    return RunCli(Cli, Home.path(), QStringList{"--lang", language, "--features", "price,lcc,energy"} + args, true);
  }

  void SetPriceListLastDay(const QString &day) {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dossier-prices");
      db.setDatabaseName(Program.path() + "/Data/SysData.fdb");
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.prepare("update price_list set prod_text = ? where prod_kod = 'GILTIG-TOM'"));
      q.addBindValue(day);
      ASSERT_TRUE(q.exec());
      db.close();
    }
    QSqlDatabase::removeDatabase("dossier-prices");
  }

  static QString ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

TEST_F(Dossier, FourUnitsReadBackInEveryFormat) {
  SetPriceListLastDay("2099-12-31"); // valid whenever the test runs
  ASSERT_EQ(Run({"project", "new", "Dossier"}).Code, 0);
  std::map<QString, json> calc;
  std::map<QString, QString> stderrOf;
  QStringList rtfFiles;
  for (const TUnit &u : Units) {
    SCOPED_TRACE(u.Name);
    if (QString(u.Name) == "expired") SetPriceListLastDay("2001-01-31");
    ASSERT_EQ(Run({"agg", "new", "Dossier", u.Name}).Code, 0);
    const TResult set = Run(QStringList{"agg", "set", "Dossier", u.Name} + u.Set);
    ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
    const TResult c = Run({"agg", "calc", "Dossier", u.Name, "--json"});
    ASSERT_EQ(c.Code, 0) << c.Err.toStdString();
    calc[u.Name] = json::parse(c.Out.toStdString());
    for (const char *format : {"pdf", "rtf", "txt"}) {
      const QString out = Home.filePath(QString(u.Name) + "." + format);
      const TResult r = Run({"agg", "report", "Dossier", u.Name, "--reports", "all", "--format", format, "--out", out});
      ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
      stderrOf[u.Name] = r.Err;
      if (QString(format) == "rtf") rtfFiles << out;
    }
  }
  // One LibreOffice run for all RTF files, with a profile of its own.
  const QString lo = Home.filePath("lo");
  Tool("soffice", QStringList{"-env:UserInstallation=file://" + lo + "/profile", "--headless", "--convert-to", "pdf",
                              "--outdir", lo} +
                      rtfFiles);

  for (const TUnit &u : Units) {
    const QString name = u.Name;
    const json &j = calc[name];
    std::map<std::string, json> fan[2], heater;
    for (const json &s : j["sections"]) {
      const int id = s["id"].get<int>();
      if (id == 1) fan[s["airstream"] == "T" ? 0 : 1] = s["results"].get<std::map<std::string, json>>();
      if (id == 2) heater = s["results"].get<std::map<std::string, json>>();
    }
    const bool expired = name == "expired";
    EXPECT_EQ(stderrOf[name].contains("Prislistan gällde t.o.m. 2001-01-31"), expired) << stderrOf[name].toStdString();

    const std::map<std::string, QString> texts = {
        {"pdf", Tool("pdftotext", {"-layout", Home.filePath(name + ".pdf"), "-"})},
        {"rtf", Tool("pdftotext", {"-layout", lo + "/" + name + ".pdf", "-"})},
        {"txt", ReadFile(Home.filePath(name + ".txt"))}};
    for (const auto &[format, raw] : texts) {
      const std::string what = name.toStdString() + "." + format;
      SCOPED_TRACE(what);
      ASSERT_FALSE(raw.isEmpty());
      QString text = raw;
      text.replace(QChar(0x00A0), ' ');
      // Every report is there, and its pages run 1..N (the RTF counts through the document).
      for (const char *title : {"Materialspecifikation", "Tekniska Data", "Fläktkurvor", "Måttskiss", "Kalkyl",
                                "Underlag för LCC", "Energiberäkning", "Ekodesign"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
      ExpectPagesRun(text, what);
      // Product codes and the casing description in the material list and the quote.
      EXPECT_GE(text.count(QRegularExpression("QVA-F-\\d+-F7")), 2) << "filter code in both lists";
      EXPECT_GE(text.count("mineralull"), 2) << "casing text in both lists";
      // The fan's duty point as calculated, on its chart's title and in the data sheet.
      for (const auto &f : fan) {
        ASSERT_FALSE(f.empty());
        const QString ptot = QString::number(f.at("PTOT").get<int>());
        EXPECT_TRUE(text.contains("psf " + ptot + " Pa")) << ptot.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression("Totaltryck\\s+" + ptot + "\\s+Pa"))) << ptot.toStdString();
      }
      // Heater rows say which value was asked for and which was calculated.
      EXPECT_FALSE(text.contains(QRegularExpression("Lufttemperatur ut\\s+-?\\d")));
      EXPECT_FALSE(text.contains(QRegularExpression("Vätsketemperatur ut\\s+-?\\d")));
      if (u.Water) {
        ASSERT_FALSE(heater.empty());
        // A coil that does more than asked even at its lowest water flow says so in place of
        // a return temperature nobody asked for.
        EXPECT_TRUE(text.contains(QRegularExpression("Vätsketemperatur ut, beräknad\\s+" +
                                                     Swedish(heater.at("TVUE").get<double>(), 1) + "\\s+°C")) ||
                    text.contains(QRegularExpression("Överdimensionerat, över det önskade\\s+\\d")));
      }
      // Ecodesign: the calculated SFPint in one unit, each verdict naming its requirement.
      EXPECT_TRUE(text.contains("SFPint = " + Swedish(j["ecodesign"]["SFP_INT"].get<double>(), 0) + " W/(m³/s)"));
      EXPECT_FALSE(text.contains("W/m3/s"));
      EXPECT_FALSE(text.contains(QRegularExpression("uppfyller (INTE )?krav 2018\\s*$", QRegularExpression::MultilineOption)));
      // Energy: the fan efficiency filled or a dash, the operation in words, totals that add up.
      EXPECT_FALSE(text.contains(QRegularExpression("Fläktverkningsgrad\\s+0\\s+0\\s")));
      EXPECT_FALSE(text.contains("Dagtid/Heldygn"));
      EXPECT_TRUE(text.contains(QRegularExpression("Drifttyp\\s+(Dagdrift|Heldygn)")));
      const QString num = "(-?\\d{1,3}(?: \\d{3})*)";
      const auto fans = QRegularExpression("El till fläktar\\s+" + num + "\\s+kr/år").match(text);
      const auto extra = QRegularExpression("Tillsatsvärme\\s+" + num + "\\s+kr/år").match(text);
      const auto total = QRegularExpression("Totalt\\s+" + num + "\\s+kr/år").match(text);
      ASSERT_TRUE(fans.hasMatch() && extra.hasMatch() && total.hasMatch());
      EXPECT_EQ(Number(fans.captured(1)) + Number(extra.captured(1)), Number(total.captured(1)));
      const auto etf = QRegularExpression("Tilluftsfläkt\\s+" + num + "\\s+kWh/år").match(text);
      const auto eff = QRegularExpression("Frånluftsfläkt\\s+" + num + "\\s+kWh/år").match(text);
      const auto etot = QRegularExpression("Totalt\\s+" + num + "\\s+kWh/år").match(text);
      ASSERT_TRUE(etf.hasMatch() && eff.hasMatch() && etot.hasMatch());
      EXPECT_EQ(Number(etf.captured(1)) + Number(eff.captured(1)), Number(etot.captured(1)));
      // The LCC's quote is the cost calculation's total, and says so.
      EXPECT_TRUE(text.contains("Anbudspriset är kalkylens summa totalt"));
      const auto quote = QRegularExpression("Summa totalt\\s+" + num + "\\s").match(text);
      const auto lccQuote = QRegularExpression("Anbudspris\\s+" + num + "\\s+kr").match(text);
      ASSERT_TRUE(quote.hasMatch() && lccQuote.hasMatch());
      EXPECT_EQ(Number(quote.captured(1)), Number(lccQuote.captured(1)));
      // Every quote says how long its price list holds; an expired one is marked.
      EXPECT_EQ(text.contains("Prislistan gällde t.o.m. 2001-01-31"), expired);
      EXPECT_EQ(text.contains("Prislistan gäller t.o.m."), !expired);
      // Spelling.
      for (const char *wrong : {"erfordeligt", "inspektionsutymme", "Min.1200mm", "Driftid"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(wrong))) << wrong;
      // A project without a user: the footer's date stands alone, no slash after it.
      EXPECT_FALSE(text.contains(QRegularExpression("\\d\\d:\\d\\d /")));
      // An oversized coil: the sheet says the supply is held at its set point and what the
      // coil would reach, as the air states page does.
      if (text.contains(QString::fromUtf8("Överdimensionerat"))) {
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8("Lufttemperatur ut vid lägsta vätskeflöde\\s+") +
                                                     Swedish(heater.at("TGUE").get<double>(), 1))));
        EXPECT_TRUE(text.contains("Tilluften regleras till begärd temperatur."));
        EXPECT_FALSE(text.contains(QString::fromUtf8("Lufttemperatur ut, beräknad")));
      }
      if (format != "txt") {
        // The pictures' labels are text in the PDF: the fan charts in Swedish words and
        // numbers, the drawing's codes and scale.
        if (format == "pdf") {
          EXPECT_EQ(text.count(QString::fromUtf8("Statiskt tryck psf [Pa]")), 2);
          EXPECT_EQ(text.count(QString::fromUtf8("Luftflöde qV")), 2);
          EXPECT_FALSE(text.contains("Static pressure") || text.contains("Air flow") || text.contains("rpm"));
          EXPECT_TRUE(text.contains(QRegularExpression("\\d,\\d+ m³/s, psf \\d+ Pa, n = [\\d ]+ r/min")));
          EXPECT_TRUE(text.contains(QRegularExpression("Skala 1:(20|25|30|40|50|75|100)\\b")));
          for (const char *code : {"TL", "FL", "AL", "UL"}) EXPECT_TRUE(text.contains(QRegularExpression(QString("\\b") + code + "\\b"))) << code;
        }
        continue;
      }
      // The text format prints the drawing's connections in figures: four seen from above,
      // two on the end view.
      const bool above = text.contains(QString::fromUtf8("Anslutningar, vy ovanifrån"));
      EXPECT_TRUE(above || text.contains("Anslutningar, gavelvy"));
      static const QRegularExpression connection(
          QString::fromUtf8("^(TL|FL|AL|UL) \\S+\\s+(Ø\\d+|\\d[\\d ]* × \\d[\\d ]*)\\s+\\d[\\d ]*\\s+\\d[\\d ]*$"),
          QRegularExpression::MultilineOption);
      int connections = 0;
      for (auto it = connection.globalMatch(text); it.hasNext(); it.next()) ++connections;
      EXPECT_EQ(connections, above ? 4 : 2);
      // Every figure of four digits or more with a unit after it has its thousands blank.
      static const QRegularExpression plain(" \\d{4,} +(kr|kWh|tim|°Ch|Pa|r/min|kg|mm|W)\\b");
      EXPECT_FALSE(text.contains(plain)) << plain.match(text).captured().toStdString();
      // The LCC form's line numbers run (01), (02), ... through the sheet.
      int line = 0;
      static const QRegularExpression numbered("^\\s*\\((\\d\\d)\\)\\s", QRegularExpression::MultilineOption);
      for (auto it = numbered.globalMatch(text); it.hasNext();) EXPECT_EQ(it.next().captured(1).toInt(), ++line);
      EXPECT_GT(line, 10);
      // The text format: the quote's rows add up to its gross sum, and one label one value.
      ExpectLabelsOnce(raw, what);
      double rows = 0;
      bool inQuote = false;
      for (const QString &line : raw.split('\n')) {
        if (line.startsWith("KALKYL")) inQuote = true;
        if (!inQuote) continue;
        if (line.startsWith("Summa brutto")) {
          EXPECT_EQ(rows, Number(line.mid(line.lastIndexOf(' '))));
          break;
        }
        // Code, count, unit price and price in columns parted by blanks; numbers keep their
        // thousands blank (no-break) inside.
        const QStringList cells = line.split(' ', Qt::SkipEmptyParts);
        if (cells.size() >= 3 && cells.last().contains(QRegularExpression("^[0-9\\x{00A0}]+$")) &&
            cells[cells.size() - 2].contains(QRegularExpression("^[0-9\\x{00A0}]+$")))
          rows += Number(cells.last());
      }
      EXPECT_GT(rows, 0);
    }
  }

  // In English and Danish the price list's texts come from the catalogue, and the fan charts
  // speak the document's language (their labels are text in the PDF).
  struct TLanguage {
    const char *Code, *Product, *Chart, *Foreign;
  };
  for (const TLanguage &l : {TLanguage{"en", "Rotary wheel, standard, QVA 550", "Static pressure psf [Pa]", "Statiskt"},
                             TLanguage{"da", "Rotor, standard, QVA 550", "Statisk tryk psf [Pa]", "Static pressure"}}) {
    SCOPED_TRACE(l.Code);
    const QString txt = Home.filePath(QString("mid-water-") + l.Code + ".txt");
    const QString pdf = Home.filePath(QString("mid-water-") + l.Code + ".pdf");
    ASSERT_EQ(Run({"agg", "report", "Dossier", "mid-water", "--reports", "material,kalkyl", "--format", "txt", "--out", txt},
                  l.Code)
                  .Code,
              0);
    ASSERT_EQ(Run({"agg", "report", "Dossier", "mid-water", "--reports", "fancurves", "--format", "pdf", "--out", pdf},
                  l.Code)
                  .Code,
              0);
    const QString list = ReadFile(txt);
    EXPECT_EQ(list.count(QString::fromUtf8(l.Product)), 4) << list.toStdString(); // supply and extract, both lists
    EXPECT_FALSE(list.contains("Rotor standard, QVA"));
    const QString chart = Tool("pdftotext", {pdf, "-"});
    EXPECT_EQ(chart.count(QString::fromUtf8(l.Chart)), 2) << chart.toStdString();
    EXPECT_FALSE(chart.contains(QString::fromUtf8(l.Foreign)));
  }

  // The text of one dossier, dates masked, as reviewed.
  QString golden = ReadFile(Home.filePath("mid-water.txt"));
  golden.replace(QRegularExpression("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}"), "YYYY-MM-DD hh:mm");
  golden.replace(QRegularExpression("^(Datum +)\\d{4}-\\d{2}-\\d{2}$", QRegularExpression::MultilineOption), "\\1YYYY-MM-DD");
  golden.replace(QRegularExpression("Version [0-9.]+"), "Version x");
  const QString path = QString(SOLVO_GOLDEN_DIR) + "/mid-water.dossier.txt";
  if (qEnvironmentVariableIsSet("SOLVO_UPDATE_GOLDEN")) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(golden.toUtf8());
    return;
  }
  EXPECT_TRUE(ReadFile(path) == golden) << "the dossier's text differs from tests/cli/golden/mid-water.dossier.txt";
}

// What pdftotext and qpdf read back from a dossier: its pages, the contents' entries and the
// bookmarks.
struct TDossier {
  QStringList Pages;
  struct TEntry {
    QString Unit, Title;
    int Page = 0;
  };
  std::vector<TEntry> Contents;
  json Outline;
};

TDossier ReadDossier(const QString &pdf, const QString &contentsTitle, const QStringList &units) {
  TDossier d;
  d.Pages = Tool("pdftotext", {"-layout", pdf, "-"}).replace(QChar(0x00A0), ' ').split('\f');
  if (!d.Pages.isEmpty() && d.Pages.last().trimmed().isEmpty()) d.Pages.removeLast();
  // The contents' lines: a unit's name heading its reports, each with its page; the unit's
  // entry takes the page of its first report.
  QString unit;
  bool unitOpen = false;
  static const QRegularExpression entry("^(\\s*)(\\S.*?)\\s{2,}(\\d+)$");
  for (int i = 1; i < d.Pages.size() && d.Pages[i].contains(contentsTitle); ++i)
    for (const QString &line : d.Pages[i].split('\n')) {
      if (units.contains(line.trimmed())) {
        unit = line.trimmed();
        unitOpen = true;
        continue;
      }
      const auto m = entry.match(line);
      if (!m.hasMatch() || line.contains(contentsTitle)) continue;
      const int page = m.captured(3).toInt();
      if (unitOpen) d.Contents.push_back({unit, unit, page});
      unitOpen = false;
      d.Contents.push_back({unit, m.captured(2).trimmed(), page});
    }
  d.Outline = json::parse(Tool("qpdf", {"--json", "--json-key=outlines", pdf}).toStdString())["outlines"];
  return d;
}

// The page's header: its first lines, before the report's own text.
QString Header(const QString &page) {
  QStringList lines;
  for (const QString &l : page.split('\n'))
    if (!l.trimmed().isEmpty() && lines.size() < 3) lines << l.trimmed();
  return lines.join('\n');
}

// A project of three units as one dossier, in Swedish and English: the cover names the project's
// fields and every unit's net price (each the unit's own cost calculation) and their sum; the
// contents' page numbers are the pages where the sections start, as are the bookmarks; the pages
// are numbered through; every unit's page names the unit in its header. One unit's dossier too.
TEST_F(Dossier, ProjectDossierIsOneDocument) {
  ASSERT_EQ(Run({"project", "new", "Kv Norr"}).Code, 0);
  const TResult set = Run({"project", "set", "Kv Norr", "customer=Fastighets AB Norr", "reference=Anna Berg",
                           "quote=Q-2026-117", "revision=B", "user=Per Ek"});
  ASSERT_EQ(set.Code, 0) << set.Err.toStdString();
  EXPECT_EQ(Run({"project", "set", "Kv Norr", "kund=x"}).Code, 2);
  EXPECT_TRUE(Run({"project", "show", "Kv Norr"}).Out.contains("quote\tQ-2026-117\nrevision\tB\n"));
  const QStringList units{"small-el", "mid-water", "large-top"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Run({"agg", "new", "Kv Norr", units[i]}).Code, 0);
    ASSERT_EQ(Run(QStringList{"agg", "set", "Kv Norr", units[i]} + Units[i].Set).Code, 0);
  }
  // The stored results the documents print.
  const TResult calc = Run({"project", "calc", "Kv Norr", "--json"});
  ASSERT_EQ(calc.Code, 0) << calc.Err.toStdString();
  const json results = json::parse(calc.Out.toStdString())["aggregates"];
  struct TLanguage {
    const char *Code, *Contents, *Page, *Of, *Cover, *Quote, *Kalkyl, *Total, *Sum, *Currency, *Thousands;
  };
  for (const TLanguage &l :
       {TLanguage{"sv", "Innehåll", "Sida", "av", "Projektdokumentation", "Q-2026-117, revision B", "Kalkyl",
                  "Summa totalt", "Summa nettopris", "kr", " "},
        TLanguage{"en", "Contents", "Page", "of", "Project documentation", "Q-2026-117, revision B", "Cost calculation",
                  "Total", "Total net price", "SEK", ","}}) {
    SCOPED_TRACE(l.Code);
    // Whole kronor with the language's thousands separator.
    const QString amount = QString("(\\d{1,3}(?:%1\\d{3})*)").arg(l.Thousands);
    const auto value = [&](const QString &text) { return Number(QString(text).remove(l.Thousands)); };
    const QString pdf = Home.filePath(QString("kv-norr-") + l.Code + ".pdf");
    const TResult r = Run({"project", "report", "Kv Norr", "--reports", "all", "--out", pdf}, l.Code);
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const TDossier d = ReadDossier(pdf, QString::fromUtf8(l.Contents), units);
    const int n = int(d.Pages.size());
    ASSERT_GT(n, 20);
    // Pages numbered through the document.
    for (int k = 1; k <= n; ++k)
      EXPECT_TRUE(d.Pages[k - 1].contains(QString("%1 %2 %3 %4").arg(QString::fromUtf8(l.Page)).arg(k).arg(l.Of).arg(n)))
          << "page " << k;
    // The cover.
    const QString &cover = d.Pages[0];
    for (const char *text : {l.Cover, "Fastighets AB Norr", "Anna Berg", l.Quote, "Per Ek"})
      EXPECT_TRUE(cover.contains(QString::fromUtf8(text))) << text;
    double sum = 0;
    for (const QString &u : units) {
      const auto m = QRegularExpression("\\b" + u + "\\b.*?" + amount + " " + l.Currency).match(cover);
      ASSERT_TRUE(m.hasMatch()) << u.toStdString();
      sum += value(m.captured(1));
    }
    const auto total =
        QRegularExpression(QString::fromUtf8(l.Sum) + "\\s+" + amount + " " + l.Currency).match(cover);
    ASSERT_TRUE(total.hasMatch()) << cover.toStdString();
    EXPECT_EQ(value(total.captured(1)), sum);
    // The contents: each unit with its summary and eight reports, each starting on its page, under a header
    // that names the unit and the report.
    ASSERT_EQ(d.Contents.size(), 3u * 10u) << d.Pages[1].toStdString();
    std::vector<int> unitPages;
    for (const TDossier::TEntry &e : d.Contents) {
      SCOPED_TRACE(e.Title.toStdString());
      ASSERT_TRUE(e.Page >= 3 && e.Page <= n);
      const QString header = Header(d.Pages[e.Page - 1]);
      EXPECT_TRUE(header.contains(e.Unit)) << header.toStdString();
      if (units.contains(e.Title)) {
        unitPages.push_back(e.Page);
        continue;
      }
      EXPECT_TRUE(header.contains(e.Title)) << header.toStdString();
      const QString before = Header(d.Pages[e.Page - 2]);
      EXPECT_FALSE(before.contains(e.Unit) && before.contains(e.Title)) << "starts before page " << e.Page;
    }
    ASSERT_EQ(unitPages.size(), 3u);
    // Each unit's part opens with its summary, whose figures are the stored results and those
    // of its Ecodesign page.
    if (QString(l.Code) == "sv")
      for (int u = 0; u < 3; ++u) {
        SCOPED_TRACE(units[u].toStdString());
        const QString &summary = d.Pages[unitPages[u] - 1];
        ASSERT_TRUE(Header(summary).contains("Sammanfattning"));
        const json &r = results[u];
        EXPECT_TRUE(summary.contains(QRegularExpression("SFPv\\s+" + Swedish(r["sfpv"].get<double>(), 2) + "\\s")));
        EXPECT_TRUE(summary.contains(
            QRegularExpression("Temperaturverkningsgrad\\s+" + QString::fromStdString(r["eta"].get<std::string>()))));
        EXPECT_TRUE(summary.contains(QRegularExpression("Flöde tilluft\\s+" + Swedish(r["flow_sa"].get<double>(), 2))));
        const auto sfpInt = QRegularExpression("SFPint / gränsvärde 2018\\s+([\\d ]+) / ([\\d ]+)").match(summary);
        ASSERT_TRUE(sfpInt.hasMatch()) << summary.toStdString();
        const int end = u < 2 ? unitPages[u + 1] : n + 1;
        const QString part = d.Pages.mid(unitPages[u] - 1, end - unitPages[u]).join('\f');
        EXPECT_TRUE(part.contains("SFPint = " + sfpInt.captured(1).trimmed() + " W/(m³/s)"));
        EXPECT_TRUE(part.contains("2018 max " + sfpInt.captured(2).trimmed() + " W/(m³/s)"));
        EXPECT_TRUE(summary.contains(r["ecodesign_2018"].get<bool>() ? "Uppfyller 2018" : "Uppfyller INTE 2018"));
        // The regulation's information list on the Ecodesign page: every item, this unit's values.
        EXPECT_TRUE(part.contains(QRegularExpression("\\bi\\)\\s+SFPint\\s+" + sfpInt.captured(1).trimmed() + " W/")));
        EXPECT_TRUE(part.contains(
            QRegularExpression("\\bg\\)\\s+Nominellt flöde\\s+" + Swedish(r["flow_sa"].get<double>(), 2) + " m³/s")));
        // The thermal efficiency as the requirement takes it (balanced flows), as the verdict above it.
        const auto dry = QRegularExpression("temperaturverkningsgrad = ([\\d,]+) %").match(part);
        ASSERT_TRUE(dry.hasMatch());
        EXPECT_TRUE(part.contains(QRegularExpression("\\bf\\)\\s+Värmeåtervinningens termiska verkningsgrad\\s+" +
                                                     dry.captured(1) + " %")));
        for (char item = 'a'; item <= 's'; ++item)
          EXPECT_TRUE(part.contains(QRegularExpression(QString("^\\s*%1\\)\\s+\\S").arg(item),
                                                       QRegularExpression::MultilineOption)))
              << item;
        EXPECT_TRUE(part.contains(QString::fromUtf8("Fläktarnas statiska verkningsgrad")) && part.contains("ej tillgängligt"));
      }
    // Each unit's net price on the cover is its cost calculation's total.
    for (int u = 0; u < 3; ++u) {
      const int end = u < 2 ? unitPages[u + 1] : n + 1;
      QString part = d.Pages.mid(unitPages[u] - 1, end - unitPages[u]).join('\f');
      part = part.mid(part.indexOf(QString::fromUtf8(l.Kalkyl))); // the cost calculation onwards
      const auto quote =
          QRegularExpression(QString::fromUtf8(l.Total) + "\\s+" + amount + "\\s").match(part);
      const auto line = QRegularExpression("\\b" + units[u] + "\\b.*?" + amount + " " + l.Currency).match(cover);
      ASSERT_TRUE(quote.hasMatch() && line.hasMatch()) << units[u].toStdString();
      EXPECT_EQ(value(quote.captured(1)), value(line.captured(1))) << units[u].toStdString();
    }
    // The bookmarks: cover, contents, one per unit holding its reports, on the contents' pages.
    ASSERT_EQ(d.Outline.size(), 5u) << d.Outline.dump();
    EXPECT_EQ(QString::fromStdString(d.Outline[1]["title"].get<std::string>()), QString::fromUtf8(l.Contents));
    size_t at = 0;
    for (size_t u = 2; u < 5; ++u) {
      const json &unit = d.Outline[u];
      EXPECT_EQ(QString::fromStdString(unit["title"].get<std::string>()), d.Contents[at].Title);
      EXPECT_EQ(unit["destpageposfrom1"].get<int>(), d.Contents[at].Page);
      ++at;
      ASSERT_EQ(unit["kids"].size(), 9u);
      for (const json &kid : unit["kids"]) {
        EXPECT_EQ(QString::fromStdString(kid["title"].get<std::string>()), d.Contents[at].Title);
        EXPECT_EQ(kid["destpageposfrom1"].get<int>(), d.Contents[at].Page);
        ++at;
      }
    }
  }
  // One unit's dossier: its cover and contents, the reports listed without a unit heading.
  const QString one = Home.filePath("mid-water.pdf");
  ASSERT_EQ(Run({"agg", "report", "Kv Norr", "mid-water", "--reports", "all", "--out", one}).Code, 0);
  const TDossier d = ReadDossier(one, QString::fromUtf8("Innehåll"), {});
  EXPECT_TRUE(d.Pages[0].contains("Aggregatdokumentation") && d.Pages[0].contains("Fastighets AB Norr"));
  ASSERT_EQ(d.Contents.size(), 9u) << d.Pages.value(1).toStdString();
  ASSERT_EQ(d.Outline.size(), 11u);
  for (size_t i = 0; i < 9; ++i) {
    const QString header = Header(d.Pages[d.Contents[i].Page - 1]);
    EXPECT_TRUE(header.contains("mid-water") && header.contains(d.Contents[i].Title)) << header.toStdString();
    EXPECT_EQ(d.Outline[i + 2]["destpageposfrom1"].get<int>(), d.Contents[i].Page);
  }
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
