#pragma once
// What a unit's results were calculated from. A digest of every input the calculation reads
// is stored beside the results, so any later process, the window after reopening included,
// can tell current results from stale ones without trusting a mark kept in memory.
#include <QDateTime>
#include <QString>

class TAggregate;

// The inputs the calculation reads: the choices, sizes and flows, the design data, the
// accessories and each section with its technical data, and the program version (its
// product data and models). LCC and energy inputs, free rows and commercial terms are left
// out: they change no calculated figure.
QString CalcInputDigest(TAggregate &aggregate);

// Everything a person can change in the unit, the inputs left out above included: tells
// whether the unit differs from the state it was opened or last saved in.
QString ContentDigest(TAggregate &aggregate);

// The digest stored with the unit's results; empty when there is none (never calculated,
// saved with stale results, or a file from before results carried it).
QString StoredCalcDigest(int aggId);
// Stores it, with when the results were calculated, inside the caller's project transaction;
// an empty digest marks the stored results stale (and forgets the time).
void StoreCalcDigest(int aggId, const QString &digest, const QDateTime &calculated = QDateTime());
// When the stored results were calculated; invalid when not known.
QDateTime StoredCalcDate(int aggId);
