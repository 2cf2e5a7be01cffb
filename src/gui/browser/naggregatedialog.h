#pragma once
// "Nytt aggregat": the name of a new aggregate; OK creates it in the project (series 2) with its
// defaults, the row and its data in one transaction as solvo-cli's agg new does.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TfmNAggregate;
}

class TfmNAggregate : public QDialog {
  Q_OBJECT
public:
  TfmNAggregate(const QString &project, QWidget *parent = nullptr);
  ~TfmNAggregate() override;
  QString AggregateName() const;
  int NewSerieId() const { return FNewSerieID; }

  void accept() override;

protected:
  void changeEvent(QEvent *event) override;

private:
  std::unique_ptr<Ui::TfmNAggregate> ui;
  QString FProject;
  int FNewSerieID = 0;
};
