#pragma once
// The technical-data tab of one aggregate: the design data, then a frame per heater and fan
// section in air-flow order, supply in the left column and extract in the right, and the
// "Beräkna" button.
#include <QWidget>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TAggregate;
class TfrTechDataBase;
class TfrTechDataDim;

class TTechDataPage : public QWidget {
  Q_OBJECT
public:
  explicit TTechDataPage(QWidget *parent = nullptr);
  ~TTechDataPage() override;

  // Binds the design data and rebuilds the section frames (on entering the tab and after each
  // calculation); every frame then shows its data.
  void Build(TAggregate &agg);
  // Every frame writes its inputs into its list (on leaving the tab, before calculating and
  // before saving).
  void GuiToTechData();

  TfrTechDataDim *DimFrame() const { return FDimFrame; }
  const std::vector<TfrTechDataBase *> &SectionFrames() const { return FSectionFrames; }
  QPushButton *CalcButton() const { return FCalcButton; }

signals:
  // A person changed an input: the aggregate needs recalculation.
  void Changed();
  void CalculateRequested();

protected:
  void changeEvent(QEvent *event) override;

private:
  void Retranslate();
  TAggregate *FAgg = nullptr;
  TfrTechDataDim *FDimFrame;
  QLabel *FSupplyHeading;
  QLabel *FExtractHeading;
  QVBoxLayout *FSupplyColumn;
  QVBoxLayout *FExtractColumn;
  QPushButton *FCalcButton;
  std::vector<TfrTechDataBase *> FSectionFrames;
};
