#pragma once
// The trace window of debug mode: an always-on-top tool window in the lower right corner
// of the screen that shows every message logged.
#include "sys/debuglog.h"

#include <QPlainTextEdit>
#include <memory>

class TTraceWindow : public ITraceWindow {
public:
  TTraceWindow();
  ~TTraceWindow() override;
  void AddLine(const QString &line) override;
  bool IsVisible() const override;
  void Show() override;

private:
  std::unique_ptr<QPlainTextEdit> FMemo;
};
