#include "calc/electrical.h"
#include "data/datamodule.h"
#include "model/domainfacts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double PhaseVoltage = 230, LineVoltage = 400; // V
constexpr double SinglePhaseLimit = 16;                 // A: above it a unit takes three phases
constexpr std::array<int, 12> FuseSizes{10, 13, 16, 20, 25, 35, 50, 63, 80, 100, 125, 160};

} // namespace

bool FindElectricHeater(int seriesId, const QString &size, TElectricHeaterData &heater) {
  const QList<QSqlRecord> rows = dmData().SysRows(
      "select EFFEKT, STEG, FASER from EL_HEATER where AGG_SERIE = ? and AGG_SIZE = ?", {seriesId, size});
  if (rows.isEmpty()) return false;
  const QSqlRecord &q = rows.first();
  heater.Rating = q.value(0).toDouble();
  heater.Steps = q.value(1).toInt();
  heater.Phases = q.value(2).toInt() == 3 ? 3 : 1;
  return heater.Rating > 0;
}

TElectricLoad HeaterLoad(double rating, int phases) {
  if (phases == 3) return {rating * 1000 / (std::sqrt(3.0) * LineVoltage), 3};
  return {rating * 1000 / PhaseVoltage, 1};
}

QString TElectricalSupply::Text() const {
  if (Phases == 0) return QString();
  return QString("%1, %2AT").arg(Phases == 3 ? "3N~400V" : "1N~230V").arg(Fuse);
}

TElectricalSupply RecommendedSupply(const std::vector<TElectricLoad> &loads) {
  TElectricalSupply supply;
  if (loads.empty()) return supply;
  double singlePhase = 0;
  bool threePhase = false;
  std::vector<double> singles;
  std::array<double, 3> phase{};
  for (const TElectricLoad &l : loads) {
    if (l.Phases == 3) {
      threePhase = true;
      for (double &p : phase) p += l.Current;
    } else {
      singlePhase += l.Current;
      singles.push_back(l.Current);
    }
  }
  if (!threePhase && singlePhase <= SinglePhaseLimit) {
    supply.Phases = 1;
    supply.Current = singlePhase;
  } else {
    std::sort(singles.begin(), singles.end(), std::greater<>());
    for (const double current : singles) *std::min_element(phase.begin(), phase.end()) += current;
    supply.Phases = 3;
    supply.Current = *std::max_element(phase.begin(), phase.end());
  }
  const auto fuse = std::find_if(FuseSizes.begin(), FuseSizes.end(), [&](int f) { return f >= supply.Current - 1e-9; });
  supply.Fuse = fuse != FuseSizes.end() ? *fuse : FuseSizes.back();
  return supply;
}

TElectricalSupply RecommendedSupply(const TAggregate &aggregate) {
  std::vector<TElectricLoad> loads;
  for (const TAirStream stream : {AsIn, AsOut}) {
    const TAggregatePart *fan = aggregate.FindPart(ptFan, stream);
    const TDataList *calc = fan ? fan->CalcData() : nullptr;
    if (!calc || !calc->CurrentRow()) continue;
    const double current = calc->AsFloatDef("MAMP", 0);
    if (!(current > 0)) continue;
    const int phases = calc->AsFloatDef("MVOLT", PhaseVoltage) >= LineVoltage - 1 ? 3 : 1;
    for (int i = 0, n = std::max(1, calc->AsIntegerDef("FAN_COUNT", 1)); i < n; ++i) loads.push_back({current, phases});
  }
  if (loads.empty()) return {};
  TElectricHeaterData heater;
  if (aggregate.HeaterType() == HeaterElectric && aggregate.FindPart(ptHeater, AsIn) &&
      FindElectricHeater(aggregate.SeriesId(), aggregate.Size(), heater))
    loads.push_back(HeaterLoad(heater.Rating, heater.Phases));
  return RecommendedSupply(loads);
}
