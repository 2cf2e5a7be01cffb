#pragma once
// Octave-band sound: 63, 125, 250, 500, 1000, 2000, 4000, 8000 Hz.
#include "model/aggregate.h"

#include <array>

using TBands = std::array<double, 8>;

// 10·log10 of the summed band powers.
double SumDBA(const TBands &levels);
// The duct-side reduction at one position (compact units only; zeros otherwise).
TBands GetSoundRed(const TAggregate &aggregate, TAirStreamExt position, TAirStream fanStream);
