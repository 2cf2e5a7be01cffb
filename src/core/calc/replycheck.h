#pragma once
// Every number read from a component maker's library reply is checked before it is used:
// finite and physically possible. A reply that fails ends the calculation with
// ECalcFatalError naming the library, the field and the value, and the raw reply goes to
// the log, so that nothing a library got wrong is stored or certified.
#include <QString>
#include <limits>

class TReplyCheck {
public:
  // `library` names the library in the message; `rawReply` is logged when a check fails.
  TReplyCheck(QString library, QString rawReply) : FLibrary(std::move(library)), FRawReply(std::move(rawReply)) {}

  static constexpr double Unbounded = std::numeric_limits<double>::infinity();

  // The value when it is finite and within [min, max]; otherwise ECalcFatalError.
  double Check(const char *field, double value, double min = -Unbounded, double max = Unbounded) const;
  double NonNegative(const char *field, double value) const { return Check(field, value, 0); }
  double Percent(const char *field, double value) const { return Check(field, value, 0, 100); }
  // A temperature that physics keeps between two others (in either order), with a small
  // allowance for the library's rounding.
  double Between(const char *field, double value, double a, double b, double allowance = 0.05) const;
  // Raises the failure for a reply that cannot be read at all.
  [[noreturn]] void Fail(const char *field, const QString &value) const;

private:
  QString FLibrary;
  QString FRawReply;
};

// The nearest whole number of a checked value; a value that is not finite or does not fit
// raises ECalcError instead of being converted.
int RoundToInt(double value);
