#pragma once
// The technical-data frames: one per kind of data, each bound to a named-value list through
// the data binder; which inputs are open is the core's answer (editor/techinputs.h).
#include <QString>
#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;
class TAggregate;
class TAggregatePart;
class TDataList;

namespace Ui {
class TfrTechDataDim;
class TfrTechDataLV;
class TfrTechDataLK;
class TfrTechDataFan;
} // namespace Ui

class TfrTechDataBase : public QWidget {
  Q_OBJECT
public:
  explicit TfrTechDataBase(QWidget *parent = nullptr);
  ~TfrTechDataBase() override;

  // Binds the frame's controls to `techData`; the rules run only with `eventsEnabled`.
  virtual void BindGui(TDataList &techData, bool eventsEnabled, TAggregatePart *aggPart, TAggregate *agg);
  virtual void TechDataToGui();
  virtual void GuiToTechData();
  // Lets go of the data: the frame no longer reads or writes it.
  void Unbind();

  TDataList *TechData() const { return FTechData; }
  TAggregatePart *AggPart() const { return FAggPart; }
  bool EventsEnabled = false;
  QString TechSuffix; // what the control names carry after the field name

signals:
  // A person changed an input of the frame.
  void Changed(QWidget *sender);

protected:
  // After a change of `sender` (null: showing the data): the inputs the rules switch off are
  // emptied and disabled, the others enabled.
  virtual void DoOnChange(QWidget *sender);
  void ApplyInputRules();
  QComboBox *Combo(const char *field) const;
  void FillFrostProtection();
  void changeEvent(QEvent *event) override;
  virtual void Retranslate() {}

  TAggregate *FAgg = nullptr;
  TAggregatePart *FAggPart = nullptr;
  TDataList *FTechData = nullptr;
};

// The unit's design data.
class TfrTechDataDim : public TfrTechDataBase {
  Q_OBJECT
public:
  explicit TfrTechDataDim(QWidget *parent = nullptr);
  ~TfrTechDataDim() override;

protected:
  void Retranslate() override;

private:
  std::unique_ptr<Ui::TfrTechDataDim> ui;
};

// An air heater's data.
class TfrTechDataLV : public TfrTechDataBase {
  Q_OBJECT
public:
  explicit TfrTechDataLV(QWidget *parent = nullptr);
  ~TfrTechDataLV() override;
  void TechDataToGui() override;

protected:
  void Retranslate() override;

private:
  std::unique_ptr<Ui::TfrTechDataLV> ui;
};

// An air cooler's data.
class TfrTechDataLK : public TfrTechDataBase {
  Q_OBJECT
public:
  explicit TfrTechDataLK(QWidget *parent = nullptr);
  ~TfrTechDataLK() override;
  void TechDataToGui() override;

protected:
  void Retranslate() override;

private:
  std::unique_ptr<Ui::TfrTechDataLK> ui;
};

// A fan's type.
class TfrTechDataFan : public TfrTechDataBase {
  Q_OBJECT
public:
  explicit TfrTechDataFan(QWidget *parent = nullptr);
  ~TfrTechDataFan() override;
  void BindGui(TDataList &techData, bool eventsEnabled, TAggregatePart *aggPart, TAggregate *agg) override;
  void TechDataToGui() override;
  void GuiToTechData() override;

protected:
  void Retranslate() override;

private:
  std::unique_ptr<Ui::TfrTechDataFan> ui;
};
