#include "model/fantypes.h"
#include "model/domainfacts.h"

#include <algorithm>

std::vector<TFanTypeEntry> OfferedFanTypes(int seriesId) {
  std::vector<TFanTypeEntry> types = GetFanTypes();
  if (seriesId == CompactSeries) std::erase_if(types, [](const TFanTypeEntry &t) { return t.Id != DefaultFanType; });
  return types;
}
