// The price list: the spreadsheet reader against files of LibreOffice Calc, libxlsxwriter and
// hand-made parts; the import, clearing, validity date and look-up on a copy of the system
// database.
#include "pricetestutil.h"
#include "testenv.h"
#include "pricing/pricelist.h"
#include "pricing/xlsxreader.h"
#include "sys/debuglog.h"
#include "sys/errors.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <xlsxwriter.h>

using namespace PriceTest;

namespace {

QString DataFile(const QString &name) { return QStringLiteral(SOLVO_TEST_DATA_DIR) + "/prices/" + name; }

QString TempFile(const QString &name) {
  static QTemporaryDir dir;
  return dir.path() + "/" + name;
}

// A price list as a library writes it; `constantMemory` makes libxlsxwriter write inline
// strings instead of shared ones.
QString WriteWithLibxlsxwriter(const QString &name, bool constantMemory) {
  const QString file = TempFile(name);
  lxw_workbook_options options = {};
  options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook *wb = workbook_new_opt(QFile::encodeName(file).constData(), &options);
  lxw_worksheet *first = workbook_add_worksheet(wb, "Info");
  worksheet_write_string(first, 0, 0, "Not the price list", nullptr);
  lxw_worksheet *ws = workbook_add_worksheet(wb, "Priser");
  lxw_format *dateFormat = workbook_add_format(wb);
  format_set_num_format(dateFormat, "yyyy-mm-dd");
  worksheet_write_string(ws, 0, 0, "Prislista", nullptr);
  worksheet_write_string(ws, 1, 0, "Kod", nullptr);
  worksheet_write_string(ws, 1, 2, "Pris", nullptr);
  worksheet_write_string(ws, 2, 0, "GILTIG-TOM", nullptr);
  lxw_datetime validTo = {2099, 6, 30, 0, 0, 0};
  worksheet_write_datetime(ws, 2, 1, &validTo, dateFormat);
  worksheet_write_string(ws, 3, 0, "QVA-550", nullptr);
  worksheet_write_string(ws, 3, 1, "Grundpaket", nullptr);
  worksheet_write_number(ws, 3, 2, 1234.5, nullptr);
  worksheet_write_string(ws, 3, 3, "notering", nullptr);
  worksheet_write_string(ws, 4, 0, "QVA-R1-550", nullptr);
  worksheet_write_boolean(ws, 4, 1, 1, nullptr);
  worksheet_write_number(ws, 4, 2, 1.5e3, nullptr);
  // Rows 6 and 7 left out; a lone cell further down and to the right.
  worksheet_write_string(ws, 7, 0, "QVA-LD-550", nullptr);
  worksheet_write_number(ws, 7, 2, 777, nullptr);
  worksheet_write_string(ws, 7, 5, "F8", nullptr);
  worksheet_activate(ws);
  EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
  return file;
}

} // namespace

// ---- the reader ---------------------------------------------------------------------------

TEST(XlsxReader, ReadsTheLibreOfficeFile) {
  const TSheetRange r = TXlsxReader::ReadActiveSheet(DataFile("libreoffice-prices.xlsx"));
  EXPECT_EQ(r.RowCount(), 14);
  EXPECT_EQ(r.ColumnCount(), 6);
  EXPECT_EQ(r.Value(1, 1).toString(), "Solvo prislista 2099");
  EXPECT_EQ(r.Value(3, 2), QVariant(QDate(2099, 12, 31)));        // a date cell comes back as a date
  EXPECT_FALSE(r.Value(3, 3).isValid());                          // gap
  EXPECT_EQ(r.Value(5, 2).toString(), "Elvärmare 6 kW, QVA 550"); // rich-text runs joined
  EXPECT_EQ(r.Value(5, 3), QVariant(9600.5));
  EXPECT_EQ(r.Value(9, 3), QVariant(QString("1234"))); // a number typed as text stays text
  EXPECT_EQ(r.Value(11, 3), QVariant(2500.0));         // scientific display format is a number
  EXPECT_FALSE(r.Value(13, 1).isValid());              // the empty row
  EXPECT_EQ(r.Value(14, 6).toString(), "ignoreras");
  EXPECT_FALSE(r.Value(15, 1).isValid());
  EXPECT_FALSE(r.Value(0, 1).isValid());
}

TEST(XlsxReader, ReadsLibxlsxwriterFilesWithSharedAndInlineStrings) {
  for (bool constantMemory : {false, true}) {
    SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
    const TSheetRange r = TXlsxReader::ReadActiveSheet(
        WriteWithLibxlsxwriter(constantMemory ? "inline.xlsx" : "shared.xlsx", constantMemory));
    // The active sheet is the second one.
    EXPECT_EQ(r.Value(1, 1).toString(), "Prislista");
    EXPECT_EQ(r.RowCount(), 8);
    EXPECT_EQ(r.ColumnCount(), 6);
    EXPECT_EQ(r.Value(3, 2), QVariant(QDate(2099, 6, 30)));
    EXPECT_EQ(r.Value(4, 3), QVariant(1234.5));
    EXPECT_EQ(r.Value(5, 2), QVariant(true));
    EXPECT_EQ(r.Value(5, 3), QVariant(1500.0));
    EXPECT_FALSE(r.Value(6, 1).isValid());
    EXPECT_EQ(r.Value(8, 6).toString(), "F8");
  }
}

TEST(XlsxReader, CellKindsOfHandMadeParts) {
  TWorkbookParts wb;
  wb.SharedStrings = {
      "<t>delad</t>",
      "<r><t>fet</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> och tunn</t></r><rPh><t>x</t></rPh>"};
  wb.NumFmts = "<numFmt numFmtId=\"170\" formatCode=\"[$-41D]d\\ mmmm\\ yyyy;@\"/><numFmt numFmtId=\"171\" "
               "formatCode=\"#,##0&quot; kr&quot;\"/>";
  wb.CellXfs = "<xf numFmtId=\"170\"/><xf numFmtId=\"171\"/><xf numFmtId=\"22\"/><xf numFmtId=\"14\"/>";
  wb.Sheets = {
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
      // The used range starts at B2; C7 after a gap; cells without addresses follow on.
      "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c><c r=\"C2\" "
      "t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>"
      "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>45291</v></c><c s=\"2\"><v>1234.5</v></c><c t=\"b\"><v>0</v></c></row>"
      "<row><c r=\"B4\" t=\"e\"><v>#N/A</v></c><c r=\"C4\" t=\"str\"><f>A1</f><v>formel</v></c><c "
      "r=\"D4\"><v>-1.25E-2</v></c></row>"
      "<row r=\"5\"><c r=\"B5\" s=\"3\"><v>45291.5</v></c><c r=\"C5\" s=\"4\"><v>60</v></c><c r=\"D5\" "
      "s=\"4\"><v>61</v></c></row>"
      "<row r=\"7\"><c r=\"C7\" s=\"2\"/><c r=\"E7\" t=\"d\"><v>2027-03-01T00:00:00</v></c></row>"};
  wb.WorkbookView = "activeTab=\"1\"";
  const QString file = TempFile("kinds.xlsx");
  WriteWorkbook(file, wb);
  const TSheetRange r = TXlsxReader::ReadActiveSheet(file);
  EXPECT_EQ(r.RowCount(), 6);                          // rows 2..7
  EXPECT_EQ(r.ColumnCount(), 4);                       // columns B..E
  EXPECT_EQ(r.Value(1, 1).toString(), "fet och tunn"); // runs joined, phonetic run left out
  EXPECT_EQ(r.Value(1, 2).toString(), "inline");
  EXPECT_EQ(r.Value(2, 1), QVariant(QDate(2023, 12, 31))); // custom date format with a locale tag
  EXPECT_EQ(r.Value(2, 2), QVariant(1234.5));              // currency format: a number
  EXPECT_EQ(r.Value(2, 3), QVariant(false));
  EXPECT_EQ(r.Value(3, 1).toString(), "#N/A");
  EXPECT_EQ(r.Value(3, 2).toString(), "formel");
  EXPECT_EQ(r.Value(3, 3), QVariant(-0.0125));
  EXPECT_EQ(r.Value(4, 1), QVariant(QDateTime(QDate(2023, 12, 31), QTime(12, 0))));
  // 1900 system: serial 60 is the phantom 29 February, 61 is 1 March 1900.
  EXPECT_EQ(r.Value(4, 2), QVariant(QDate(1900, 2, 28)));
  EXPECT_EQ(r.Value(4, 3), QVariant(QDate(1900, 3, 1)));
  EXPECT_FALSE(r.Value(6, 2).isValid()); // a styled empty cell only widens the range
  EXPECT_EQ(r.Value(6, 4), QVariant(QDate(2027, 3, 1)));

  // Without a marked active sheet the first is read; the 1904 date system counts from 1904.
  wb.WorkbookView.clear();
  wb.WorkbookPr = "date1904=\"1\"";
  wb.Sheets[0] = "<row r=\"1\"><c r=\"A1\" s=\"4\"><v>0</v></c></row>";
  WriteWorkbook(file, wb);
  const TSheetRange first = TXlsxReader::ReadActiveSheet(file);
  EXPECT_EQ(first.Value(1, 1), QVariant(QDate(1904, 1, 1)));
}

// A sheet and shared texts far larger than one piece of the inflated stream: every value
// comes through whole wherever the pieces split it (entities, character sections, rich-text
// runs, letters of two and four bytes).
TEST(XlsxReader, LongSheetComesThroughWholeAcrossPieces) {
  const int rows = 6000;
  TWorkbookParts wb;
  QString sheet;
  for (int i = 0; i < rows; ++i) {
    wb.SharedStrings << QString::fromUtf8("<r><t>Spj\u00e4ll %1 &amp; </t></r><r><t><![CDATA[<l\u00e5da>]]> "
                                          "\U0001F300</t></r>")
                            .arg(i);
    sheet += QString("<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>%2</v></c><c r=\"B%1\"><v>%3.25</v></c></row>")
                 .arg(i + 1)
                 .arg(i)
                 .arg(i);
  }
  wb.Sheets = {sheet};
  const QString file = TempFile("long.xlsx");
  WriteWorkbook(file, wb);
  const TSheetRange r = TXlsxReader::ReadActiveSheet(file);
  ASSERT_EQ(r.RowCount(), rows);
  for (int i = 0; i < rows; ++i) {
    ASSERT_EQ(r.Value(i + 1, 1).toString(), QString::fromUtf8("Spj\u00e4ll %1 & <l\u00e5da> \U0001F300").arg(i));
    ASSERT_EQ(r.Value(i + 1, 2), QVariant(i + 0.25));
  }
}

TEST(XlsxReader, EmptySheetHasNoRange) {
  TWorkbookParts wb;
  wb.Sheets = {""};
  const QString file = TempFile("empty-sheet.xlsx");
  WriteWorkbook(file, wb);
  EXPECT_TRUE(TXlsxReader::ReadActiveSheet(file).IsEmpty());
}

TEST(XlsxReader, BadFilesNameTheFileAndTheCause) {
  const QString zeroBytes = TempFile("zero.xlsx");
  QFile(zeroBytes).open(QIODevice::WriteOnly);
  const QString text = TempFile("text.xlsx");
  {
    QFile f(text);
    f.open(QIODevice::WriteOnly);
    f.write("kod;text;pris\nQVA-550;x;1\n");
  }
  const QString notWorkbook = TempFile("other.xlsx");
  WriteZip(notWorkbook, {{"readme.txt", "hello"}});
  const QString broken = TempFile("broken.xlsx");
  {
    TWorkbookParts wb;
    wb.Sheets = {"<row r=\"1\"><c r=\"A1\"><v>1</v></row>"};
    WriteWorkbook(broken, wb);
  }
  const QString badAddress = TempFile("address.xlsx");
  {
    TWorkbookParts wb;
    wb.Sheets = {"<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"};
    WriteWorkbook(badAddress, wb);
  }
  const QString badString = TempFile("badstring.xlsx");
  {
    TWorkbookParts wb;
    wb.Sheets = {"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"};
    WriteWorkbook(badString, wb);
  }
  // A password-protected workbook is a compound document, not a zip.
  const QString encrypted = TempFile("encrypted.xlsx");
  {
    QFile f(encrypted);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
  }
  const struct {
    QString File;
    const char *Cause;
  } cases[] = {
      {TempFile("missing.xlsx"), "finns inte"},
      {zeroBytes, "filen är tom"},
      {text, "inte en zip-fil"},
      {notWorkbook, "arbetsboksdelen saknas"},
      {broken, "fel i xl/worksheets/sheet1.xml, rad 1"},
      {badAddress, "ogiltig celladress XFE1"},
      {badString, "text som saknas"},
      {encrypted, "lösenordsskyddad"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    try {
      TXlsxReader::ReadActiveSheet(c.File);
      ADD_FAILURE() << "no error";
    } catch (const EError &e) {
      EXPECT_TRUE(e.Message().contains(QFileInfo(c.File).fileName())) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Cause))) << e.Message().toStdString();
    }
  }
}

// ---- import, clear, validity, look-up ---------------------------------------------------

TEST(PriceImport, LibreOfficeListImportsAsTheRulesSay) {
  TSysDataCopy sys;
  TRecordingFeedback feedback;
  const TPriceImportResult r = ImportPriceList(DataFile("libreoffice-prices.xlsx"), feedback);
  // GILTIG-TOM, 550, VB, R1, F7, M5, SP (text price), LD, FS, SB; failed: the unknown code.
  // The empty row holds no price record and is passed over.
  EXPECT_EQ(r.Updated, 10);
  EXPECT_EQ(r.Failed, 1);
  ASSERT_EQ(r.FailureLines.size(), 1);
  EXPECT_TRUE(r.FailureLines[0].contains("OKÄND-KOD"));
  EXPECT_NE(Debug().TraceWindow(), nullptr); // the failed rows went to the trace window
  EXPECT_EQ(feedback.Messages,
            QStringList{"10 prisposter har uppdaterats.\r\n1 kunde inte uppdateras."});
  EXPECT_EQ(feedback.Steps, 11);
  EXPECT_EQ(sys.Column("GILTIG-TOM", "prod_text").toString(), "2099-12-31"); // date cell as text
  EXPECT_EQ(sys.Price("QVA-550").toInt(), 140000);
  EXPECT_EQ(sys.Price("QVA-VB-550-EL").toInt(), 9600); // 9600.5: halves to even
  EXPECT_EQ(sys.Column("QVA-VB-550-EL", "prod_text").toString(), "Elvärmare 6 kW, QVA 550");
  EXPECT_EQ(sys.Price("QVA-R1-550").toInt(), 1235); // 1234.6
  EXPECT_TRUE(sys.Price("QVA-SP-550-3").isNull());  // price typed as text
  EXPECT_EQ(sys.Column("QVA-SP-550-3", "prod_notering").toString(), "pris som text");
  EXPECT_EQ(sys.Column("QVA-LD-550", "prod_text").toString().size(), 120);
  EXPECT_EQ(sys.Price("QVA-FS-550").toInt(), 2500);
  EXPECT_EQ(sys.Column("QVA-SB", "prod_text").toString(), "Säkerhetsbrytare");
  EXPECT_EQ(sys.Column("QVA-SB", "prod_notering").toString(), "not");
  EXPECT_TRUE(sys.Price("QVA-110").isNull()); // not in the file: cleared
  EXPECT_TRUE(IsPriceListValid(QDate(2099, 12, 31)));
  EXPECT_FALSE(IsPriceListValid(QDate(2100, 1, 1)));
}

// The sample list shipped with the user guide reads back completely through the import: every
// row of the product data's price list, the validity row a real date, nothing failed.
TEST(PriceImport, TheShippedSampleListImportsCompletely) {
  TSysDataCopy sys;
  const QString sample = Paths::SamplePriceListFile();
  ASSERT_TRUE(QFileInfo::exists(sample)) << sample.toStdString();
  const QVariant before = sys.Price("QVA-550");
  sys.Sql("update price_list set prod_pris = null");
  TRecordingFeedback feedback;
  const TPriceImportResult r = ImportPriceList(sample, feedback);
  EXPECT_EQ(r.Failed, 0) << r.FailureLines.join('\n').toStdString();
  EXPECT_GT(r.Updated, 100);
  EXPECT_EQ(sys.Price("QVA-550"), before);
  EXPECT_EQ(sys.Column("GILTIG-TOM", "prod_text").toString(), "2027-12-31");
  EXPECT_EQ(sys.Column("QVA-110", "prod_text").toString(), "QVA 110 grundpaket: hölje, EC-fläktar och styrsystem");
}

namespace {

QString Cell(const QString &ref, const QString &inner, const QString &attributes = QString()) {
  return "<c r=\"" + ref + "\"" + attributes + ">" + inner + "</c>";
}
QString Str(const QString &ref, const QString &text) { return Cell(ref, "<is><t>" + text + "</t></is>", " t=\"inlineStr\""); }
QString Num(const QString &ref, const QString &value) { return Cell(ref, "<v>" + value + "</v>"); }
// A price row: code in A, the given price cell in C.
QString PriceRow(int row, const QString &code, const QString &priceCell) {
  return QString("<row r=\"%1\">").arg(row) + Str(QString("A%1").arg(row), code) + priceCell + "</row>";
}
QString PriceRow(int row, const QString &code, double price) {
  return PriceRow(row, code, Num(QString("C%1").arg(row), QString::number(price)));
}
const QString Headings = "<row r=\"1\">" + Str("A1", "Prislista") + "</row><row r=\"2\">" + Str("A2", "Kod") + "</row>";

} // namespace

// Sheets that would clear the list, or fill it with what is not a price, are refused before
// anything changes; per row, what cannot be a price fails that row only.
TEST(PriceImport, EdgeCasesOfTheSheet) {
  TSysDataCopy sys;
  const QVariant before550 = sys.Price("QVA-550");
  ASSERT_FALSE(before550.isNull());
  const QString good = PriceRow(20, "QVA-R1-550", 1500) + PriceRow(21, "QVA-LD-550", 777);
  const struct {
    const char *Name;
    QString Rows; // sheetData of the price sheet after the two heading rows
    bool Refused;
    int Updated, Failed;
    QVariant Price; // of QVA-550 afterwards, when not refused
  } cases[] = {
      {"two heading rows only", "", true, 0, 0, QVariant()},
      {"1234.5 stores 1234", PriceRow(3, "QVA-550", 1234.5), false, 1, 0, 1234},
      {"1235.5 stores 1236", PriceRow(3, "QVA-550", 1235.5), false, 1, 0, 1236},
      {"only unknown codes", PriceRow(3, "X1", 1) + PriceRow(4, "X2", 2), true, 0, 2, QVariant()},
      {"price too large", PriceRow(3, "QVA-550", 3e9), true, 0, 1, QVariant()},
      {"reserved value", PriceRow(3, "QVA-550", -2147483646), true, 0, 1, QVariant()},
      {"boolean price", PriceRow(3, "QVA-550", Cell("C3", "<v>1</v>", " t=\"b\"")), true, 1, 0, QVariant()},
      {"prices typed as text",
       PriceRow(3, "QVA-550", Str("C3", "1500")) + PriceRow(4, "QVA-R1-550", Str("C4", "1 200")), true, 2, 0,
       QVariant()},
      {"columns in another order: price, code",
       "<row r=\"3\">" + Num("A3", "1500") + Str("B3", "QVA-550") + "</row>", true, 0, 1, QVariant()},
      {"formula without a value fails its row",
       PriceRow(3, "QVA-550", Cell("C3", "<f>B3*2</f>")) + good, false, 2, 1, QVariant()},
      {"error cell fails its row", PriceRow(3, "QVA-550", Cell("C3", "<v>#N/A</v>", " t=\"e\"")) + good, false, 2,
       1, QVariant()},
      {"negative price fails its row", PriceRow(3, "QVA-550", -100) + good, false, 2, 1, QVariant()},
      {"most rows fail", PriceRow(3, "QVA-550", -1) + PriceRow(4, "QVA-110", -2) + PriceRow(5, "QVA-R1-550", 10),
       true, 1, 2, QVariant()},
      {"a stray cell at the sheet's far corner", PriceRow(3, "QVA-550", 990) +
       "<row r=\"1048576\">" + Str("XFD1048576", "x") + "</row>", false, 1, 0, 990},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TWorkbookParts wb;
    // The used range starts at its first used cell: the two heading rows are always there.
    wb.Sheets = {Headings + c.Rows};
    const QString file = TempFile("edge.xlsx");
    WriteWorkbook(file, wb);
    TRecordingFeedback feedback;
    if (c.Refused) {
      const QStringList snapshot = sys.Snapshot();
      const QVariant price550 = sys.Price("QVA-550");
      try {
        ImportPriceList(file, feedback);
        ADD_FAILURE() << "imported";
      } catch (const EError &e) {
        EXPECT_TRUE(e.Message().startsWith("Prislistan har inte ändrats")) << e.Message().toStdString();
      }
      EXPECT_EQ(sys.Snapshot(), snapshot) << "the old list stays";
      EXPECT_EQ(sys.Price("QVA-550"), price550);
      continue;
    }
    const TPriceImportResult r = ImportPriceList(file, feedback);
    EXPECT_EQ(r.Updated, c.Updated);
    EXPECT_EQ(r.Failed, c.Failed);
    EXPECT_EQ(r.FailureLines.size(), c.Failed);
    if (c.Price.isValid())
      EXPECT_EQ(sys.Price("QVA-550").toInt(), c.Price.toInt());
    else
      EXPECT_TRUE(sys.Price("QVA-550").isNull());
    EXPECT_TRUE(sys.Price("QVA-110").isNull());
    EXPECT_TRUE(feedback.Messages.value(0).startsWith(QString::number(c.Updated) + " prisposter har uppdaterats."));
    EXPECT_EQ(feedback.Messages.value(0).contains("kunde inte uppdateras"), c.Failed > 0);
    // Put a full list back for the next case.
    ASSERT_EQ(ImportPriceList(DataFile("libreoffice-prices.xlsx"), feedback).Updated, 10);
  }
}

// The validity date is stored as a date whatever form it was typed in, or the row fails;
// never as the serial number the sheet keeps.
TEST(PriceImport, ValidityDateInEveryForm) {
  TSysDataCopy sys;
  const struct {
    const char *Name;
    QString Cell;
    QString Stored; // empty: the row fails
  } cases[] = {
      {"ISO text", Str("B3", "2030-12-31"), "2030-12-31"},
      {"text with dots", Str("B3", "31.12.2030"), "2030-12-31"},
      {"bare serial number", Num("B3", "47483"), "2029-12-31"},
      {"no date", Str("B3", "snart"), ""},
      {"impossible day", Str("B3", "31.02.2030"), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TWorkbookParts wb;
    wb.Sheets = {Headings + "<row r=\"3\">" + Str("A3", "GILTIG-TOM") + c.Cell + "</row>" +
                 PriceRow(4, "QVA-550", 1000) + PriceRow(5, "QVA-R1-550", 1500)};
    const QString file = TempFile("validity.xlsx");
    WriteWorkbook(file, wb);
    TRecordingFeedback feedback;
    const TPriceImportResult r = ImportPriceList(file, feedback);
    EXPECT_EQ(r.Failed, c.Stored.isEmpty() ? 1 : 0);
    if (!c.Stored.isEmpty()) EXPECT_EQ(sys.Column("GILTIG-TOM", "prod_text").toString(), c.Stored);
    EXPECT_NE(sys.Column("GILTIG-TOM", "prod_text").toString(), "47483");
  }
}

// Many failed rows are counted, and only the first few are listed.
TEST(PriceImport, ManyFailuresAreCountedNotListed) {
  TSysDataCopy sys;
  QString rows = PriceRow(3, "QVA-550", 1000) + PriceRow(4, "QVA-R1-550", 1500) + PriceRow(5, "QVA-LD-550", 700);
  TWorkbookParts wb;
  for (int r = 6; r < 3000; ++r) rows += PriceRow(r, QString("OKÄND-%1").arg(r), 5);
  wb.Sheets = {Headings + rows};
  const QString file = TempFile("many.xlsx");
  WriteWorkbook(file, wb);
  TRecordingFeedback feedback;
  try {
    ImportPriceList(file, feedback);
    FAIL();
  } catch (const EError &e) {
    EXPECT_TRUE(e.Message().contains("2994 av 2997 rader")) << e.Message().toStdString();
    EXPECT_LT(e.Message().count('\n'), 10);
    EXPECT_TRUE(e.Message().contains("... och 2989 rader till.")) << e.Message().toStdString();
  }
  EXPECT_FALSE(sys.Price("QVA-550").isNull());
}

// A part that inflates beyond what a price list may hold is refused while it is read, without
// holding it in memory.
TEST(PriceImport, InflatedPartIsRefusedWhileRead) {
  TSysDataCopy sys;
  TWorkbookParts wb;
  wb.Sheets = {Headings + PriceRow(3, "QVA-550", 1000)};
  // 140 MB of blanks between two elements: more than a part may inflate to.
  wb.Sheets[0] += QString(140 * 1024 * 1024, QChar(' '));
  const QString file = TempFile("bomb.xlsx");
  WriteWorkbook(file, wb);
  wb = TWorkbookParts();
  EXPECT_LT(QFileInfo(file).size(), 2 * 1024 * 1024);
  TRecordingFeedback feedback;
  const QStringList before = sys.Snapshot();
  try {
    ImportPriceList(file, feedback);
    FAIL();
  } catch (const EError &e) {
    EXPECT_TRUE(e.Message().contains("för stor")) << e.Message().toStdString();
  }
  EXPECT_EQ(sys.Snapshot(), before);
}

TEST(PriceImport, DamagedFileOrCancelChangesNothing) {
  TSysDataCopy sys;
  const QStringList before = sys.Snapshot();
  ASSERT_FALSE(sys.Price("QVA-550").isNull());
  const QString broken = TempFile("broken-import.xlsx");
  {
    TWorkbookParts wb;
    wb.Sheets = {
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>QVA-550</t></is></c><c r=\"C3\"><v>1</v></c></row><row"};
    WriteWorkbook(broken, wb);
  }
  const QString zero = TempFile("zero-import.xlsx");
  QFile(zero).open(QIODevice::WriteOnly);
  for (const QString &file : {broken, zero, TempFile("nothing-here.xlsx")}) {
    TRecordingFeedback feedback;
    EXPECT_THROW(ImportPriceList(file, feedback), EError);
    EXPECT_EQ(sys.Snapshot(), before);
    EXPECT_TRUE(feedback.Messages.isEmpty());
  }
  // Stopped during the rows: not even the clearing stays.
  TRecordingFeedback feedback;
  feedback.CancelAfterSteps = 3;
  EXPECT_THROW(ImportPriceList(DataFile("libreoffice-prices.xlsx"), feedback), ECanceled);
  EXPECT_EQ(sys.Snapshot(), before);
  // The writable connection is usable again afterwards.
  TRecordingFeedback again;
  EXPECT_EQ(ImportPriceList(DataFile("libreoffice-prices.xlsx"), again).Updated, 10);
}

TEST(PriceList, ClearAsksAndReports) {
  TSysDataCopy sys;
  const QStringList before = sys.Snapshot();
  TRecordingFeedback no;
  EXPECT_EQ(ClearPriceList(false, no), TClearResult::Declined);
  EXPECT_EQ(no.Questions, QStringList{"Alla priser kommer att tas bort ur prislistan."});
  EXPECT_EQ(sys.Snapshot(), before);

  TRecordingFeedback yes;
  yes.Answer = true;
  EXPECT_EQ(ClearPriceList(false, yes), TClearResult::Cleared);
  EXPECT_EQ(yes.Messages, QStringList{"Prislistan har tömts."});
  EXPECT_TRUE(sys.Price("QVA-550").isNull());
  EXPECT_EQ(sys.Column("QVA-550", "prod_text"), QVariant(before.filter("QVA-550|").value(0).split('|').value(1)));

  TRecordingFeedback again;
  again.Answer = true;
  EXPECT_EQ(ClearPriceList(false, again), TClearResult::AlreadyEmpty);
  EXPECT_EQ(again.Messages, QStringList{"Prislistan är redan tom."});
  EXPECT_TRUE(again.Questions.isEmpty());

  TRecordingFeedback silent;
  sys.Sql("update price_list set prod_pris=5 where prod_kod='QVA-550'");
  EXPECT_EQ(ClearPriceList(true, silent), TClearResult::Cleared);
  EXPECT_TRUE(silent.Messages.isEmpty());
  EXPECT_TRUE(silent.Questions.isEmpty());
  EXPECT_TRUE(sys.Price("QVA-550").isNull());
}

TEST(PriceList, ValidityDate) {
  TSysDataCopy sys;
  const QDate today(2027, 5, 10);
  const struct {
    const char *Text;
    bool Valid;
  } cases[] = {
      {"2027-05-10", true}, // through the whole day
      {"2027-05-11", true},  {"2027-05-09", false}, {"2027-13-01", false}, {"10-05-2027", false},
      {"2027/05/10", false}, {"", false},           {"2027-02-30", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    sys.Sql("update price_list set prod_text=? where prod_kod='GILTIG-TOM'", {QString(c.Text)});
    EXPECT_EQ(IsPriceListValid(today), c.Valid);
  }
  EXPECT_EQ(ParsePriceListDate("2027-05-10"), QDate(2027, 5, 10));
  EXPECT_FALSE(ParsePriceListDate("2027-13-01").isValid());
  sys.Sql("delete from price_list where prod_kod='GILTIG-TOM'");
  EXPECT_FALSE(IsPriceListValid(today));
}

TEST(PriceList, LookupPrice) {
  TSysDataCopy sys;
  sys.Sql("update price_list set prod_pris=1000, prod_text='Grundpaket' where prod_kod='QVA-550'");
  sys.Sql("update price_list set prod_pris=250 where prod_kod='QVA-SB'");
  sys.Sql("update price_list set prod_pris=null where prod_kod='QVA-VD'");
  sys.Sql("update price_list set prod_pris=1234.5 where prod_kod='QVA-FV'");
  sys.Sql("update price_list set prod_pris=2147483646, prod_text='O''Brien' where prod_kod='QVA-TH-550'");
  const TPriceLookup with(true), without(false);
  const struct {
    const char *Name;
    const TPriceLookup &Lookup;
    QString Code, Additional;
    int Price;
  } cases[] = {
      {"no code", with, "", "", NO_PRICE},
      {"priced", with, "QVA-550", "", 1000},
      {"unknown", with, "NO-SUCH", "", PRICE_NOT_FOUND},
      {"null price", with, "QVA-VD", "", PRICE_INVALID},
      {"half to even", with, "QVA-FV", "", 1234},
      {"pair", with, "QVA-550", "QVA-SB", 1250},
      {"pair, additional missing", with, "QVA-550", "NO-SUCH", PRICE_NOT_FOUND},
      {"pair, additional without price", with, "QVA-550", "QVA-VD", PRICE_INVALID},
      {"pair, main missing", with, "NO-SUCH", "QVA-SB", PRICE_NOT_FOUND},
      {"pair overflows", with, "QVA-TH-550", "QVA-SB", PRICE_INVALID},
      {"excluded, unknown", without, "NO-SUCH", "", NO_PRICE},
      {"excluded, pair", without, "QVA-550", "QVA-SB", NO_PRICE},
      {"quote in the code", with, "QVA'--", "", PRICE_NOT_FOUND},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Lookup.LookupPrice(c.Code, nullptr, c.Additional), c.Price);
  }
  QString text = "eget";
  EXPECT_EQ(without.LookupPrice("QVA-550", &text), NO_PRICE);
  EXPECT_EQ(text, "Grundpaket"); // the text comes even without prices
  text = "eget";
  EXPECT_EQ(with.LookupPrice("NO-SUCH", &text), PRICE_NOT_FOUND);
  EXPECT_EQ(text, "eget");
  EXPECT_EQ(with.LookupPrice("QVA-TH-550", &text), 2147483646);
  EXPECT_EQ(text, "O'Brien");
}
