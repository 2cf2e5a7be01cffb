// The report engine on real data: layouts from the program folder filled from the temporary
// tables, written as PDF, RTF and text, and read back with poppler and LibreOffice.
#include "testenv.h"
#include "data/datamodule.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"
#include "report/reportprep.h"
#include "reportpainter.h"
#include "reportrtfwriter.h"
#include "reportrunner.h"
#include "reporttextwriter.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/feedback.h"
#include "sys/formats.h"
#include "sys/paths.h"
#include "sys/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

QString RunTool(const QString &program, const QStringList &args, int *code = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(120000);
  if (code) *code = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// With SOLVO_REPORT_SAMPLES set to a folder, every PDF a test writes is copied there to be
// looked at (pdftoppm -png).
QString PdfText(const QString &pdf) {
  const QString samples = qEnvironmentVariable("SOLVO_REPORT_SAMPLES");
  if (!samples.isEmpty()) {
    const QString copy = samples + "/" + QFileInfo(pdf).fileName();
    QFile::remove(copy);
    QFile::copy(pdf, copy);
  }
  return RunTool("pdftotext", {"-layout", pdf, "-"});
}

struct TUnit {
  std::unique_ptr<TAggregateEditor> Editor;
  TAggregate &A() { return Editor->Aggregate(); }
};

TUnit Calculated(const QString &project) {
  TestEnv::NewProject(project);
  TUnit u{std::make_unique<TAggregateEditor>(Projects::NewAggregate("LB 01"), 2, project, "LB 01")};
  u.Editor->LeaveFlowField(AsIn, 0.5);
  u.Editor->LeaveFlowField(AsOut, 0.5);
  u.A().ProjectName = project;
  u.A().AggregateName = "LB 01";
  TSilentFeedback quiet;
  CalculateForReports(u.A(), quiet);
  return u;
}

// rep_mat as the material specification fills it, with `n` article rows under one heading.
void MaterialRows(int n) {
  IDBQuery h = dmData().GetTempQuery();
  QSqlQuery &q = h->Query();
  if (h->TableExists("rep_mat")) Exec(q, "drop table rep_mat");
  Exec(q, "CREATE TABLE rep_mat (RepId integer primary key autoincrement, Benamning VARCHAR(160), Prodkod VARCHAR(50), "
          "Antal VARCHAR(30), Apris VARCHAR(30), Pris VARCHAR(30), UtokadText VARCHAR(255), CtrlStr VARCHAR(8))");
  h->Connection().ForgetSchema();
  Exec(q, "insert into rep_mat (Benamning, CtrlStr) values ('Aggregat', 'B')");
  for (int i = 1; i <= n; ++i)
    Exec(q, "insert into rep_mat (Benamning, Prodkod, Antal, Apris, Pris, CtrlStr) values (?, ?, ?, ?, ?, '')",
         {QString("Artikel nummer %1 med en lång benämning som får brytas på två rader i smala kolumner").arg(i),
          QString("[QVA-%1]").arg(i), "1", "1000", FormatNumber(1000, 0)});
}

class TFolder {
public:
  QString Write(const QString &name, const QByteArray &text) {
    QFile f(Dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
  }
  QString Path() const { return Dir.path(); }
  QTemporaryDir Dir;
};

} // namespace

TEST(ReportLayout, BadLayoutsStopWithAClearMessage) {
  TFolder f;
  IDBQuery temp = dmData().GetTempQuery();
  TReportParams params{{"ReportName", "X"}, {"Company", "Solvo"}};
  Exec(temp->Query(), "create table if not exists t_one (A varchar(10))");
  temp->Connection().ForgetSchema();
  const QByteArray good =
      R"({"report": "repOk", "pages": [{"name": "Page1"}], "bands": [{"kind": "table", "table": "t_one", "columns": [{"field": "A"}]}]})";
  f.Write("repOk.json", good);
  EXPECT_NO_THROW(BuildReport("repOk", params, temp->Connection(), f.Path()));
  struct TCase {
    const char *Name;
    QByteArray Text;
    const char *Message;
  };
  const TCase cases[] = {
      {"repMissing", "", "kan inte läsas"},
      {"repBadJson", "{ not json", "är felaktig"},
      {"repWrongName", R"({"report": "other", "pages": [{"name": "Page1"}]})", "är inte rapporten"},
      {"repNoPage", R"({"report": "repNoPage", "pages": [{"name": "Page2"}]})", "saknar sidan repNoPage.Page1"},
      {"repNoTable",
       R"({"report": "repNoTable", "pages": [{"name": "Page1"}], "bands": [{"kind": "table", "table": "no_such", "columns": [{"field": "A"}]}]})",
       "tabellen no_such som inte finns"},
      {"repInjected",
       R"({"report": "repInjected", "pages": [{"name": "Page1"}], "bands": [{"kind": "table", "table": "t_one; drop table t_one", "columns": [{"field": "A"}]}]})",
       "som inte finns"},
      {"repNoColumn",
       R"({"report": "repNoColumn", "pages": [{"name": "Page1"}], "bands": [{"kind": "table", "table": "t_one", "columns": [{"field": "B"}]}]})",
       "kolumnen B som inte finns"},
      {"repNoParam", R"({"report": "repNoParam", "pages": [{"name": "Page1"}], "header": {"left": "{Nonesuch}"}})",
       "parametern Nonesuch som inte finns"},
      {"repBadBand", R"({"report": "repBadBand", "pages": [{"name": "Page1"}], "bands": [{"kind": "wobble"}]})",
       "okänt band"},
  };
  for (const TCase &c : cases) {
    if (!c.Text.isEmpty()) f.Write(QString(c.Name) + ".json", c.Text);
    try {
      BuildReport(c.Name, params, temp->Connection(), f.Path());
      ADD_FAILURE() << c.Name;
    } catch (const EError &e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << c.Name << ": " << e.Message().toStdString();
    }
  }
  EXPECT_TRUE(temp->TableExists("t_one"));
}

TEST(Reports, TechnicalSheetAsPdfShowsTheUnitsValues) {
  TUnit u = Calculated("r1");
  QTemporaryDir dir;
  const TReportData data =
      PrepareReports(u.A(), {rtTechnichal, rtFanCurve, rtMattSkiss, rtEkodesign}, omPdf, dir.path());
  const TReportDocument doc = BuildReportDocument(data, 0);
  const QString pdf = dir.filePath("r1.pdf");
  WriteReportPdf(doc, pdf);
  const QString text = PdfText(pdf);
  for (const QString &expected :
       {QString("Tekniska Data"), QString("Aggregatinformation"), QString("Dimensionerande data"),
        QString("Ljuddata tilluft"), QString("Lw, oktavband Hz"), QString("Fläktkurvor"), QString("Måttskiss"),
        QString("Totalvikt"), QString("Ekodesign enligt Kommissionens"), QString("Projekt"), QString("r1"),
        QString("LB 01"), QString("Sida 1 av")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
  const TDataList &fan = *u.A().FindPart(ptFan, AsIn)->CalcData();
  EXPECT_TRUE(text.contains(
      QRegularExpression("Totaltryck\\s+" + QRegularExpression::escape(fan["PTOT"].FormatOutput()) + "\\s+Pa")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("Flöde tilluft\\s+0,50\\s+m³/s")));
  EXPECT_TRUE(text.contains(data.FanSA.section("  ", 0, 0))) << data.FanSA.toStdString();
  // Every font embedded; the drawing and the fan charts are vectors: no raster image at all.
  const QStringList fonts = RunTool("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(fonts.isEmpty());
  for (const QString &line : fonts)
    EXPECT_TRUE(line.contains(QRegularExpression("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))) << line.toStdString();
  const QStringList images = RunTool("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(images.size(), 2) << images.join('\n').toStdString(); // the two header lines only
  // The bookmarks are an update appended to the painted file: qpdf finds the file sound and
  // one bookmark per report on its first page.
  int code = -1;
  RunTool("qpdf", {"--check", pdf}, &code);
  EXPECT_EQ(code, 0);
  const auto outline = nlohmann::json::parse(
      RunTool("qpdf", {"--json", "--json-key=outlines", pdf}).toStdString())["outlines"];
  ASSERT_EQ(outline.size(), doc.Reports.size());
  EXPECT_EQ(outline[1]["title"].get<std::string>(), doc.Reports[1].Title.toStdString());
  // The same reports spooled to a file and painted one at a time, as a project's are: the
  // same pages.
  TReportSpool spool;
  spool.SetDossier(false);
  for (const TDocReport &r : doc.Reports) spool.Append(r);
  const QString spooled = dir.filePath("r1-spooled.pdf");
  WriteReportPdf(spool, spooled);
  EXPECT_EQ(PdfText(spooled), text);
}

// Stopping the preparation half-way leaves no picture behind; each step showed its report.
TEST(Reports, CancelledPreparationRemovesItsPictures) {
  struct TStopAtDrawing : IFeedback {
    QStringList Steps;
    void SetStatus(const QString &text) override { Steps << text; }
    bool IsCanceled() const override { return Steps.size() >= 3; }
  } feedback;
  TUnit u = Calculated("r-cancel");
  QTemporaryDir dir;
  EXPECT_THROW(PrepareReports(u.A(), {rtTechnichal, rtFanCurve, rtMattSkiss, rtEkodesign}, omPdf, dir.path(), feedback),
               ECanceled);
  ASSERT_EQ(feedback.Steps.size(), 3);
  EXPECT_EQ(feedback.Steps[1], Format(Tr("Förbereder %s..."), {ReportTitle(rtFanCurve)}));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()); // the fan curves drawn before are gone
}

TEST(Reports, LongTablesBreakWithTheirHeaderRepeated) {
  TUnit u = Calculated("r2");
  MaterialRows(120); // a long list in place of the unit's own rows: only the first page's texts are prepared
  QTemporaryDir dir;
  TReportData data = PrepareReports(u.A(), {}, omPdf, dir.path());
  data.RepTypes = {rtMaterial};
  const TReportDocument doc = BuildReportDocument(data, 0);
  const QString pdf = dir.filePath("m.pdf");
  WriteReportPdf(doc, pdf);
  const QStringList pages = PdfText(pdf).split('\f', Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 3);
  for (int i = 0; i + 1 < pages.size(); ++i) {
    EXPECT_TRUE(pages[i].contains(QRegularExpression("Benämning\\s+Produktkod\\s+Antal")))
        << i << pages[i].toStdString();
    EXPECT_TRUE(pages[i].contains(
        QString("Sida %1 av %2").arg(i + 1).arg(pages.size() - (pages.last().trimmed().isEmpty() ? 1 : 0))))
        << pages[i].toStdString();
  }
  EXPECT_TRUE(pages.join("").contains("Artikel nummer 120"));

  // The text output: every line within 118 characters, pages separated by form feeds, the
  // header again on each page.
  const QString text = ReportDocumentText(doc);
  for (const QString &line : text.split('\n')) EXPECT_LE(QString(line).remove('\f').size(), 118) << line.toStdString();
  const QStringList textPages = text.split('\f');
  ASSERT_GE(textPages.size(), 3);
  for (const QString &page : textPages) {
    EXPECT_TRUE(page.contains("Benämning")) << page.toStdString();
    EXPECT_LE(page.count('\n'), 64);
  }
  EXPECT_TRUE(text.contains(QString("Sida %1 av %1").arg(textPages.size())));
}

TEST(Reports, RtfOpensInLibreOffice) {
  const QString soffice = QStandardPaths::findExecutable("soffice");
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  TUnit u = Calculated("r3");
  MaterialRows(5);
  QTemporaryDir dir;
  TReportData data = PrepareReports(u.A(), {rtTechnichal, rtFanCurve}, omRtf, dir.path());
  data.RepTypes.insert(rtMaterial);
  const QString rtf = dir.filePath("r3.rtf");
  WriteReportRtf(BuildReportDocument(data, 0), rtf);
  int code = -1;
  RunTool(soffice,
          {"-env:UserInstallation=file://" + dir.filePath("lo"), "--headless", "--convert-to", "pdf", "--outdir",
           dir.path(), rtf},
          &code);
  ASSERT_EQ(code, 0);
  const QString text = PdfText(dir.filePath("r3.pdf"));
  for (const char *expected : {"Materialspecifikation", "Artikel nummer 5", "Tekniska Data", "Aggregatinformation",
                               "Lw, oktavband Hz", "Fläktkurvor", "Sida 1 av"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << text.toStdString();
  // The fan charts came along as pictures.
  const QStringList images = RunTool("pdfimages", {"-list", dir.filePath("r3.pdf")}).split('\n', Qt::SkipEmptyParts);
  EXPECT_GE(images.size(), 4);
}

TEST(Reports, OutputThatCannotBeWrittenLeavesNothingUnderTheName) {
  TUnit u = Calculated("r4");
  QTemporaryDir dir;
  const TReportData data = PrepareReports(u.A(), {rtTechnichal}, omPdf, dir.path());
  const TReportDocument doc = BuildReportDocument(data, 0);
  for (TOutputMethod m : {omPdf, omRtf, omTxt}) {
    const QString missing = dir.filePath("no/such/folder/out." + OutputExtension(m));
    EXPECT_THROW(WriteReportFile(doc, missing, m), EError);
    EXPECT_FALSE(QFile::exists(missing));
    // A folder nobody can write into, whoever runs the test.
    EXPECT_THROW(WriteReportFile(doc, "/proc/solvo-out." + OutputExtension(m), m), EError);
  }
  // A run into an existing file replaces it only when complete.
  const QString target = dir.filePath("keep.pdf");
  {
    QFile f(target);
    f.open(QIODevice::WriteOnly);
    f.write("old");
  }
  WriteReportFile(doc, target, omPdf);
  QFile f(target);
  f.open(QIODevice::ReadOnly);
  EXPECT_TRUE(f.readAll().startsWith("%PDF"));
  EXPECT_EQ(QDir(dir.path()).entryList({"keep.pdf*"}, QDir::Files).size(), 1);
}

#include "previewwheel.h"

TEST(PreviewWheel, RulesOfTheWheel) {
  using A = TWheelAction;
  struct TCase {
    TWheelState S;
    A::TKind Kind;
    int Step;
  };
  auto st = [](bool up, bool ctrl, bool alt, bool shift, int page, int pages, int pos, int range, int visible) {
    TWheelState s;
    s.Up = up;
    s.Ctrl = ctrl;
    s.Alt = alt;
    s.Shift = shift;
    s.Page = page;
    s.PageCount = pages;
    s.Position = pos;
    s.Range = range;
    s.Visible = visible;
    return s;
  };
  const TCase cases[] = {
      {st(true, true, true, false, 0, 3, 0, 1000, 500), A::ZoomIn, 20},
      {st(false, true, true, false, 0, 3, 0, 1000, 500), A::ZoomOut, 20},
      {st(true, true, false, false, 0, 3, 0, 1000, 500), A::ScrollLeft, 20},
      {st(false, true, false, true, 0, 3, 0, 1000, 500), A::ScrollRight, 100},
      {st(true, false, false, false, 1, 3, 40, 1000, 500), A::ScrollUp, 20},
      {st(true, false, false, false, 1, 3, 0, 1000, 500), A::PreviousPageBottom, 20},
      {st(true, false, false, false, 0, 3, 0, 1000, 500), A::ScrollUp, 20}, // first page: nothing before
      {st(false, false, false, false, 0, 3, 100, 1000, 500), A::ScrollDown, 20},
      {st(false, false, false, true, 0, 3, 500, 1000, 500), A::NextPageTop, 100},
      {st(false, false, false, false, 2, 3, 500, 1000, 500), A::ScrollDown, 20}, // last page stays
  };
  for (const TCase &c : cases) {
    const A a = PreviewWheelAction(c.S);
    EXPECT_EQ(a.Kind, c.Kind) << &c - cases;
    EXPECT_EQ(a.Step, c.Step) << &c - cases;
  }
}

namespace {

void Table(const QString &name, const QStringList &columns, const QList<QStringList> &rows) {
  IDBQuery h = dmData().GetTempQuery();
  if (h->TableExists(name)) Exec(h->Query(), "drop table " + name);
  QStringList defs;
  for (const QString &c : columns) defs << c + " VARCHAR(60)";
  Exec(h->Query(), "create table " + name + " (" + defs.join(", ") + ")");
  h->Connection().ForgetSchema();
  QStringList marks;
  for (int i = 0; i < columns.size(); ++i) marks << "?";
  for (const QStringList &row : rows) {
    QVariantList values;
    for (const QString &v : row) values << v;
    Exec(h->Query(), "insert into " + name + " (" + columns.join(", ") + ") values (" + marks.join(", ") + ")", values);
  }
}

} // namespace

TEST(Reports, CostLccAndEnergyLaidOutFromTheirTables) {
  TUnit u = Calculated("r5");
  MaterialRows(3);
  Table("LCC_REP_DATA", {"RUBRIK", "RADTEXT", "VARDE", "ENHET", "BLARAD", "VARDE1", "VARDE2", "VARDE3"},
        {{"Variabelt flöde", "", "", "", "", "", "", ""},
         {"", "Luftflöde", "0,50", "m³/s", "(06)", "", "", ""},
         {"Livscykelkostnad (LCC) enligt ENEU2000", "", "", "", "", "", "", ""},
         {"", "", "kr", "", "", "korr. flöde", "kWh", "kr/kWh"},
         {"", "LCC TF", "123 456", "", "", "(0,8)", "45 000", "0,55"}});
  QStringList energyColumns{"HeadPreset", "HeadSA", "HeadEA",   "NameQ", "TQ",
                            "FQ",         "UnitQ",  "NameETOT", "ETOT",  "UnitETOT"};
  Table("ENERGY_REP_DATA", energyColumns,
        {{"FÖRUTSÄTTNINGAR", "Tilluft", "Frånluft", "Luftflöde", "0,50", "0,50", "m³/s", "Totalt", "8 765", "kWh/år"}});
  // The layouts name more energy columns than this table has: the run says which.
  QTemporaryDir dir;
  // The rows above stand in for the preparation: only the first page's texts are prepared.
  TReportData data = PrepareReports(u.A(), {}, omPdf, dir.path());
  data.RepTypes = {rtKalkyl, rtLcc};
  data.SumGross = 3000;
  data.SumTotal = 2850;
  const TReportDocument doc = BuildReportDocument(data, 5);
  const QString pdf = dir.filePath("k.pdf");
  WriteReportPdf(doc, pdf);
  // pdftotext gives the no-break space of the thousands as a plain one, and may drop the blank before "%".
  const QString text = PdfText(pdf).replace(QChar(0xa0), ' ').replace(" %", "%");
  for (const QString &expected :
       {QString("Kalkyl"), QString("Summa brutto"), FormatNumber(3000, 0).replace(QChar(0xa0), ' '), QString("Rabatt"),
        QString("5%"), QString("Summa totalt"), FormatNumber(2850, 0).replace(QChar(0xa0), ' '),
        QString("Underlag för LCC"), QString("LCC TF"), QString("123 456"),
        QString("Livscykelkostnad (LCC) enligt ENEU2000")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
  data.RepTypes = {rtEnergy};
  try {
    BuildReportDocument(data, 0);
    ADD_FAILURE();
  } catch (const EError &e) {
    EXPECT_TRUE(e.Message().contains("ENERGY_REP_DATA")) << e.Message().toStdString();
  }
  // Every column the energy layout names, as the energy calculation's list would hold them.
  QFile layout(Paths::ResourcesFolder() + "/Reports/repEnergy.json");
  ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
  const auto j = nlohmann::json::parse(layout.readAll().toStdString());
  QStringList all;
  for (const auto &band : j["bands"])
    if (band.value("kind", "") == "record")
      for (const auto &line : band["lines"]) {
        if (line.is_object() && line.contains("heading"))
          all << QString::fromStdString(line["heading"].get<std::string>());
        if (line.is_array())
          for (const auto &cell : line)
            if (!cell.get<std::string>().empty()) all << QString::fromStdString(cell.get<std::string>());
      }
  all.removeDuplicates();
  QStringList values;
  for (const QString &c : all)
    values << (c == "HeadPreset" ? QString("FÖRUTSÄTTNINGAR") : c == "ETOT" ? QString("8 765") : c.toLower());
  Table("ENERGY_REP_DATA", all, {values});
  const QString energy = dir.filePath("e.pdf");
  WriteReportPdf(BuildReportDocument(data, 0), energy);
  const QString energyText = PdfText(energy);
  EXPECT_TRUE(energyText.contains("Energiberäkning"));
  EXPECT_TRUE(energyText.contains("FÖRUTSÄTTNINGAR"));
  EXPECT_TRUE(energyText.contains(QRegularExpression("nameetot\\s+8 765\\s+unitetot")));
}

namespace {

class TCancelFront : public IReportFront {
public:
  QString ChooseOutputFile(const QString &proposed, TOutputMethod) override {
    Proposed = proposed;
    return QString();
  }
  QString Proposed;
};

} // namespace

TEST(ReportRunner, MailAndACancelledFileChoice) {
  TUnit u = Calculated("r6");
  QTemporaryDir dir;
  TReportData data = PrepareReports(u.A(), {rtTechnichal, rtEkodesign}, omPdf, dir.path());
  data.ProjName = "P1";
  data.AggName = "A";
  // Cancelling the file choice ends the run without a file and without a message.
  TCancelFront cancel;
  EXPECT_EQ(RunReports(u.A(), data, cancel), QString());
  EXPECT_EQ(cancel.Proposed, "P1_A.pdf");
  EXPECT_FALSE(QFile::exists("P1_A.pdf"));

  // Mail: the PDF goes into the temporary folder under the proposed name and is handed to
  // the mail program (here a script that keeps a copy of what it was given).
  const QString bin = dir.filePath("bin");
  QDir().mkpath(bin);
  QFile script(bin + "/xdg-email");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QString("#!/bin/sh\ncp \"$6\" \"%1\"\n").arg(dir.filePath("mailed.pdf")).toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", (bin + ":" + path).toUtf8());
  data.OutMeth = omMail;
  IReportFront front;
  EXPECT_EQ(RunReports(u.A(), data, front), QString());
  qputenv("PATH", path);
  QFile mailed(dir.filePath("mailed.pdf"));
  ASSERT_TRUE(mailed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(mailed.readAll().startsWith("%PDF"));
  EXPECT_TRUE(PdfText(dir.filePath("mailed.pdf")).contains("Ekodesign enligt Kommissionens"));
  EXPECT_TRUE(QFile::exists(GetOutputFileName("P1", "A", omMail))); // removed when the program ends
}

TEST(Reports, DimensionDrawingToAScaleThatFitsThePage) {
  TUnit u = Calculated("r7");
  QTemporaryDir dir;
  const TReportData data = PrepareReports(u.A(), {rtMattSkiss}, omPdf, dir.path());
  QFile svg(data.DrawFile);
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(svg.readAll());
  const QRegularExpressionMatch size = QRegularExpression("width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\"").match(text);
  ASSERT_TRUE(size.hasMatch());
  EXPECT_LE(size.captured(1).toDouble(), DrawingPageWidthMm);
  EXPECT_LE(size.captured(2).toDouble(), DrawingPageHeightMm);
  // The stated scale is one of the usual ones, and the page prints the sketch at it: the
  // unit's length on paper is its length divided by the scale.
  const QRegularExpressionMatch scale = QRegularExpression("Skala 1:(\\d+)").match(text);
  ASSERT_TRUE(scale.hasMatch());
  EXPECT_TRUE(QStringList({"20", "25", "30", "40", "50", "75", "100"}).contains(scale.captured(1)));
  const TReportDocument doc = BuildReportDocument(data, 0);
  bool natural = false;
  for (const TDocItem &item : doc.Reports[0].Items)
    if (item.Kind == TDocItem::Picture) {
      natural = true;
      EXPECT_NEAR(item.NaturalMm.width(), size.captured(1).toDouble(), 0.01);
    }
  EXPECT_TRUE(natural);
  // The RTF's picture keeps that size (twips), so its caption's scale holds there too.
  const QByteArray rtf = ReportDocumentRtf(doc);
  const QRegularExpressionMatch goal =
      QRegularExpression("\\\\picwgoal(\\d+)\\\\pichgoal(\\d+)").match(QString::fromLatin1(rtf));
  ASSERT_TRUE(goal.hasMatch());
  EXPECT_NEAR(goal.captured(1).toDouble() / 1440 * 25.4, size.captured(1).toDouble(), 0.1);
  EXPECT_NEAR(goal.captured(2).toDouble() / 1440 * 25.4, size.captured(2).toDouble(), 0.1);
  // The text format has no picture: it prints the connections of the second view in figures,
  // each with its size and position; the PDF and RTF leave that table to the drawing.
  const QString txt = ReportDocumentText(doc);
  EXPECT_TRUE(txt.contains("Anslutningar, vy ovanifrån") || txt.contains("Anslutningar, gavelvy"));
  int rows = 0;
  static const QRegularExpression connection("^(TL|FL|AL|UL) \\S+\\s+(Ø\\d+|[\\d\\x{00A0}]+ × [\\d\\x{00A0}]+)\\s+(\\d[\\d\\x{00A0}]*)\\s+(\\d[\\d\\x{00A0}]*)$",
                                             QRegularExpression::MultilineOption);
  for (auto it = connection.globalMatch(txt); it.hasNext(); it.next()) ++rows;
  EXPECT_EQ(rows, txt.contains("vy ovanifrån") ? 4 : 2) << txt.toStdString();
  EXPECT_FALSE(QString::fromLatin1(rtf).contains("Anslutningar"));
}

// The company of the settings heads every page in every format: its name and logo, and its
// address and contact ways on the line under them. A logo that is no SVG or PNG is refused.
TEST(Reports, CompanyOfTheSettingsHeadsEveryPage) {
  TFolder folder;
  // The logo's word is text in the PDF too: found once a page, it shows the logo was drawn.
  const QString logo = folder.Write("logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"40\" "
                                                "viewBox=\"0 0 120 40\"><rect width=\"120\" height=\"40\" fill=\"#246\"/>"
                                                "<text x=\"60\" y=\"27\" font-size=\"18\" fill=\"white\" "
                                                "text-anchor=\"middle\">LOGOTEXT</text></svg>");
  TCompanyIdentity company;
  company.Name = "Ventilationsbolaget AB";
  company.Address = "Storgatan 1\n123 45 Norrby";
  company.Phone = "08-123 45 67";
  company.Email = "info@example.se";
  company.Web = "example.se";
  company.Logo = logo;
  WriteCompanyIdentity(company);
  const TCompanyIdentity read = ReadCompanyIdentity();
  EXPECT_EQ(read.Address, company.Address);
  EXPECT_EQ(read.ContactLine(), QString::fromUtf8("Storgatan 1 · 123 45 Norrby · 08-123 45 67 · info@example.se · example.se"));
  TCompanyIdentity bad = company;
  bad.Logo = folder.Write("logo.jpg", "not a picture");
  EXPECT_THROW(WriteCompanyIdentity(bad), EError);
  EXPECT_EQ(ReadCompanyIdentity().Logo, logo); // nothing stored from the refused one

  TUnit u = Calculated("r9");
  const TReportData data = PrepareReports(u.A(), {rtTechnichal, rtMattSkiss}, omPdf, folder.Path());
  const TReportDocument doc = BuildReportDocument(data, 0);
  const QString pdf = folder.Path() + "/company.pdf";
  WriteReportPdf(doc, pdf);
  const QString text = PdfText(pdf);
  const int pages = int(text.count(QRegularExpression("Sida \\d+ av \\d+")));
  EXPECT_GE(pages, 3);
  EXPECT_EQ(int(text.count("Ventilationsbolaget AB")), pages);
  EXPECT_EQ(int(text.count("LOGOTEXT")), pages);
  EXPECT_EQ(int(text.count(QString::fromUtf8("Storgatan 1 · 123 45 Norrby"))), pages);
  const QString txt = ReportDocumentText(doc);
  for (const QString &page : txt.split('\f')) {
    EXPECT_TRUE(page.startsWith("Ventilationsbolaget AB")) << page.left(200).toStdString();
    EXPECT_TRUE(page.section('\n', 1, 1).startsWith(QString::fromUtf8("Storgatan 1 · 123 45 Norrby")));
  }
  const QByteArray rtf = ReportDocumentRtf(doc);
  EXPECT_TRUE(rtf.contains("{\\header") && rtf.contains("Ventilationsbolaget AB"));
  qsizetype pictures = 0;
  for (const TDocReport &r : ForFormat(doc, dfRtf).Reports)
    for (const TDocItem &item : r.Items) pictures += item.Kind == TDocItem::Picture ? 1 : 0;
  EXPECT_EQ(rtf.count("\\pngblip"), qsizetype(doc.Reports.size()) + pictures); // a logo in each header

  // Without a company the header's left stays empty: no placeholder name.
  WriteCompanyIdentity(TCompanyIdentity());
  const QString plain = ReportDocumentText(BuildReportDocument(data, 0));
  EXPECT_FALSE(plain.contains("Solvo "));
  EXPECT_FALSE(plain.contains("Ventilationsbolaget"));
}
