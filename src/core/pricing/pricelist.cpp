#include "pricing/pricelist.h"
#include "pricing/xlsxreader.h"
#include "data/datamodule.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/paths.h"
#include "sys/translate.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <cmath>
#include <sqlite3.h>

namespace {

constexpr int MaxTextLength = 120;

// The first 120 characters, without splitting a character that needs two code units.
QString Cut(const QString &text) {
  if (text.size() <= MaxTextLength) return text;
  qsizetype n = MaxTextLength;
  if (text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

// A cell as the text the spreadsheet program would give for it.
QString CellText(const QVariant &cell) {
  switch (cell.typeId()) {
  case QMetaType::UnknownType: return QString();
  case QMetaType::Double: {
    const double v = cell.toDouble();
    if (std::fabs(v) < 1e15 && v == std::floor(v)) return QString::number(qint64(v));
    QString text = QString::number(v, 'g', 15);
    return text.replace('.', FormatSettings().DecimalSeparator);
  }
  case QMetaType::Bool: return cell.toBool() ? "True" : "False";
  case QMetaType::QDate: return cell.toDate().toString("yyyy-MM-dd");
  case QMetaType::QDateTime: return cell.toDateTime().toString("yyyy-MM-dd hh:mm:ss");
  default: return cell.toString();
  }
}

// A whole price from a number, halves to even; false when it is no valid price.
bool RoundPrice(double value, int &price) {
  if (!std::isfinite(value)) return false;
  const double rounded = std::nearbyint(value); // ties to even in the default rounding mode
  if (rounded > double(INT_MAX) || rounded <= double(PRICE_INVALID)) return false;
  price = int(rounded);
  return true;
}

void ClearPrices(TDBQuery &admin) { Exec(admin.Query(), "update price_list set prod_pris=null"); }

} // namespace

int PriceFromDatabase(const QVariant &value) {
  if (value.isNull() || !value.isValid()) return PRICE_INVALID;
  bool ok = false;
  const double v = value.toDouble(&ok);
  int price = 0;
  if (!ok || !RoundPrice(v, price)) return PRICE_INVALID;
  return price;
}

TClearResult ClearPriceList(bool silent, IFeedback &feedback) {
  int count = 0;
  {
    IDBQuery handle = dmData().GetSysQuery();
    QSqlQuery &q = handle->Query();
    Exec(q, "select count(prod_pris) from price_list where prod_pris is not null");
    if (q.next()) count = q.value(0).toInt();
  }
  if (count <= 0) {
    if (!silent) feedback.Information(Tr("Prislistan är redan tom."));
    return TClearResult::AlreadyEmpty;
  }
  if (!silent && !feedback.Confirm(Tr("Alla priser kommer att tas bort ur prislistan."))) return TClearResult::Declined;
  {
    IDBQuery admin = dmData().GetAdminSysQuery();
    ClearPrices(*admin);
  }
  dmData().CloseAdminSysConnection();
  if (!silent) feedback.Information(Tr("Prislistan har tömts."));
  return TClearResult::Cleared;
}

namespace {

// What a price list may hold; more is no price list of this product range.
constexpr int MaxPriceRows = 200000;
// The failed rows shown one by one; the rest are counted.
constexpr int ShownFailures = 20;

QString CellText(const TSheetCell &cell) {
  switch (cell.Kind) {
  case TSheetCell::Empty:
  case TSheetCell::FormulaWithoutValue: return QString();
  case TSheetCell::Number: return CellText(QVariant(cell.Value));
  case TSheetCell::Boolean: return cell.Value != 0 ? "True" : "False";
  case TSheetCell::Date: return cell.When.date().toString("yyyy-MM-dd");
  case TSheetCell::DateTime: return cell.When.toString("yyyy-MM-dd hh:mm:ss");
  default: return cell.Text;
  }
}

// The validity row's date as the list stores it (YYYY-MM-DD): a date cell, a date serial number
// or a date typed as text in a common form; empty when it is none.
QString ValidityDate(const TSheetCell &cell) {
  QDate date;
  if (cell.Kind == TSheetCell::Date || cell.Kind == TSheetCell::DateTime) {
    date = cell.When.date();
  } else if (cell.Kind == TSheetCell::Number && cell.Value >= 1 && cell.Value < 2958466 &&
             cell.Value == std::floor(cell.Value)) {
    date = QDate(1899, 12, 30).addDays(qint64(cell.Value)); // the 1900 system, after its phantom leap day
  } else if (cell.Kind == TSheetCell::String) {
    const QString text = cell.Text.trimmed();
    date = ParsePriceListDate(text);
    for (const char *format : {"d.M.yyyy", "d/M/yyyy", "yyyy/M/d", "yyyyMMdd"})
      if (!date.isValid()) date = QDate::fromString(text, format);
  }
  return date.isValid() ? date.toString("yyyy-MM-dd") : QString();
}

// Why a price cell cannot be stored, or empty; `price` receives the price or stays NULL.
QString PriceProblem(const TSheetCell &cell, QVariant &price) {
  switch (cell.Kind) {
  case TSheetCell::Number: {
    int value = 0;
    if (cell.Value < 0) return Format(Tr("negativt pris %s"), {CellText(cell)});
    if (!RoundPrice(cell.Value, value)) return Format(Tr("priset %s kan inte lagras"), {CellText(cell)});
    price = value;
    return QString();
  }
  case TSheetCell::Error: return Format(Tr("priset är ett felvärde %s"), {cell.Text});
  case TSheetCell::FormulaWithoutValue: return Tr("priset är en formel utan sparat värde");
  default: return QString(); // no price for the code
  }
}

// The update of one price-list row, prepared once on the connection's own SQLite handle: a
// sheet has up to a hundred thousand rows, and the texts are bound as they are, without a
// QVariant each and the driver's work around it. Raises EDatabaseError when it cannot be made.
class TPriceRowUpdate {
public:
  explicit TPriceRowUpdate(QSqlQuery &connectionQuery) {
    const QVariant handle = connectionQuery.driver() ? connectionQuery.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) FDb = *static_cast<sqlite3 *const *>(handle.data());
    static const char sql[] = "update price_list set prod_text=?, prod_pris=?, prod_notering=? where prod_kod=?";
    if (!FDb) throw EDatabaseError(Format(Tr("Databasfel i filen %s: %s"), {Paths::SysDataFile(), "no SQLite handle"}));
    if (sqlite3_prepare_v2(FDb, sql, -1, &FStatement, nullptr) != SQLITE_OK) {
      const char *file = sqlite3_db_filename(FDb, "main");
      throw EDatabaseError(Format(Tr("Databasfel i filen %s: %s"),
                                  {file ? QString::fromUtf8(file) : QString(), QString::fromUtf8(sqlite3_errmsg(FDb))}));
    }
  }
  ~TPriceRowUpdate() { sqlite3_finalize(FStatement); }
  TPriceRowUpdate(const TPriceRowUpdate &) = delete;
  TPriceRowUpdate &operator=(const TPriceRowUpdate &) = delete;

  // Empty, or why the row was not updated.
  QString Run(const QString &text, const QVariant &price, const QString &note, const QString &code) {
    BindText(1, text);
    if (price.isNull())
      sqlite3_bind_null(FStatement, 2);
    else
      sqlite3_bind_int(FStatement, 2, price.toInt());
    BindText(3, note);
    BindText(4, code);
    const int rc = sqlite3_step(FStatement);
    QString problem;
    if (rc != SQLITE_DONE)
      problem = QString::fromUtf8(sqlite3_errmsg(FDb));
    else if (sqlite3_changes(FDb) < 1)
      problem = Tr("koden finns inte?");
    sqlite3_reset(FStatement);
    return problem;
  }

private:
  // The text stays alive until the step: bound in place. A null string stays NULL, as the
  // driver bound it.
  void BindText(int index, const QString &text) {
    if (text.isNull())
      sqlite3_bind_null(FStatement, index);
    else
      sqlite3_bind_text16(FStatement, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
  }

  sqlite3 *FDb = nullptr;
  sqlite3_stmt *FStatement = nullptr;
};

} // namespace

TPriceImportResult ImportPriceList(const QString &fileName, IFeedback &feedback) {
  feedback.SetStatus(Tr("Läser in från Excel..."));
  // The rows that fail are logged to the trace window, shown at the end when there are any.
  Debug().CreateTraceWindow();
  // The sheet is read as a stream, its rows going straight to the update; everything happens
  // in one transaction that is committed only when the sheet is a price list, so a damaged
  // or wrong file leaves the list as it was.
  TSheetLimits limits;
  limits.MaxRows = MaxPriceRows + 2;
  TSheetRowReader sheet(fileName, 4, limits);
  ThrowIfCanceled(feedback);

  TPriceImportResult result;
  int priced = 0;
  TConnection &connection = dmData().AdminSysConnection();
  IDBQuery admin = dmData().GetAdminSysQuery();
  connection.BeginTransaction();
  try {
    ClearPrices(*admin);
    TProgressScope progress(feedback, Tr("Läser in prisposter..."), std::max(0, sheet.RowCountHint() - 2));
    TPriceRowUpdate update(admin->Query());
    while (sheet.Next()) {
      if (sheet.Row() < 3) continue; // the two heading rows
      const QString code = CellText(sheet.Cell(1)).trimmed();
      QString text = CellText(sheet.Cell(2)).trimmed();
      const QString note = CellText(sheet.Cell(4)).trimmed();
      QVariant price = QVariant(QMetaType::fromType<int>()); // NULL unless the cell is a price
      QString problem = PriceProblem(sheet.Cell(3), price);
      if (problem.isEmpty() && code.compare(PriceListValidityCode, Qt::CaseInsensitive) == 0) {
        text = ValidityDate(sheet.Cell(2));
        if (text.isEmpty()) problem = Format(Tr("giltighetsdatumet %s är inget datum"), {CellText(sheet.Cell(2))});
      }
      if (problem.isEmpty()) problem = update.Run(Cut(text), price, Cut(note), code);
      if (problem.isEmpty()) {
        ++result.Updated;
        if (!price.isNull()) ++priced;
      } else {
        ++result.Failed;
        if (result.FailureLines.size() < ShownFailures) {
          const QString line = Tr("Kan inte uppdatera prispost med kod ") + code + " [" + problem + "]";
          Debug().Log(line, llDebug);
          result.FailureLines << line;
        }
      }
      progress.Step();
    }
    // A sheet that gives no price, or whose rows mostly fail, is not this price list: the
    // list stays as it was.
    QString refusal;
    if (priced == 0)
      refusal = Tr("Prislistan har inte ändrats: ingen rad i bladet gav en känd kod med ett pris "
                   "(kod, text, pris och notering i kolumnerna A till D från rad 3).");
    else if (result.Failed > result.Updated)
      refusal = Format(Tr("Prislistan har inte ändrats: %d av %d rader kunde inte läsas."),
                       {QString::number(result.Failed), QString::number(result.Failed + result.Updated)});
    if (!refusal.isEmpty()) {
      QStringList shown = result.FailureLines.mid(0, 5);
      if (result.Failed > shown.size())
        shown << Format(Tr("... och %d rader till."), {QString::number(result.Failed - shown.size())});
      throw EError(shown.isEmpty() ? refusal : refusal + "\n" + shown.join('\n'));
    }
    connection.Commit();
  } catch (...) {
    connection.Rollback();
    admin.reset();
    dmData().CloseAdminSysConnection();
    throw;
  }
  admin.reset();
  dmData().CloseAdminSysConnection();

  result.Message = Format(Tr("%d prisposter har uppdaterats."), {QString::number(result.Updated)});
  if (result.Failed > 0) {
    result.Message +=
        "\r\n" + Format(Tr("%d kunde inte uppdateras."), {QString::number(result.Failed)});
    if (result.Failed > result.FailureLines.size())
      Debug().Log(Format(Tr("... och %d rader till."), {QString::number(result.Failed - result.FailureLines.size())}),
                  llDebug);
    Debug().ShowTraceWindow();
  }
  feedback.Information(result.Message);
  return result;
}

QDate ParsePriceListDate(const QString &text) {
  static const QRegularExpression pattern("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$");
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return QDate();
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  return date.isValid() ? date : QDate();
}

QString PriceListValidUntil() {
  IDBQuery handle = dmData().GetSysQuery();
  QSqlQuery &q = handle->Query();
  Exec(q, "select prod_text from price_list where prod_kod=?", {QString(PriceListValidityCode)});
  return q.next() ? q.value(0).toString() : QString();
}

bool IsPriceListValid(const QDate &today) {
  const QDate last = ParsePriceListDate(PriceListValidUntil());
  return last.isValid() && last >= today;
}

QString TranslateProductText(const QString &text) {
  const QString whole = Tr(text);
  if (whole != text) return whole;
  static const QRegularExpression designation("\\b(?:QVA|QVM) (?:\\d+|M\\d+)\\b");
  QStringList found;
  QString pattern;
  qsizetype last = 0;
  for (auto it = designation.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    pattern += text.mid(last, m.capturedStart() - last) + "%s";
    found << m.captured();
    last = m.capturedEnd();
  }
  if (found.isEmpty()) return text;
  pattern += text.mid(last);
  const QString translated = Tr(pattern);
  if (translated == pattern || translated.count("%s") != found.size()) return text;
  QString out;
  qsizetype from = 0;
  for (const QString &d : found) {
    const qsizetype at = translated.indexOf("%s", from);
    out += translated.mid(from, at - from) + d;
    from = at + 2;
  }
  return out + translated.mid(from);
}

int TPriceLookup::LookupPrice(const QString &code, QString *text, const QString &additionalCode) const {
  if (code.isEmpty()) return NO_PRICE;
  int price = PRICE_NOT_FOUND;
  {
    IDBQuery handle = dmData().GetSysQuery();
    QSqlQuery &q = handle->Query();
    Exec(q, "select prod_text,prod_pris from price_list where prod_kod=?", {code});
    if (q.next()) {
      if (text) *text = TranslateProductText(q.value(0).toString());
      price = PriceFromDatabase(q.value(1));
    }
  }
  if (!FIncludePrice) price = NO_PRICE;
  if (!additionalCode.isEmpty() && FIncludePrice && price >= 0) {
    IDBQuery handle = dmData().GetSysQuery();
    QSqlQuery &q = handle->Query();
    Exec(q, "select prod_pris from price_list where prod_kod=?", {additionalCode});
    if (!q.next()) return PRICE_NOT_FOUND;
    const int extra = PriceFromDatabase(q.value(0));
    if (extra == PRICE_INVALID) return PRICE_INVALID;
    const qint64 sum = qint64(price) + extra;
    if (sum > INT_MAX || sum <= PRICE_INVALID) return PRICE_INVALID;
    price = int(sum);
  }
  return price;
}
