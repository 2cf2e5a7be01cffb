#pragma once
// Life-cycle cost by the ENEU2000 method: the present value of the fans' electricity and of
// the heat the heat recovery leaves for the heater over a calculation period, added to the
// tender price with a weighting factor. Inputs and results live in the aggregate's LCC data.
#include <QMap>
#include <QString>
#include <utility>

class TAggregate;
class TDataList;

// The data side of the LCC panel: what its fields show (flows in the shown flow unit) and
// its three choices.
struct TLccPanel {
  QMap<QString, double> Numbers;
  int TgufIndex = 0;        // "20", "22"
  bool ConstantFlow = true; // "Konstant flöde" / "Variabelt flöde"
  int VvxTypeIndex = 4;     // "R", "P", "B", "V", "Ingen återvinning"
};

class TLccUtils {
public:
  explicit TLccUtils(TAggregate &aggregate) : fAggregate(aggregate) {}

  // Computes the results into the LCC data; raises EError on missing or unusable input.
  void CalcLcc();
  // Writes LCC_REP_DATA in the temporary database and "LccChart.svg" (with a chart writer).
  void PrepareLccReport();

  void LccDataToGui(TLccPanel &panel);
  void GuiToLccData(const TLccPanel &panel);

  // (1 − (1 + r/100)^−n) / (r/100); n when r is 0.
  static double PresentValueFactor(double years, double ratePercent);
  // (base, increment) degree-hours from LCC_GRADTIM, interpolated in η and mean temperature.
  static std::pair<int, int> LccDegreeHours(const QString &key, int tguf, double tgut, double tm, double eta);

  QString ChartFileName;

private:
  double Set(TDataList &lcc, const char *key, double value, bool round = true);
  TAggregate &fAggregate;
};

// The panel's starting values of a list never edited (DRIFT empty).
extern const QMap<QString, double> LccPanelDefaults;
