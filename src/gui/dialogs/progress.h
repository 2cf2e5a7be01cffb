#pragma once
// Progress displays: the stackable progress windows of long work (ShowProgress) and the
// progress form of a calculation (TfmProgress). Both offer "Avbryt", which long work reads
// through IFeedback::IsCanceled.
#include <QDialog>
#include <QPixmap>
#include <QTimer>
#include <QList>
#include <QString>
#include <memory>

class QProgressBar;
class QPushButton;
class QWidget;

namespace Ui {
class TfmProgress;
}

class IProgressDialog {
public:
  virtual ~IProgressDialog() = default;
  // Sets the window caption, then one step.
  virtual void Tick(const QString &text) = 0;
  // One step; the window is painted at once.
  virtual void Tick() = 0;
  virtual void Position(int value) = 0;
  // A new maximum (0 or less: a running bar without an end); the bar restarts at 0.
  virtual void MaxPosition(int value) = 0;
  // True once "Avbryt" was pressed.
  virtual bool IsCanceled() const = 0;
  virtual QWidget *Window() const = 0;
};

// Opens a progress window captioned `text` with `max` steps (0 or less: a running bar). While
// any is open the main window is disabled; new windows stack below the open ones. The window
// closes when the last reference is released.
std::shared_ptr<IProgressDialog> ShowProgress(const QString &text, int max);
// The window that progress windows disable and centre over (the project browser).
void SetProgressMainWindow(QWidget *mainWindow);
QWidget *ProgressMainWindow();
// How many progress windows are open.
int OpenProgressCount();

// Enables or disables the controls; text fields and lists also take the window colour when
// enabled and the button colour when disabled.
void SetControlsEnabled(bool enabled, const QList<QWidget *> &controls);

// The progress form of a calculation: a status text over a running bar.
class TfmProgress : public QDialog {
  Q_OBJECT
public:
  explicit TfmProgress(QWidget *owner = nullptr, const QString &statusText = QString());
  ~TfmProgress() override;
  // Sets the status text and paints it at once.
  void SetStatusText(const QString &statusText);
  QString StatusText() const;
  bool IsCanceled() const { return FCanceled; }
  void ResetCanceled() { FCanceled = false; }

public slots:
  // Escape and "Avbryt" ask the work to stop; the work closes the form.
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  std::unique_ptr<Ui::TfmProgress> ui;
  QTimer FAnimation;
  QPixmap FAnimationFrame;
  int FAnimationAngle = 0;
  bool FCanceled = false;
  bool FClosing = false;
  QString FStatusText;
};
