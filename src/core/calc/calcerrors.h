#pragma once
// Failures of a calculation run.
#include "sys/errors.h"

// A calculation failure the user can act on (message translated).
class ECalcError : public EError {
public:
  using EError::EError;
};

// A component maker's library failed to start or answered with a failure state.
class ECalcFatalError : public ECalcError {
public:
  using ECalcError::ECalcError;
};

// A calculation library or one of its entries cannot be bound.
class EDelayedError : public EError {
public:
  using EError::EError;
};
