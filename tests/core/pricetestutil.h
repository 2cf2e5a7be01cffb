#pragma once
// Helpers of the price-list tests: a private copy of the system database (the import writes
// into it), spreadsheet files put together part by part, and a feedback that answers and
// records.
#include "data/datamodule.h"
#include "sys/feedback.h"
#include "sys/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace PriceTest {

// Switches the system connection to a copy of the system database for the test's lifetime.
class TSysDataCopy {
public:
  TSysDataCopy() {
    FFile = FDir.path() + "/SysData.fdb";
    EXPECT_TRUE(QFile::copy(Paths::SysDataFile(), FFile));
    // The templates beside it: the temporary database is copied from the system folder.
    for (const char *name : {"Empty.fdb", "ProjTemp.fdb"})
      QFile::copy(QFileInfo(Paths::SysDataFile()).path() + "/" + name, FDir.path() + "/" + name);
    QFile::setPermissions(FFile, QFile::ReadOwner | QFile::WriteOwner);
    dmData().CloseAdminSysConnection();
    dmData().SysConnection().Open(FFile);
  }
  ~TSysDataCopy() {
    dmData().CloseAdminSysConnection();
    dmData().SysConnection().Open(Paths::SysDataFile());
  }
  QString Folder() const { return FDir.path(); }
  // Runs a statement on the copy directly (fixtures).
  void Sql(const QString &sql, const QVariantList &params = {}) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "pricetest-admin");
    {
      db.setDatabaseName(FFile);
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
      for (const QVariant &p : params) q.addBindValue(p);
      EXPECT_TRUE(q.exec()) << sql.toStdString();
      db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("pricetest-admin");
  }
  // Every row of the price list as text, for before/after comparisons.
  QStringList Snapshot() const {
    QStringList rows;
    QSqlQuery q(dmData().SysConnection().Database());
    q.exec("select prod_kod, prod_text, quote(prod_pris), prod_notering from price_list order by prod_kod");
    while (q.next())
      rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}
                  .join('|');
    return rows;
  }
  QVariant Price(const QString &code) const { return Column(code, "prod_pris"); }
  QVariant Column(const QString &code, const QString &column) const {
    QSqlQuery q(dmData().SysConnection().Database());
    q.prepare("select " + column + " from price_list where prod_kod=?");
    q.addBindValue(code);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
  }

private:
  QTemporaryDir FDir;
  QString FFile;
};

// A zip file of the given parts (name → content), written with libzip.
inline void WriteZip(const QString &file, const QMap<QString, QByteArray> &parts) {
  QFile::remove(file);
  int error = 0;
  zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  std::vector<QByteArray> keep; // libzip reads the buffers at close
  keep.reserve(size_t(parts.size()));
  for (auto it = parts.begin(); it != parts.end(); ++it) {
    keep.push_back(it.value());
    zip_source_t *src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
    ASSERT_GE(zip_file_add(z, it.key().toUtf8().constData(), src, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

// A minimal workbook: the sheets' XML (sheetData contents), optional shared strings and
// styles, and the workbook's extra attributes (workbookPr, activeTab).
struct TWorkbookParts {
  QStringList Sheets;        // inner XML of <sheetData> per sheet
  QStringList SharedStrings; // <si> contents
  QString CellXfs;           // <xf .../> elements
  QString NumFmts;           // <numFmt .../> elements
  QString WorkbookPr;        // e.g. date1904="1"
  QString WorkbookView;      // e.g. activeTab="1"; empty: no bookViews
};

inline void WriteWorkbook(const QString &file, const TWorkbookParts &wb) {
  const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  QMap<QString, QByteArray> parts;
  parts["[Content_Types].xml"] =
      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  parts["_rels/.rels"] =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/>"
      "</Relationships>";
  QByteArray sheets, rels;
  for (int i = 0; i < wb.Sheets.size(); ++i) {
    sheets += QString("<sheet name=\"S%1\" sheetId=\"%1\" r:id=\"rIdS%1\"/>").arg(i + 1).toUtf8();
    rels += QString("<Relationship Id=\"rIdS%1\" "
                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                    "Target=\"worksheets/sheet%1.xml\"/>")
                .arg(i + 1)
                .toUtf8();
    parts[QString("xl/worksheets/sheet%1.xml").arg(i + 1)] = "<?xml version=\"1.0\"?><worksheet " + ns +
                                                             "><sheetData>" + wb.Sheets.at(i).toUtf8() +
                                                             "</sheetData></worksheet>";
  }
  rels +=
      "<Relationship Id=\"rIdSS\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
      "Target=\"sharedStrings.xml\"/>"
      "<Relationship Id=\"rIdST\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
      "Target=\"/xl/styles.xml\"/>";
  QByteArray views = wb.WorkbookView.isEmpty()
                         ? QByteArray()
                         : "<bookViews><workbookView " + wb.WorkbookView.toUtf8() + "/></bookViews>";
  parts["xl/workbook.xml"] = "<?xml version=\"1.0\"?><workbook " + ns + "><workbookPr " + wb.WorkbookPr.toUtf8() +
                             "/>" + views + "<sheets>" + sheets + "</sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
      rels + "</Relationships>";
  QByteArray si;
  for (const QString &s : wb.SharedStrings) si += "<si>" + s.toUtf8() + "</si>";
  parts["xl/sharedStrings.xml"] = "<?xml version=\"1.0\"?><sst " + ns + ">" + si + "</sst>";
  parts["xl/styles.xml"] = "<?xml version=\"1.0\"?><styleSheet " + ns + "><numFmts>" + wb.NumFmts.toUtf8() +
                           "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs><xf numFmtId=\"0\"/>" +
                           wb.CellXfs.toUtf8() + "</cellXfs></styleSheet>";
  WriteZip(file, parts);
}

// Answers questions with a fixed answer, records messages, and can ask to stop after a
// number of progress steps.
class TRecordingFeedback : public IFeedback {
public:
  bool Answer = false;
  int CancelAfterSteps = -1;
  QStringList Messages, Questions;
  int Steps = 0;
  void Information(const QString &text) override { Messages << text; }
  bool Confirm(const QString &question) override {
    Questions << question;
    return Answer;
  }
  void StepProgress() override { ++Steps; }
  bool IsCanceled() const override { return CancelAfterSteps >= 0 && Steps >= CancelAfterSteps; }
};

} // namespace PriceTest
