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
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <expat.h>
#include <functional>
#include <string>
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

// One entry of the archive, inflated as it is read: the XML reader pulls what it needs, so a
// part is never held whole. A part that inflates beyond its limit reads as ended with an error.
class TZipEntryDevice : public QIODevice {
public:
  TZipEntryDevice(zip_file_t *file, qint64 limit) : FFile(file), FLimit(limit) { open(QIODevice::ReadOnly); }
  ~TZipEntryDevice() override { zip_fclose(FFile); }
  bool isSequential() const override { return true; }
  bool TooLarge() const { return FTooLarge; }
  QString Failure() const { return FFailure; }

protected:
  qint64 readData(char *data, qint64 maxSize) override {
    if (FTooLarge || !FFailure.isEmpty()) return -1;
    const zip_int64_t n = zip_fread(FFile, data, zip_uint64_t(maxSize));
    if (n < 0) {
      FFailure = QString::fromUtf8(zip_file_strerror(FFile));
      return -1;
    }
    FInflated += n;
    if (FInflated > FLimit) {
      FTooLarge = true;
      return -1;
    }
    return n;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  zip_file_t *FFile;
  qint64 FLimit;
  qint64 FInflated = 0;
  bool FTooLarge = false;
  QString FFailure;
};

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

  // The part as a device that inflates it while it is read, at most `limit` bytes of it;
  // raises when it is missing or cannot be opened.
  std::unique_ptr<QIODevice> Open(const QString &name, qint64 limit) const;

  // The part's bytes; raises when it is missing, larger than the limit or cannot be inflated.
  QByteArray Read(const QString &name) const {
    std::unique_ptr<QIODevice> part = Open(name, qint64(MaxPartSize));
    const QByteArray data = part->readAll();
    CheckPart(name, *part);
    return data;
  }
  // Raises when the part could not be inflated or was larger than its limit.
  void CheckPart(const QString &name, const QIODevice &part) const;

private:
  QString FFile;
  zip_t *FZip = nullptr;
};

std::unique_ptr<QIODevice> TZipArchive::Open(const QString &name, qint64 limit) const {
  const zip_int64_t index = zip_name_locate(FZip, name.toUtf8().constData(), ZIP_FL_NOCASE);
  if (index < 0) Fail(FFile, Format(Tr("arbetsboken saknar delen %s"), {name}));
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(FZip, zip_uint64_t(index), 0, &st) != 0)
    Fail(FFile, Format(Tr("delen %s kan inte läsas"), {name}));
  // The stated size may lie; the device counts what it really inflates as well.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
    Fail(FFile, Format(Tr("delen %s är för stor"), {name}));
  zip_file_t *f = zip_fopen_index(FZip, zip_uint64_t(index), 0);
  if (!f) Fail(FFile, Format(Tr("delen %s kan inte läsas: %s"), {name, QString::fromUtf8(zip_strerror(FZip))}));
  return std::make_unique<TZipEntryDevice>(f, limit);
}

void TZipArchive::CheckPart(const QString &name, const QIODevice &part) const {
  const auto &entry = static_cast<const TZipEntryDevice &>(part);
  if (entry.TooLarge()) Fail(FFile, Format(Tr("delen %s är för stor"), {name}));
  if (!entry.Failure().isEmpty()) Fail(FFile, Format(Tr("delen %s kan inte läsas: %s"), {name, entry.Failure()}));
}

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

// Expat over one part of the archive, fed piece by piece as the part inflates: the big parts
// (the sheet, the shared texts) are read this way, in UTF-8 and without a QString per node.
// Handlers cannot throw through the C parser: they report a failure with Stop, and Feed
// raises it.
class TExpatPart {
public:
  TExpatPart(const QString &file, const TZipArchive &zip, const QString &part, qint64 limit)
      : FFile(file), FPart(part), FZip(zip), FDevice(zip.Open(part, limit)), FParser(XML_ParserCreate(nullptr)) {
    if (!FParser) throw std::bad_alloc();
  }
  ~TExpatPart() { XML_ParserFree(FParser); }
  TExpatPart(const TExpatPart &) = delete;
  TExpatPart &operator=(const TExpatPart &) = delete;
  XML_Parser Parser() const { return FParser; }

  // Parses the next piece; false once the part has ended.
  bool Feed() {
    if (FEnded) return false;
    constexpr int Piece = 64 * 1024;
    void *buffer = XML_GetBuffer(FParser, Piece);
    if (!buffer) throw std::bad_alloc();
    const qint64 n = FDevice->read(static_cast<char *>(buffer), Piece);
    if (n < 0) FZip.CheckPart(FPart, *FDevice);
    FEnded = n <= 0;
    if (XML_ParseBuffer(FParser, int(std::max<qint64>(n, 0)), FEnded) == XML_STATUS_ERROR) {
      if (!FStopped.isEmpty()) Fail(FFile, FStopped);
      FailHere(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(FParser))));
    }
    if (FEnded) FZip.CheckPart(FPart, *FDevice);
    return !FEnded;
  }
  // Stops the parse with a failure at the current line.
  void Stop(const QString &cause) {
    StopWith(Format(Tr("fel i %s, rad %d: %s"), {FPart, QString::number(Line()), cause}));
  }
  // Stops the parse with a whole message.
  void StopWith(const QString &message) {
    if (FStopped.isEmpty()) FStopped = message;
    XML_StopParser(FParser, XML_FALSE);
  }
  bool Stopped() const { return !FStopped.isEmpty(); }
  [[noreturn]] void FailHere(const QString &cause) const {
    Fail(FFile, Format(Tr("fel i %s, rad %d: %s"), {FPart, QString::number(Line()), cause}));
  }
  int Line() const { return int(XML_GetCurrentLineNumber(FParser)); }
  const QString &Part() const { return FPart; }

private:
  QString FFile, FPart;
  const TZipArchive &FZip;
  std::unique_ptr<QIODevice> FDevice;
  XML_Parser FParser;
  bool FEnded = false;
  QString FStopped;
};

// An element's name without its prefix ("x:row" is a row where the writer prefixes the
// sheet's namespace); the parts use one namespace each, so the prefix tells nothing more.
const char *LocalName(const XML_Char *name) {
  const char *colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

// An attribute without a namespace prefix, or null.
const char *Attribute(const XML_Char **attributes, const char *name) {
  for (const XML_Char **a = attributes; *a; a += 2)
    if (std::strcmp(a[0], name) == 0) return a[1];
  return nullptr;
}

// How many UTF-16 code units a piece of UTF-8 makes (the cell limit counts characters as the
// spreadsheet program does).
qsizetype Utf16Length(const char *text, int size) {
  qsizetype n = 0;
  for (int i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

// The text of <si> and <is> elements: their <t> and the <t> of their rich-text runs, without
// the phonetic runs (<rPh>). Fed with the elements inside the outer one.
struct TRichText {
  std::string Text;
  qsizetype Length = 0; // in UTF-16 code units
  int Phonetic = 0;
  int InT = 0;
  void Clear() { Text.clear(), Length = 0, Phonetic = 0, InT = 0; }
  void Start(const char *name) {
    if (std::strcmp(name, "rPh") == 0)
      ++Phonetic;
    else if (std::strcmp(name, "t") == 0)
      ++InT;
  }
  void End(const char *name) {
    if (std::strcmp(name, "rPh") == 0)
      --Phonetic;
    else if (std::strcmp(name, "t") == 0)
      --InT;
  }
  // False when the text grew beyond the limit. The text goes to `out`, its own by default.
  bool Characters(const char *s, int len, int limit, std::string *out = nullptr) {
    if (InT <= 0 || Phonetic > 0) return true;
    (out ? *out : Text).append(s, size_t(len));
    Length += Utf16Length(s, len);
    return Length <= limit;
  }
};

// The workbook's shared texts in one block of UTF-8; a cell's text is made when it is read.
struct TSharedTexts {
  std::string Bytes;
  std::vector<size_t> Ends;
  qsizetype Size() const { return qsizetype(Ends.size()); }
  QString At(qsizetype i) const {
    const size_t begin = i > 0 ? Ends[size_t(i - 1)] : 0;
    return QString::fromUtf8(Bytes.data() + begin, qsizetype(Ends[size_t(i)] - begin));
  }
};

TSharedTexts ReadSharedStrings(const QString &file, const TZipArchive &zip, const QString &path,
                               const TSheetLimits &limits) {
  TSharedTexts strings;
  if (path.isEmpty() || !zip.Contains(path)) return strings;
  struct TState {
    TExpatPart Part;
    int Limit;
    TSharedTexts &Strings;
    int Depth = 0, SiDepth = 0; // SiDepth: the depth of the open <si>, 0 outside
    TRichText Text;
  } state{TExpatPart(file, zip, path, limits.MaxPartBytes), limits.MaxCellCharacters, strings, 0, 0, {}};
  XML_SetUserData(state.Part.Parser(), &state);
  XML_SetElementHandler(
      state.Part.Parser(),
      [](void *data, const XML_Char *name, const XML_Char **) {
        auto &s = *static_cast<TState *>(data);
        const char *local = LocalName(name);
        ++s.Depth;
        if (s.SiDepth == 0 && std::strcmp(local, "si") == 0) {
          s.SiDepth = s.Depth;
          s.Text.Clear();
        } else if (s.SiDepth) {
          s.Text.Start(local);
        }
      },
      [](void *data, const XML_Char *name) {
        auto &s = *static_cast<TState *>(data);
        if (s.SiDepth == s.Depth) {
          s.Strings.Ends.push_back(s.Strings.Bytes.size());
          s.SiDepth = 0;
        } else if (s.SiDepth) {
          s.Text.End(LocalName(name));
        }
        --s.Depth;
      });
  XML_SetCharacterDataHandler(state.Part.Parser(), [](void *data, const XML_Char *text, int len) {
    auto &s = *static_cast<TState *>(data);
    if (s.SiDepth && !s.Text.Characters(text, len, s.Limit, &s.Strings.Bytes) && !s.Part.Stopped())
      s.Part.Stop(Format(Tr("en cell har fler än %d tecken"), {QString::number(s.Limit)}));
  });
  while (state.Part.Feed()) {}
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
bool ParseCellReference(std::string_view ref, int &row, int &column) {
  size_t i = 0;
  qint64 col = 0, r = 0;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  while (i < ref.size() && letter(ref[i])) {
    col = col * 26 + ((ref[i] & ~0x20) - 'A' + 1);
    if (col > MaxColumns) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  for (; i < ref.size(); ++i) {
    if (ref[i] < '0' || ref[i] > '9') return false;
    r = r * 10 + (ref[i] - '0');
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

// ASCII blanks around a value, as the spreadsheet program writes none.
std::string_view Trimmed(std::string_view v) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!v.empty() && blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && blank(v.back())) v.remove_suffix(1);
  return v;
}

// The whole text as a number of type T (an optional '+' as Qt's conversions take it), or false.
template <class T> bool WholeNumber(std::string_view v, T &value) {
  if (v.size() > 1 && v.front() == '+' && v[1] != '-' && v[1] != '+') v.remove_prefix(1);
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
  return error == std::errc() && end == v.data() + v.size() && !v.empty();
}

QString Utf8(std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); }

// A <c> element as it stands in the sheet, before its value is decoded.
struct TRawCell {
  std::string Type; // the t attribute; empty for a number
  int Style = 0;
  std::string Value; // of <v>
  bool HasValue = false, HasInline = false, HasFormula = false;
  TRichText Inline; // of <is>
  void Clear() {
    Type.clear(), Style = 0, Value.clear(), Inline.Clear();
    HasValue = HasInline = HasFormula = false;
  }
};

// What the workbook's other parts say about the active sheet's cells.
struct TActiveSheet {
  QString Path;
  TSharedTexts Shared;
  std::vector<bool> DateStyles;
  bool Date1904 = false;
};

// A cell's value from its raw form; the cause when the cell is damaged, else empty.
QString DecodeCell(const TRawCell &raw, const TActiveSheet &sheet, TSheetCell &cell) {
  cell = TSheetCell();
  const std::string &type = raw.Type;
  const std::string_view v = raw.Value;
  if (type == "s") {
    if (raw.HasValue) {
      int index = -1;
      if (!WholeNumber(Trimmed(v), index) || index < 0 || index >= sheet.Shared.Size())
        return Tr("text som saknas i arbetsboken");
      cell.Kind = TSheetCell::String;
      cell.Text = sheet.Shared.At(index);
    }
  } else if (type == "inlineStr") {
    if (raw.HasInline || raw.HasValue) {
      cell.Kind = TSheetCell::String;
      cell.Text = raw.HasInline ? Utf8(raw.Inline.Text) : Utf8(v);
    }
  } else if (type == "str") {
    if (raw.HasValue) {
      cell.Kind = TSheetCell::String;
      cell.Text = Utf8(v);
    }
  } else if (type == "e") {
    if (raw.HasValue) {
      cell.Kind = TSheetCell::Error;
      cell.Text = Utf8(v);
    }
  } else if (type == "b") {
    if (raw.HasValue) {
      cell.Kind = TSheetCell::Boolean;
      cell.Value = Trimmed(v) == "1" || Trimmed(v) == "true";
    }
  } else if (type == "d") {
    if (raw.HasValue) {
      const QString text = Utf8(Trimmed(v));
      const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
      const QDate d = QDate::fromString(text, Qt::ISODate);
      if (dt.isValid()) {
        cell.Kind = dt.time() == QTime(0, 0) ? TSheetCell::Date : TSheetCell::DateTime;
        cell.When = dt;
      } else if (d.isValid()) {
        cell.Kind = TSheetCell::Date;
        cell.When = QDateTime(d, QTime(0, 0));
      } else {
        cell.Kind = TSheetCell::String;
        cell.Text = Utf8(v);
      }
    }
  } else if (raw.HasValue) { // a number
    double number = 0;
    if (!WholeNumber(Trimmed(v), number) || !std::isfinite(number)) return Format(Tr("ogiltigt tal %s"), {Utf8(v)});
    const int style = raw.Style;
    const bool isDate = style >= 0 && size_t(style) < sheet.DateStyles.size() && sheet.DateStyles[size_t(style)];
    const QVariant date = isDate ? DateFromSerial(number, sheet.Date1904) : QVariant();
    if (date.typeId() == QMetaType::QDate) {
      cell.Kind = TSheetCell::Date;
      cell.When = QDateTime(date.toDate(), QTime(0, 0));
    } else if (date.typeId() == QMetaType::QDateTime) {
      cell.Kind = TSheetCell::DateTime;
      cell.When = date.toDateTime();
    } else {
      cell.Kind = TSheetCell::Number;
      cell.Value = number;
    }
  }
  // A formula whose result was never stored has nothing to give.
  if (cell.Kind == TSheetCell::Empty && raw.HasFormula) cell.Kind = TSheetCell::FormulaWithoutValue;
  return QString();
}

// The rows and cells of the active sheet's part as expat reads them, each checked where it
// stands (row numbers rising, a cell inside its row) and handed over decoded. Only the direct
// children of <row> and <c> count, as the format nests them.
class TSheetScanner {
public:
  TSheetScanner(const QString &file, const TZipArchive &zip, const TActiveSheet &sheet, const TSheetLimits &limits)
      : FPart(file, zip, sheet.Path, limits.MaxPartBytes), FSheet(sheet), FLimits(limits) {
    XML_SetUserData(FPart.Parser(), this);
    XML_SetElementHandler(FPart.Parser(), &TSheetScanner::StartElement, &TSheetScanner::EndElement);
    XML_SetCharacterDataHandler(FPart.Parser(), &TSheetScanner::Characters);
  }

  // A non-empty answer of a handler stops the reading with it as the cause.
  std::function<QString(std::string_view ref)> OnDimension; // before the first row
  std::function<void(int row)> OnRowStart;
  std::function<bool(int row, int column)> WantsCell; // whether the cell's value is needed
  std::function<void(int row, int column, const TSheetCell &cell)> OnCell;
  std::function<void(int row)> OnRowEnd;

  // Reads the next piece of the part; false once it has ended.
  bool Feed() { return FPart.Feed(); }
  bool SeenRow() const { return FRows > 0; }
  TExpatPart &Part() { return FPart; }

private:
  TExpatPart FPart;
  const TActiveSheet &FSheet;
  TSheetLimits FLimits;
  int FDepth = 0;
  int FRowDepth = 0, FCellDepth = 0, FValueDepth = 0, FInlineDepth = 0; // 0: not open
  int FRow = 0, FRows = 0, FLastColumn = 0, FColumn = 0;
  bool FWanted = false;
  TRawCell FCell;
  TSheetCell FDecoded;

  static void StartElement(void *data, const XML_Char *name, const XML_Char **attributes) {
    auto &s = *static_cast<TSheetScanner *>(data);
    const char *local = LocalName(name);
    const int depth = ++s.FDepth;
    if (s.FPart.Stopped()) return;
    if (s.FCellDepth) {
      if (s.FInlineDepth) {
        s.FCell.Inline.Start(local);
      } else if (depth == s.FCellDepth + 1 && s.FWanted) {
        if (std::strcmp(local, "v") == 0) {
          s.FValueDepth = depth;
          s.FCell.Value.clear();
          s.FCell.HasValue = true;
        } else if (std::strcmp(local, "is") == 0) {
          s.FInlineDepth = depth;
          s.FCell.Inline.Clear();
          s.FCell.HasInline = true;
        } else if (std::strcmp(local, "f") == 0) {
          s.FCell.HasFormula = true;
        }
      }
    } else if (s.FRowDepth) {
      if (depth == s.FRowDepth + 1 && std::strcmp(local, "c") == 0) s.StartCell(attributes);
    } else if (std::strcmp(local, "row") == 0) {
      s.StartRow(attributes);
    } else if (std::strcmp(local, "dimension") == 0 && s.FRows == 0 && s.OnDimension) {
      const char *ref = Attribute(attributes, "ref");
      const QString problem = s.OnDimension(ref ? ref : "");
      if (!problem.isEmpty()) s.FPart.StopWith(problem);
    }
  }

  static void EndElement(void *data, const XML_Char *name) {
    auto &s = *static_cast<TSheetScanner *>(data);
    const int depth = s.FDepth--;
    if (s.FPart.Stopped()) return;
    if (depth == s.FValueDepth) {
      s.FValueDepth = 0;
    } else if (depth == s.FInlineDepth) {
      s.FInlineDepth = 0;
    } else if (s.FInlineDepth) {
      s.FCell.Inline.End(LocalName(name));
    } else if (depth == s.FCellDepth) {
      s.FCellDepth = 0;
      if (!s.FWanted) return;
      const QString problem = DecodeCell(s.FCell, s.FSheet, s.FDecoded);
      if (!problem.isEmpty()) return s.FPart.Stop(problem);
      s.OnCell(s.FRow, s.FColumn, s.FDecoded);
    } else if (depth == s.FRowDepth) {
      s.FRowDepth = 0;
      if (s.OnRowEnd) s.OnRowEnd(s.FRow);
    }
  }

  static void Characters(void *data, const XML_Char *text, int len) {
    auto &s = *static_cast<TSheetScanner *>(data);
    if (s.FPart.Stopped()) return;
    const int limit = s.FLimits.MaxCellCharacters;
    if (s.FValueDepth == s.FDepth) {
      s.FCell.Value.append(text, size_t(len));
      if (s.FCell.Value.size() > size_t(limit) && Utf16Length(s.FCell.Value.data(), int(s.FCell.Value.size())) > limit)
        s.FPart.Stop(Format(Tr("en cell har fler än %d tecken"), {QString::number(limit)}));
    } else if (s.FInlineDepth && !s.FCell.Inline.Characters(text, len, limit)) {
      s.FPart.Stop(Format(Tr("en cell har fler än %d tecken"), {QString::number(limit)}));
    }
  }

  void StartRow(const XML_Char **attributes) {
    const char *r = Attribute(attributes, "r");
    int next = FRow + 1;
    if (r && *r && !WholeNumber(std::string_view(r), next)) next = 0;
    if (next < 1 || next > MaxRows || next <= FRow) return FPart.Stop(Tr("ogiltigt radnummer"));
    FRow = next;
    if (++FRows > FLimits.MaxRows)
      return FPart.StopWith(Format(Tr("bladet har fler än %d rader"), {QString::number(FLimits.MaxRows)}));
    FRowDepth = FDepth;
    FLastColumn = 0;
    if (OnRowStart) OnRowStart(FRow);
  }

  void StartCell(const XML_Char **attributes) {
    const char *ref = Attribute(attributes, "r");
    int cellRow = FRow, column = FLastColumn + 1;
    if (ref && *ref && !ParseCellReference(std::string_view(ref), cellRow, column))
      return FPart.Stop(Format(Tr("ogiltig celladress %s"), {QString::fromUtf8(ref)}));
    if (column > MaxColumns) return FPart.Stop(Tr("cell utanför bladet"));
    if (cellRow != FRow) return FPart.Stop(Tr("cell utanför sin rad"));
    FLastColumn = FColumn = column;
    FCellDepth = FDepth;
    FWanted = WantsCell(FRow, column);
    if (!FWanted) return; // nothing of it is needed: not even its text is kept
    FCell.Clear();
    const char *type = Attribute(attributes, "t");
    if (type) FCell.Type = type;
    const char *style = Attribute(attributes, "s");
    if (style && !WholeNumber(std::string_view(style), FCell.Style)) FCell.Style = 0;
  }
};

} // namespace

QVariant TSheetCell::ToVariant() const {
  switch (Kind) {
  case Number: return Value;
  case String:
  case Error: return Text;
  case Boolean: return Value != 0;
  case Date: return When.date();
  case DateTime: return When;
  default: return QVariant();
  }
}

QVariant TSheetRange::Value(int row, int column) const {
  if (row < 1 || row > FRowCount || column < 1 || column > FColumnCount) return QVariant();
  const std::vector<QVariant> &cells = FRows[size_t(row - 1)];
  if (size_t(column) > cells.size()) return QVariant();
  return cells[size_t(column - 1)];
}

namespace {

// Refuses a file that is not there, empty or no workbook before the archive is opened.
void CheckWorkbookFile(const QString &fileName) {
  const QFileInfo info(fileName);
  if (!info.isFile()) Fail(fileName, Tr("filen finns inte"));
  if (info.size() == 0) Fail(fileName, Tr("filen är tom"));
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) Fail(fileName, f.errorString());
  // Password-protected workbooks and the older binary format are compound documents.
  if (f.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
    Fail(fileName, Tr("filen är lösenordsskyddad eller i ett äldre Excel-format; spara den som en "
                      "xlsx-arbetsbok utan lösenord"));
}

TActiveSheet FindActiveSheet(const QString &fileName, const TZipArchive &zip, const TSheetLimits &limits) {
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
  TActiveSheet sheet;
  sheet.Path = sheetPath;
  sheet.Date1904 = date1904;
  sheet.Shared = ReadSharedStrings(fileName, zip, TargetOfType(rels, "/sharedStrings"), limits);
  sheet.DateStyles = ReadDateStyles(fileName, zip, TargetOfType(rels, "/styles"));
  return sheet;
}

} // namespace

TSheetRange TXlsxReader::ReadActiveSheet(const QString &fileName) {
  CheckWorkbookFile(fileName);
  TZipArchive zip(fileName);
  const TActiveSheet sheet = FindActiveSheet(fileName, zip, {});

  struct TCell {
    int Row, Column;
    QVariant Value;
  };
  std::vector<TCell> cells;
  int minRow = MaxRows + 1, maxRow = 0, minCol = MaxColumns + 1, maxCol = 0;
  TSheetScanner scanner(fileName, zip, sheet, {});
  scanner.WantsCell = [](int, int) { return true; };
  scanner.OnCell = [&](int row, int column, const TSheetCell &cell) {
    minRow = std::min(minRow, row);
    maxRow = std::max(maxRow, row);
    minCol = std::min(minCol, column);
    maxCol = std::max(maxCol, column);
    if (cell.Kind != TSheetCell::Empty && cell.Kind != TSheetCell::FormulaWithoutValue)
      cells.push_back({row, column, cell.ToVariant()});
  };
  while (scanner.Feed()) {}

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

// ---- the active sheet as a stream of rows -----------------------------------------------------

struct TSheetRowReader::TState {
  QString File;
  TSheetLimits Limits;
  int Columns = 0;
  TZipArchive Zip;
  TActiveSheet Sheet;
  std::unique_ptr<TSheetScanner> Scanner;
  int FirstRow = 0, FirstColumn = 0, LastRow = 0; // the used range as stated, 0 when not
  struct TRow {
    int SheetRow = 0;
    std::vector<TSheetCell> Cells; // the kept columns
    bool Any = false;              // a kept cell has a value
  };
  TRow Reading;              // the row the scanner stands in
  std::deque<TRow> Complete; // rows read but not yet asked for
  TRow Current;              // the row Next gave

  TState(const QString &file, int columns, const TSheetLimits &limits)
      : File(file), Limits(limits), Columns(columns), Zip(file) {}

  // The stated used range ("A3:D880000"), when the sheet gives one before its data.
  QString ReadDimension(std::string_view ref) {
    const size_t colon = ref.find(':');
    int row = 0, column = 0, lastRow = 0, lastColumn = 0;
    if (!ParseCellReference(ref.substr(0, colon), row, column)) return QString();
    if (colon != std::string_view::npos && !ParseCellReference(ref.substr(colon + 1), lastRow, lastColumn))
      return QString();
    FirstRow = row;
    FirstColumn = column;
    LastRow = colon == std::string_view::npos ? row : lastRow;
    if (LastRow - FirstRow + 1 > Limits.MaxRows)
      return Format(Tr("bladet har fler än %d rader"), {QString::number(Limits.MaxRows)});
    return QString();
  }
};

TSheetRowReader::TSheetRowReader(const QString &fileName, int columns, const TSheetLimits &limits) {
  CheckWorkbookFile(fileName);
  F = std::make_unique<TState>(fileName, columns, limits);
  TState &s = *F;
  s.Sheet = FindActiveSheet(fileName, s.Zip, limits);
  s.Scanner = std::make_unique<TSheetScanner>(fileName, s.Zip, s.Sheet, limits);
  TSheetScanner &scanner = *s.Scanner;
  scanner.OnDimension = [&s](std::string_view ref) { return s.ReadDimension(ref); };
  scanner.OnRowStart = [&s](int row) {
    s.Reading.SheetRow = row;
    s.Reading.Cells.assign(size_t(s.Columns), TSheetCell());
    s.Reading.Any = false;
  };
  scanner.WantsCell = [&s](int row, int column) {
    // Without a stated range, the first cell read starts it.
    if (s.FirstRow == 0) {
      s.FirstRow = row;
      s.FirstColumn = column;
    }
    const int kept = column - s.FirstColumn; // 0-based within the kept columns
    return kept >= 0 && kept < s.Columns;
  };
  scanner.OnCell = [&s](int, int column, const TSheetCell &cell) {
    s.Reading.Cells[size_t(column - s.FirstColumn)] = cell;
    s.Reading.Any = s.Reading.Any || cell.Kind != TSheetCell::Empty;
  };
  scanner.OnRowEnd = [&s](int) {
    if (s.Reading.Any) s.Complete.push_back(std::move(s.Reading));
  };
  // Up to the first row: the stated used range comes before the data.
  while (!scanner.SeenRow() && scanner.Feed()) {}
}

TSheetRowReader::~TSheetRowReader() = default;

bool TSheetRowReader::Next() {
  TState &s = *F;
  while (s.Complete.empty())
    if (!s.Scanner->Feed()) break;
  if (s.Complete.empty()) return false;
  s.Current = std::move(s.Complete.front());
  s.Complete.pop_front();
  return true;
}

int TSheetRowReader::Row() const { return F->Current.SheetRow - F->FirstRow + 1; }

const TSheetCell &TSheetRowReader::Cell(int column) const {
  static const TSheetCell empty;
  if (column < 1 || column > F->Columns || size_t(column) > F->Current.Cells.size()) return empty;
  return F->Current.Cells[size_t(column - 1)];
}

int TSheetRowReader::RowCountHint() const { return F->LastRow ? F->LastRow - F->FirstRow + 1 : 0; }
