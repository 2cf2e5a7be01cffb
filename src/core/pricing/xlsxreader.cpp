#include "pricing/xlsxreader.h"
#include "sys/errors.h"
#include "sys/translate.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <zip.h>

namespace {

// Limits of the file format; anything beyond is a damaged file.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// No part of a price list comes near this; a larger one is not read into memory.
constexpr zip_uint64_t MaxPartSize = 256u * 1024u * 1024u;

[[noreturn]] void Fail(const QString &file, const QString &cause) {
  throw EError(Format(Tr("Kan inte läsa %s: %s"), {QDir::toNativeSeparators(file), cause}));
}

class TZipArchive {
public:
  TZipArchive(const QString &file) : FFile(file) {
    int error = 0;
    FZip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!FZip) {
      if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS)
        Fail(file, Tr("filen är ingen xlsx-arbetsbok (inte en zip-fil)"));
      zip_error_t ze;
      zip_error_init_with_code(&ze, error);
      const QString message = QString::fromUtf8(zip_error_strerror(&ze));
      zip_error_fini(&ze);
      Fail(file, message);
    }
  }
  ~TZipArchive() {
    if (FZip) zip_discard(FZip);
  }
  TZipArchive(const TZipArchive &) = delete;
  TZipArchive &operator=(const TZipArchive &) = delete;

  bool Contains(const QString &name) const {
    return zip_name_locate(FZip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
  }

  // The part's bytes; raises when it is missing or cannot be inflated.
  QByteArray Read(const QString &name) const {
    const zip_int64_t index = zip_name_locate(FZip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) Fail(FFile, Format(Tr("arbetsboken saknar delen %s"), {name}));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(FZip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      Fail(FFile, Format(Tr("delen %s kan inte läsas"), {name}));
    if (st.size > MaxPartSize) Fail(FFile, Format(Tr("delen %s är för stor"), {name}));
    zip_file_t *f = zip_fopen_index(FZip, zip_uint64_t(index), 0);
    if (!f) Fail(FFile, Format(Tr("delen %s kan inte läsas: %s"), {name, QString::fromUtf8(zip_strerror(FZip))}));
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    const QString error = n < 0 ? QString::fromUtf8(zip_file_strerror(f)) : QString();
    zip_fclose(f);
    if (n < 0 || zip_uint64_t(n) != st.size) Fail(FFile, Format(Tr("delen %s kan inte läsas: %s"), {name, error}));
    return data;
  }

private:
  QString FFile;
  zip_t *FZip = nullptr;
};

void CheckXml(const QString &file, const QString &part, const QXmlStreamReader &xml) {
  if (xml.hasError())
    Fail(file, Format(Tr("fel i %s, rad %d: %s"), {part, QString::number(xml.lineNumber()), xml.errorString()}));
}

// The value of a relationship attribute ("r:id" in any of the namespaces in use).
QString RelationshipId(const QXmlStreamAttributes &attributes) {
  for (const QXmlStreamAttribute &a : attributes)
    if (a.name() == u"id" && !a.namespaceUri().isEmpty()) return a.value().toString();
  return QString();
}

struct TRelationship {
  QString Type;
  QString Target; // resolved path inside the archive
};

// Relationships of one part, targets resolved against the part's folder.
QHash<QString, TRelationship> ReadRelationships(const QString &file, const TZipArchive &zip, const QString &partPath) {
  QHash<QString, TRelationship> result;
  const qsizetype slash = partPath.lastIndexOf('/');
  const QString folder = slash < 0 ? QString() : partPath.left(slash);
  const QString relsPath = (folder.isEmpty() ? QString() : folder + "/") + "_rels/" + partPath.mid(slash + 1) + ".rels";
  if (!zip.Contains(relsPath)) return result;
  QXmlStreamReader xml(zip.Read(relsPath));
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
    const QXmlStreamAttributes a = xml.attributes();
    if (a.value("TargetMode") == u"External") continue;
    QString target = a.value("Target").toString();
    target = target.startsWith('/') ? target.mid(1)
                                    : QDir::cleanPath((folder.isEmpty() ? QString() : folder + "/") + target);
    result.insert(a.value("Id").toString(), {a.value("Type").toString(), target});
  }
  CheckXml(file, relsPath, xml);
  return result;
}

QString TargetOfType(const QHash<QString, TRelationship> &rels, const QString &typeSuffix) {
  for (const TRelationship &r : rels)
    if (r.Type.endsWith(typeSuffix)) return r.Target;
  return QString();
}

// The text of an <si> or <is> element: its <t> and the <t> of its rich-text runs, without the
// phonetic runs. The reader stands on the start element and ends on its end element.
QString ReadRichText(QXmlStreamReader &xml) {
  QString text;
  const QString outer = xml.name().toString();
  int phonetic = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == u"rPh")
        ++phonetic;
      else if (xml.name() == u"t" && phonetic == 0)
        text += xml.readElementText();
    } else if (xml.isEndElement()) {
      if (xml.name() == u"rPh")
        --phonetic;
      else if (xml.name() == outer)
        break;
    }
  }
  return text;
}

QStringList ReadSharedStrings(const QString &file, const TZipArchive &zip, const QString &path) {
  QStringList strings;
  if (path.isEmpty() || !zip.Contains(path)) return strings;
  QXmlStreamReader xml(zip.Read(path));
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"si") strings << ReadRichText(xml);
  }
  CheckXml(file, path, xml);
  return strings;
}

// Whether a number format shows a date or time: a day, month, year, hour or second code
// outside quoted texts, escapes and bracketed colours or locales ("[h]" elapsed time counts).
bool IsDateFormatCode(const QString &code) {
  QString bare;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code.at(i);
    if (c == '"') {
      const qsizetype end = code.indexOf('"', i + 1);
      if (end < 0) break;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      const qsizetype end = code.indexOf(']', i + 1);
      if (end < 0) break;
      const QString inner = code.mid(i + 1, end - i - 1).toLower();
      static const QRegularExpression elapsed("^(h+|m+|s+)$");
      if (elapsed.match(inner).hasMatch()) return true;
      i = end;
    } else if (c == ';') {
      break; // the positive section decides
    } else {
      bare += c.toLower();
    }
  }
  if (bare == "general") return false;
  for (const QChar c : bare)
    if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's') return true;
  return false;
}

bool IsBuiltInDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// For each cell style index: whether it shows a date.
std::vector<bool> ReadDateStyles(const QString &file, const TZipArchive &zip, const QString &path) {
  std::vector<bool> dateStyles;
  if (path.isEmpty() || !zip.Contains(path)) return dateStyles;
  QHash<int, bool> customFormats;
  QXmlStreamReader xml(zip.Read(path));
  bool inCellXfs = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == u"numFmt") {
        customFormats.insert(xml.attributes().value("numFmtId").toInt(),
                             IsDateFormatCode(xml.attributes().value("formatCode").toString()));
      } else if (xml.name() == u"cellXfs") {
        inCellXfs = true;
      } else if (xml.name() == u"xf" && inCellXfs) {
        const int id = xml.attributes().value("numFmtId").toInt();
        dateStyles.push_back(customFormats.contains(id) ? customFormats.value(id) : IsBuiltInDateFormat(id));
      }
    } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
      inCellXfs = false;
    }
  }
  CheckXml(file, path, xml);
  return dateStyles;
}

// "C7" → column 3, row 7; false for anything else or outside the sheet's limits.
bool ParseCellReference(QStringView ref, int &row, int &column) {
  qsizetype i = 0;
  qint64 col = 0, r = 0;
  while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
    col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    if (col > MaxColumns) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  for (; i < ref.size(); ++i) {
    if (!ref[i].isDigit()) return false;
    r = r * 10 + ref[i].digitValue();
    if (r > MaxRows) return false;
  }
  if (r < 1) return false;
  row = int(r);
  column = int(col);
  return true;
}

// A date serial number as the spreadsheet program counts it (the 1900 system counts a
// 29 February 1900 that never was). Whole days give a date, others a date and time.
QVariant DateFromSerial(double serial, bool date1904) {
  if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return serial;
  double days = std::floor(serial);
  const double fraction = serial - days;
  QDate base;
  if (date1904) {
    base = QDate(1904, 1, 1);
  } else {
    base = QDate(1899, 12, 31);
    if (days >= 60) days -= 1; // after the phantom leap day
  }
  const QDate date = base.addDays(qint64(days));
  if (fraction == 0) return date;
  const qint64 ms = qint64(std::llround(fraction * 86400000.0));
  return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

struct TCell {
  int Row, Column;
  QVariant Value;
};

} // namespace

QVariant TSheetRange::Value(int row, int column) const {
  if (row < 1 || row > FRowCount || column < 1 || column > FColumnCount) return QVariant();
  const std::vector<QVariant> &cells = FRows[size_t(row - 1)];
  if (size_t(column) > cells.size()) return QVariant();
  return cells[size_t(column - 1)];
}

TSheetRange TXlsxReader::ReadActiveSheet(const QString &fileName) {
  const QFileInfo info(fileName);
  if (!info.isFile()) Fail(fileName, Tr("filen finns inte"));
  if (info.size() == 0) Fail(fileName, Tr("filen är tom"));
  {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) Fail(fileName, f.errorString());
    // Password-protected workbooks and the older binary format are compound documents.
    if (f.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
      Fail(fileName, Tr("filen är lösenordsskyddad eller i ett äldre Excel-format; spara den som en "
                        "xlsx-arbetsbok utan lösenord"));
  }
  TZipArchive zip(fileName);

  // The workbook part, from the package relationships (xl/workbook.xml as a rule).
  QString workbookPath = TargetOfType(ReadRelationships(fileName, zip, QString()), "/officeDocument");
  if (workbookPath.isEmpty()) workbookPath = "xl/workbook.xml";
  if (!zip.Contains(workbookPath)) Fail(fileName, Tr("filen är ingen xlsx-arbetsbok (arbetsboksdelen saknas)"));

  bool date1904 = false;
  int activeTab = 0;
  QStringList sheetIds;
  {
    QXmlStreamReader xml(zip.Read(workbookPath));
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      const QXmlStreamAttributes a = xml.attributes();
      if (xml.name() == u"workbookPr") {
        const auto v = a.value("date1904");
        date1904 = v == u"1" || v == u"true";
      } else if (xml.name() == u"workbookView" && a.hasAttribute("activeTab")) {
        activeTab = a.value("activeTab").toInt();
      } else if (xml.name() == u"sheet") {
        sheetIds << RelationshipId(a);
      }
    }
    CheckXml(fileName, workbookPath, xml);
  }
  if (sheetIds.isEmpty()) Fail(fileName, Tr("arbetsboken har inget blad"));
  if (activeTab < 0 || activeTab >= sheetIds.size()) activeTab = 0;

  const QHash<QString, TRelationship> rels = ReadRelationships(fileName, zip, workbookPath);
  const QString sheetPath = rels.value(sheetIds.at(activeTab)).Target;
  if (sheetPath.isEmpty()) Fail(fileName, Tr("arbetsbokens aktiva blad saknas"));
  const QStringList shared = ReadSharedStrings(fileName, zip, TargetOfType(rels, "/sharedStrings"));
  const std::vector<bool> dateStyles = ReadDateStyles(fileName, zip, TargetOfType(rels, "/styles"));

  std::vector<TCell> cells;
  int minRow = MaxRows + 1, maxRow = 0, minCol = MaxColumns + 1, maxCol = 0;
  {
    QXmlStreamReader xml(zip.Read(sheetPath));
    int row = 0, lastColumn = 0;
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      if (xml.name() == u"row") {
        const auto r = xml.attributes().value("r");
        const int next = r.isEmpty() ? row + 1 : r.toInt();
        if (next < 1 || next > MaxRows || next <= row)
          Fail(fileName, Format(Tr("fel i %s, rad %d: %s"),
                                {sheetPath, QString::number(xml.lineNumber()), Tr("ogiltigt radnummer")}));
        row = next;
        lastColumn = 0;
        continue;
      }
      if (xml.name() != u"c") continue;
      const QXmlStreamAttributes a = xml.attributes();
      int cellRow = row, column = lastColumn + 1;
      if (a.hasAttribute("r") && !ParseCellReference(a.value("r"), cellRow, column))
        Fail(fileName,
             Format(Tr("fel i %s, rad %d: %s"), {sheetPath, QString::number(xml.lineNumber()),
                                                 Format(Tr("ogiltig celladress %s"), {a.value("r").toString()})}));
      if (cellRow < 1 || column > MaxColumns)
        Fail(fileName, Format(Tr("fel i %s, rad %d: %s"),
                              {sheetPath, QString::number(xml.lineNumber()), Tr("cell utanför bladet")}));
      if (cellRow != row && row != 0 && cellRow < row)
        Fail(fileName, Format(Tr("fel i %s, rad %d: %s"),
                              {sheetPath, QString::number(xml.lineNumber()), Tr("cell utanför sin rad")}));
      lastColumn = column;
      const QString type = a.value("t").toString();
      const int style = a.value("s").toInt();
      QString v;
      QString inlineText;
      bool hasValue = false, hasInline = false;
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
          if (xml.name() == u"v") {
            v = xml.readElementText();
            hasValue = true;
          } else if (xml.name() == u"is") {
            inlineText = ReadRichText(xml);
            hasInline = true;
          } else {
            xml.skipCurrentElement(); // formulas, extensions
          }
        } else if (xml.isEndElement() && xml.name() == u"c") {
          break;
        }
      }
      CheckXml(fileName, sheetPath, xml);
      QVariant value;
      if (type == "s") {
        if (hasValue) {
          bool ok = false;
          const int index = v.trimmed().toInt(&ok);
          if (!ok || index < 0 || index >= shared.size())
            Fail(fileName, Format(Tr("fel i %s, rad %d: %s"),
                                  {sheetPath, QString::number(xml.lineNumber()), Tr("text som saknas i arbetsboken")}));
          value = shared.at(index);
        }
      } else if (type == "inlineStr") {
        if (hasInline)
          value = inlineText;
        else if (hasValue)
          value = v;
      } else if (type == "str" || type == "e") {
        if (hasValue) value = v;
      } else if (type == "b") {
        if (hasValue) value = v.trimmed() == "1" || v.trimmed() == "true";
      } else if (type == "d") {
        if (hasValue) {
          const QDateTime dt = QDateTime::fromString(v.trimmed(), Qt::ISODateWithMs);
          if (dt.isValid())
            value = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
          else if (QDate::fromString(v.trimmed(), Qt::ISODate).isValid())
            value = QDate::fromString(v.trimmed(), Qt::ISODate);
          else
            value = v;
        }
      } else if (hasValue) { // a number
        bool ok = false;
        const double number = v.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
          Fail(fileName, Format(Tr("fel i %s, rad %d: %s"),
                                {sheetPath, QString::number(xml.lineNumber()), Format(Tr("ogiltigt tal %s"), {v})}));
        const bool isDate = style >= 0 && size_t(style) < dateStyles.size() && dateStyles[size_t(style)];
        value = isDate ? DateFromSerial(number, date1904) : QVariant(number);
      }
      minRow = std::min(minRow, cellRow);
      maxRow = std::max(maxRow, cellRow);
      minCol = std::min(minCol, column);
      maxCol = std::max(maxCol, column);
      if (value.isValid()) cells.push_back({cellRow, column, value});
    }
    CheckXml(fileName, sheetPath, xml);
  }

  TSheetRange range;
  if (maxRow == 0) return range;
  range.FRowCount = maxRow - minRow + 1;
  range.FColumnCount = maxCol - minCol + 1;
  range.FRows.resize(size_t(range.FRowCount));
  for (TCell &c : cells) {
    std::vector<QVariant> &row = range.FRows[size_t(c.Row - minRow)];
    const size_t index = size_t(c.Column - minCol);
    if (row.size() <= index) row.resize(index + 1);
    row[index] = std::move(c.Value);
  }
  return range;
}
