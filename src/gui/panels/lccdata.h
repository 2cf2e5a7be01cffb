#pragma once
// The LCC tab's panel: the inputs of the life-cycle cost of the unit, bound to its LCC data.
// Flows, pressures and efficiencies come from the calculated unit and are shown, not edited.
// The panel holds no data of its own; the calculator moves the values.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrLccData;
}
class TAggregate;
class TLccUtils;
struct TLccPanel;

class TfrLccData : public QWidget {
  Q_OBJECT
public:
  TfrLccData(TLccUtils &lccUtils, TAggregate &aggregate, QWidget *parent = nullptr);
  ~TfrLccData() override;

  // Shows the unit's LCC data and the values derived from the unit, then the enabled state.
  void LccDataToGui();
  // Writes the panel into the unit's LCC data.
  void GuiToLccData();
  // Panel → data → panel (after a speed-control efficiency was left).
  void ReloadData();

signals:
  // A person changed an input.
  void Changed();

protected:
  void changeEvent(QEvent *event) override;

private:
  void Bind();
  void UpdateEnabledState();
  void cbVVX_TYPChange();
  TLccPanel ReadPanel() const;
  void ShowPanel(const TLccPanel &panel);

  std::unique_ptr<Ui::TfrLccData> ui;
  TLccUtils &FLccUtils;
  TAggregate &FAggregate;
};
