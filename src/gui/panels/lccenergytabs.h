#pragma once
// The LCC and energy tabs of the main aggregate window: their calculators (made when the
// features are on) and their panels (made on first entry to the tab, in place of the tab's
// placeholder). Freed before the aggregate they show.
#include <QObject>
#include <memory>

class QWidget;
class TAggregate;
class TEnergyUtils;
class TLccUtils;
class TfrEnergyData;
class TfrLccData;

class TLccEnergyTabs : public QObject {
  Q_OBJECT
public:
  TLccEnergyTabs(TAggregate &aggregate, QWidget *lccPage, QWidget *energyPage, QObject *parent = nullptr);
  ~TLccEnergyTabs() override;

  // Entering a tab shows the aggregate's values (making the panel the first time); leaving it
  // takes them. Other pages are not theirs. An error is shown; the window stays as it was.
  void Enter(QWidget *page);
  void Leave(QWidget *page);

  TfrLccData *LccPanel() const { return frLccData; }
  TfrEnergyData *EnergyPanel() const { return frEnergyData; }

signals:
  // A person changed an input of a panel.
  void Changed();

private:
  void Place(QWidget *page, QWidget *panel);

  TAggregate &FAggregate;
  QWidget *FLccPage, *FEnergyPage;
  std::unique_ptr<TLccUtils> FLccUtils;
  std::unique_ptr<TEnergyUtils> FEnergyUtils;
  TfrLccData *frLccData = nullptr;
  TfrEnergyData *frEnergyData = nullptr;
};
