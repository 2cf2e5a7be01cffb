#pragma once
// Answers the next modal dialog of a test: waits (bounded) until one is open, hands it to
// the caller's function and records its texts. Used as
//   TDialogAnswer answer([](QWidget *d) { ClickButton(d, "OK"); });
//   QTest::mouseClick(button, Qt::LeftButton);   // opens the dialog
//   EXPECT_TRUE(answer.Text().contains("…"));
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// The visible texts of a dialog's labels, one per line.
inline QString DialogText(QWidget *dialog) {
  QStringList texts;
  for (QLabel *l : dialog->findChildren<QLabel *>())
    if (l->isVisible() && !l->text().isEmpty()) texts << l->text();
  return texts.join("\n");
}

// Presses the button whose caption (without "&") is `caption`; false when there is none.
inline bool ClickButton(QWidget *dialog, const QString &caption) {
  for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
    if (b->isVisible() && QString(b->text()).remove('&') == caption) {
      b->click();
      return true;
    }
  }
  return false;
}

class TDialogAnswer {
public:
  explicit TDialogAnswer(std::function<void(QWidget *)> answer, QWidget *skip = nullptr)
      : FState(std::make_shared<TState>()) {
    FState->Answer = std::move(answer);
    FState->Skip = skip;
    Poll(FState, 0);
  }
  bool Answered() const { return FState->Answered; }
  QString Text() const { return FState->Text; }
  QString Title() const { return FState->Title; }

private:
  struct TState {
    std::function<void(QWidget *)> Answer;
    QPointer<QWidget> Skip;
    bool Answered = false;
    QString Text, Title;
  };
  static void Poll(std::shared_ptr<TState> state, int round) {
    QTimer::singleShot(10, [state, round] {
      QWidget *w = QApplication::activeModalWidget();
      if (w && w != state->Skip) {
        state->Answered = true;
        state->Text = DialogText(w);
        state->Title = w->windowTitle();
        state->Answer(w);
      } else if (round < 500) { // five seconds at most
        Poll(state, round + 1);
      }
    });
  }
  std::shared_ptr<TState> FState;
};
