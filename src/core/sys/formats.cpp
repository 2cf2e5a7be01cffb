#include "sys/formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <double-conversion/double-to-string.h>

TFormatSettings &FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

namespace {

bool IsGroupBlank(QChar c) { return c == ' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009); }

// The C locale's form of a person's number, or an empty text when it is none or could be read
// two ways. Blanks between digit groups go; the language's decimal separator is the decimal
// separator; the other one is taken as a decimal separator too when it cannot be the
// language's thousands separator ("0.5" in Swedish), and refused when it could ("1,500" in
// English, "1.500" in Danish): never a silently wrong value.
QString ToCNumber(const QString &text) {
  QString t;
  for (const QChar c : text.trimmed())
    if (!IsGroupBlank(c)) t += c;
  const QChar sep = FormatSettings().DecimalSeparator;
  const QChar other = sep == '.' ? QChar(',') : QChar('.');
  const bool hasSep = t.contains(sep), hasOther = t.contains(other);
  if (hasSep && hasOther) return QString();
  if (hasOther) {
    if (t.count(other) > 1) return QString();
    const qsizetype at = t.indexOf(other);
    const QString after = t.mid(at + 1);
    const bool looksGrouped =
        after.size() == 3 && after.toStdString().find_first_not_of("0123456789") == std::string::npos;
    if (FormatSettings().ThousandSeparator == QString(other) && looksGrouped) return QString();
  }
  t.replace(',', '.');
  return t;
}

} // namespace

bool TryStrToFloat(const QString &text, double &value) {
  const QString t = ToCNumber(text);
  if (t.isEmpty()) return false;
  bool ok = false;
  const double v = t.toDouble(&ok); // QString::toDouble always uses the C locale
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

double StrToFloatDef(const QString &text, double def) {
  double v;
  return TryStrToFloat(text, v) ? v : def;
}

bool TryStrToInt(const QString &text, int &value) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (ok) value = v;
  return ok;
}

int StrToIntDef(const QString &text, int def) {
  int v;
  return TryStrToInt(text, v) ? v : def;
}

QString FormatFixed(double value, int decimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  decimals = std::max(0, decimals);
  value = RoundHalfAway(value, decimals);
  if (value == 0) value = 0; // no "-0.00"
  return QString::number(value, 'f', decimals).replace('.', FormatSettings().DecimalSeparator);
}

QString FormatFloat(const QString &pattern, double value) {
  const qsizetype dot = pattern.indexOf('.');
  const QString decimalsPart = dot < 0 ? QString() : pattern.mid(dot + 1);
  const int forced = decimalsPart.count('0');
  const int total = decimalsPart.size();
  QString s = FormatFixed(value, total);
  if (total > forced) {
    const QChar sep = FormatSettings().DecimalSeparator;
    const qsizetype point = s.indexOf(sep);
    qsizetype end = s.size();
    while (end > point + 1 + forced && s[end - 1] == '0') --end;
    if (end == point + 1) --end; // no decimals left: drop the separator too
    s.truncate(end);
  }
  return s;
}

QString FormatNumber(double value, int decimals) {
  QString s = FormatFixed(value, decimals);
  const QChar sep = FormatSettings().DecimalSeparator;
  qsizetype intEnd = s.indexOf(sep);
  if (intEnd < 0) intEnd = s.size();
  const qsizetype intStart = s.startsWith('-') ? 1 : 0;
  for (qsizetype i = intEnd - 3; i > intStart; i -= 3) s.insert(i, FormatSettings().ThousandSeparator);
  return s;
}

QString FormatShortDate(const QDateTime &when) { return when.toString(FormatSettings().ShortDateFormat); }

namespace {
// value * 10^decimals cut to 15 significant digits, so that 2.675 (really 2.67499…) counts
// as the half it was typed as.
// Whole numbers below 10^15 already have at most 15 digits. The rest take the digits Qt's
// QString::number(x, 'g', 15) gives (the same converter, ties away from zero), without a
// QString: this runs for every float a data field stores.
double Scaled(double value, double scale) {
  const double x = value * scale;
  if (!std::isfinite(x) || (std::abs(x) < 1e15 && x == std::trunc(x))) return x;
  using double_conversion::DoubleToStringConverter;
  char digits[24];
  bool negative = false;
  int length = 0, point = 0;
  DoubleToStringConverter::DoubleToAscii(x, DoubleToStringConverter::PRECISION, 15, digits, sizeof digits, &negative,
                                         &length, &point);
  // 0.<digits> times 10^point
  char text[48];
  char *p = text;
  if (negative) *p++ = '-';
  *p++ = '0', *p++ = '.';
  p = std::copy(digits, digits + length, p);
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, point).ptr;
  double scaled = x;
  std::from_chars(text, p, scaled);
  return scaled;
}
} // namespace

double RoundHalfEven(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  const double scale = std::pow(10.0, decimals);
  return std::nearbyint(Scaled(value, scale)) / scale; // default rounding mode: ties to even
}

double RoundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  const double scale = std::pow(10.0, decimals);
  return std::round(Scaled(value, scale)) / scale;
}
