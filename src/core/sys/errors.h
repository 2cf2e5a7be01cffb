#pragma once
// Errors that carry a message for the user (already translated where it is shown).
#include <QString>
#include <stdexcept>

class EError : public std::runtime_error {
public:
  explicit EError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
  const QString &Message() const { return FMessage; }

private:
  QString FMessage;
};

// A database statement failed; the message names the statement's target.
class EDatabaseError : public EError {
public:
  using EError::EError;
};

// The person stopped long work; nothing half-done was kept.
class ECanceled : public EError {
public:
  using EError::EError;
};
