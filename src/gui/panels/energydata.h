#pragma once
// The energy tab's panel: the inputs of the yearly energy calculation of the unit, bound to
// its energy data. The panel holds no data of its own; the calculator moves the values.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrEnergyData;
}
class TAggregate;
class TEnergyUtils;
struct TEnergyPanel;

class TfrEnergyData : public QWidget {
  Q_OBJECT
public:
  TfrEnergyData(TEnergyUtils &energyUtils, TAggregate &aggregate, QWidget *parent = nullptr);
  ~TfrEnergyData() override;

  // Shows the unit's energy data.
  void EnergyDataToGui();
  // Writes the panel into the unit's energy data.
  void GuiToEnergyData();
  // Panel → data → panel.
  void ReloadData();

signals:
  // A person changed an input.
  void Changed();

protected:
  void changeEvent(QEvent *event) override;

private:
  void Bind();
  void cbDTYPChange();
  TEnergyPanel ReadPanel() const;
  void ShowPanel(const TEnergyPanel &panel);

  std::unique_ptr<Ui::TfrEnergyData> ui;
  TEnergyUtils &FEnergyUtils;
  TAggregate &FAggregate;
};
