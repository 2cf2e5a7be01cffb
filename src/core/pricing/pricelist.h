#pragma once
// The price list of the system database (table price_list): its import from a spreadsheet,
// clearing, the validity date, and the look-up of one product code. Prices are whole
// currency units; three values at the bottom of the range are reserved.
#include "sys/feedback.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <climits>

constexpr int NO_PRICE = INT_MIN + 1;        // no price wanted: no code, or prices excluded
constexpr int PRICE_NOT_FOUND = INT_MIN + 2; // the code is not in the price list
constexpr int PRICE_INVALID = INT_MIN + 3;   // the code is there but has no price

// The code of the row whose text holds the last valid day of the list.
inline const char *const PriceListValidityCode = "GILTIG-TOM";

struct TPriceImportResult {
  int Updated = 0;
  int Failed = 0;
  QStringList FailureLines; // the log lines of the first rows that failed (the rest are counted)
  QString Message;          // the message shown at the end
};

enum class TClearResult { AlreadyEmpty, Declined, Cleared };

// Sets every price to NULL. Unless silent, asks first ("Alla priser kommer att tas bort...")
// and reports the outcome through the feedback.
TClearResult ClearPriceList(bool silent, IFeedback &feedback);

// Reads the spreadsheet's active sheet as a stream (rows from the third: code, text, price,
// note) and overwrites text, price and note of the codes already in the list; every other price
// becomes NULL. All of it in one transaction: a file that cannot be read, a sheet where no row
// gives a known code with a price or where most rows fail, or a cancel, leaves the list as it
// was. Raises EError (ECanceled on cancel).
TPriceImportResult ImportPriceList(const QString &fileName, IFeedback &feedback);

// The GILTIG-TOM date not yet passed (the list is valid through that whole day).
bool IsPriceListValid(const QDate &today = QDate::currentDate());
// The validity date as the price list holds it; empty when it has none.
QString PriceListValidUntil();
// "YYYY-MM-DD" in any locale; a null date when the text is no such date.
QDate ParsePriceListDate(const QString &text);

// A stored price as a price value: halves to even; NULL, out-of-range or reserved values
// give PRICE_INVALID.
int PriceFromDatabase(const QVariant &value);

// A price-list text in the interface language: the catalogue's text for the whole of it, else
// for its pattern with the unit designations ("QVA 550", "QVM M10") as "%s", those put back.
// A text the catalogue does not know stays as the list has it.
QString TranslateProductText(const QString &text);

// Looks codes up in the price list; with prices excluded every price is NO_PRICE (texts are
// still given).
class TPriceLookup {
public:
  explicit TPriceLookup(bool includePrice) : FIncludePrice(includePrice) {}
  bool IncludePrice() const { return FIncludePrice; }
  void SetIncludePrice(bool on) { FIncludePrice = on; }
  // The price of a code (and of its additional code added when both are priced); `text`,
  // when given and the code is found, receives the list's text, translated.
  int LookupPrice(const QString &code, QString *text, const QString &additionalCode = QString()) const;
  int LookupPrice(const QString &code) const { return LookupPrice(code, nullptr); }

private:
  bool FIncludePrice;
};
