#include "gui/startup/tracewindow.h"

#include <QGuiApplication>
#include <QScreen>

TTraceWindow::TTraceWindow() : FMemo(std::make_unique<QPlainTextEdit>()) {
  FMemo->setObjectName("TraceWindow");
  FMemo->setWindowTitle("Trace");
  FMemo->setReadOnly(true);
  FMemo->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect work = screen->availableGeometry();
    FMemo->setGeometry(screen->geometry().width() - work.width() / 4, (work.height() / 4) * 3, work.width() / 4,
                       work.height() / 4);
  }
}

TTraceWindow::~TTraceWindow() = default;

void TTraceWindow::AddLine(const QString &line) { FMemo->appendPlainText(line); }

bool TTraceWindow::IsVisible() const { return FMemo->isVisible(); }

void TTraceWindow::Show() { FMemo->show(); }
