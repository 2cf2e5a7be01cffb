#pragma once
// The fan types a unit may be given.
#include "data/lookups.h"

#include <vector>

// The fan type a unit gets when it has none; the compact series is built with it only.
constexpr int DefaultFanType = 3; // the EC plenum fan

// The fan types offered for a series, in fan order.
std::vector<TFanTypeEntry> OfferedFanTypes(int seriesId);
