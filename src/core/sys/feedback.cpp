#include "sys/feedback.h"

#include "sys/errors.h"
#include "sys/translate.h"

void ThrowIfCanceled(const IFeedback &feedback) {
  if (feedback.IsCanceled()) throw ECanceled(Tr("Avbrutet."));
}

IFeedback &Unwatched() {
  static TSilentFeedback silent;
  return silent;
}
