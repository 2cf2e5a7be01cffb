#pragma once
// "Byt namn" of an aggregate: its name and note, with its series shown; OK renames it.
#include "sys/systypes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfmNewAggregate;
}

class TfmNewAggregate : public QDialog {
  Q_OBJECT
public:
  TfmNewAggregate(const TAggregateRec &aggregate, QWidget *parent = nullptr);
  ~TfmNewAggregate() override;
  QString AggregateName() const;
  QString AggregateDesc() const;

  void accept() override;

protected:
  void changeEvent(QEvent *event) override;

private:
  void Retranslate();
  std::unique_ptr<Ui::TfmNewAggregate> ui;
  TAggregateRec FAggregate;
};
