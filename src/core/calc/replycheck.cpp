#include "calc/replycheck.h"
#include "calc/calcerrors.h"
#include "sys/debuglog.h"
#include "sys/translate.h"

#include <algorithm>
#include <cmath>
#include <climits>

void TReplyCheck::Fail(const char *field, const QString &value) const {
  Debug().Log(FLibrary + " reply: " + FRawReply, llError);
  throw ECalcFatalError(Format(Tr("%s svarade med ett ogiltigt värde: %s = %s."), {FLibrary, QString(field), value}));
}

double TReplyCheck::Check(const char *field, double value, double min, double max) const {
  if (!std::isfinite(value) || value < min || value > max) Fail(field, QString::number(value, 'g', 10));
  return value;
}

double TReplyCheck::Between(const char *field, double value, double a, double b, double allowance) const {
  return Check(field, value, std::min(a, b) - allowance, std::max(a, b) + allowance);
}

int RoundToInt(double value) {
  const double rounded = std::nearbyint(value);
  if (!std::isfinite(rounded) || rounded < INT_MIN || rounded > INT_MAX)
    throw ECalcError(Format(Tr("Ogiltigt tal i beräkningen: %s."), {QString::number(value)}));
  return int(rounded);
}
