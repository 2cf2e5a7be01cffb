#pragma once
// "Nytt aggregat": the name of a new aggregate; OK creates it in the project (series 2).
#include <QDialog>
#include <memory>

namespace Ui {
class TfmNAggregate;
}

class TfmNAggregate : public QDialog {
  Q_OBJECT
public:
  TfmNAggregate(int projId, QWidget *parent = nullptr);
  ~TfmNAggregate() override;
  QString AggregateName() const;
  int NewAggregateId() const { return FNewAggId; }
  int NewSerieId() const { return FNewSerieID; }

  void accept() override;

protected:
  void changeEvent(QEvent *event) override;

private:
  std::unique_ptr<Ui::TfmNAggregate> ui;
  int FProjId;
  int FNewAggId = 0;
  int FNewSerieID = 0;
};
