#include "gui/dialogs/progress.h"
#include "gui/startup/formtranslator.h"
#include "sys/translate.h"
#include "ui_progress.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <vector>

namespace {

class TProgressDialog;

// The open progress windows, in opening order, and the window they disable.
struct TProgressRegistry {
  std::vector<TProgressDialog *> Open;
  QPointer<QWidget> MainWindow;
};
TProgressRegistry &Registry() {
  static TProgressRegistry r;
  return r;
}

const QString CancelText = N_("&Avbryt");

// A window of its own (no parent: a child of the disabled main window would be disabled too),
// without close box; the bar and an "Avbryt" button.
class TProgressDialog : public IProgressDialog {
public:
  TProgressDialog(const QString &text, int max) : FWindow(new QWidget(nullptr, WindowFlags())) {
    FWindow->setObjectName("ProgressDialog");
    FWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    FWindow->setWindowTitle(text);
    auto *layout = new QHBoxLayout(FWindow);
    FBar = new QProgressBar(FWindow);
    FBar->setObjectName("pbProgress");
    FBar->setMinimumSize(390, 22);
    FBar->setTextVisible(false);
    FBar->setAccessibleName(text);
    FCancel = new QPushButton(TrMnemonic(CancelText), FWindow);
    FCancel->setObjectName("btnCancel");
    layout->addWidget(FBar, 1);
    layout->addWidget(FCancel);
    QObject::connect(FCancel, &QPushButton::clicked, [this] {
      FCanceled = true;
      FCancel->setEnabled(false);
    });
    SetMax(max);
  }
  ~TProgressDialog() override { delete FWindow; }

  static Qt::WindowFlags WindowFlags() { return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; }

  void Tick(const QString &text) override {
    FWindow->setWindowTitle(text);
    FBar->setAccessibleName(text);
    Tick();
  }
  void Tick() override {
    const int next = FBar->value() < FBar->minimum() ? 1 : FBar->value() + 1;
    // One beyond and back, so the bar is drawn at once rather than animated.
    if (FBar->maximum() > 0) FBar->setValue(std::min(next + 1, FBar->maximum()));
    FBar->setValue(std::min(next, std::max(FBar->maximum(), 0)));
    QCoreApplication::processEvents();
  }
  void Position(int value) override {
    FBar->setValue(value);
    QCoreApplication::processEvents();
  }
  void MaxPosition(int value) override {
    SetMax(value);
    Position(0);
  }
  bool IsCanceled() const override { return FCanceled; }
  QWidget *Window() const override { return FWindow; }

private:
  void SetMax(int max) {
    if (max <= 0)
      FBar->setRange(0, 0); // runs without an end
    else
      FBar->setRange(0, max);
  }

  QWidget *FWindow;
  QProgressBar *FBar;
  QPushButton *FCancel;
  bool FCanceled = false;
};

void Place(QWidget *window) {
  window->adjustSize();
  TProgressRegistry &r = Registry();
  if (!r.Open.empty()) {
    int bottom = 0, left = 0;
    for (const TProgressDialog *d : r.Open) {
      const QRect g = d->Window()->frameGeometry();
      if (g.bottom() + 1 >= bottom) {
        bottom = g.bottom() + 1;
        left = g.left();
      }
    }
    window->move(left, bottom);
    return;
  }
  QRect area;
  if (r.MainWindow && r.MainWindow->isVisible())
    area = r.MainWindow->frameGeometry();
  else if (const QScreen *s = QGuiApplication::primaryScreen())
    area = s->availableGeometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

std::shared_ptr<IProgressDialog> ShowProgress(const QString &text, int max) {
  TProgressRegistry &r = Registry();
  if (r.Open.empty() && r.MainWindow) r.MainWindow->setEnabled(false);
  auto *dialog = new TProgressDialog(text, max);
  Place(dialog->Window());
  r.Open.push_back(dialog);
  dialog->Window()->show();
  QCoreApplication::processEvents();
  return std::shared_ptr<IProgressDialog>(dialog, [](IProgressDialog *d) {
    TProgressRegistry &r = Registry();
    std::erase(r.Open, static_cast<TProgressDialog *>(d));
    delete d;
    if (r.Open.empty() && r.MainWindow) r.MainWindow->setEnabled(true);
  });
}

void SetProgressMainWindow(QWidget *mainWindow) { Registry().MainWindow = mainWindow; }
QWidget *ProgressMainWindow() { return Registry().MainWindow; }
int OpenProgressCount() { return int(Registry().Open.size()); }

void SetControlsEnabled(bool enabled, const QList<QWidget *> &controls) {
  for (QWidget *c : controls) {
    if (!c) continue;
    c->setEnabled(enabled);
    if (qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSpinBox *>(c)) {
      QPalette p = c->palette();
      const QPalette app = QApplication::palette(c);
      p.setColor(QPalette::Base,
                 enabled ? app.color(QPalette::Active, QPalette::Base) : app.color(QPalette::Active, QPalette::Button));
      c->setPalette(p);
    }
  }
}

TfmProgress::TfmProgress(QWidget *owner, const QString &statusText)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::TfmProgress) {
  ui->setupUi(this);
  setWindowModality(Qt::ApplicationModal);
  // The turning arrows show that the work goes on while the bar has nothing to count.
  FAnimationFrame = style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32);
  ui->imgAnimation->setPixmap(FAnimationFrame);
  FAnimation.setInterval(100);
  connect(&FAnimation, &QTimer::timeout, this, [this] {
    FAnimationAngle = (FAnimationAngle + 30) % 360;
    const QSize size = FAnimationFrame.size();
    QPixmap frame(size);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.rotate(FAnimationAngle);
    p.drawPixmap(-size.width() / 2, -size.height() / 2, FAnimationFrame);
    p.end();
    ui->imgAnimation->setPixmap(frame);
  });
  ui->pbProgress->setAccessibleName(Tr("Beräkning utförs..."));
  connect(ui->btnCancel, &QPushButton::clicked, this, &TfmProgress::reject);
  if (!statusText.isEmpty()) {
    FStatusText = statusText;
    ui->lblStatus->setText(statusText);
  }
}

TfmProgress::~TfmProgress() = default;

void TfmProgress::SetStatusText(const QString &statusText) {
  FStatusText = statusText;
  ui->lblStatus->setText(statusText);
  QCoreApplication::processEvents();
}

QString TfmProgress::StatusText() const { return ui->lblStatus->text(); }

void TfmProgress::reject() {
  FCanceled = true;
  ui->btnCancel->setEnabled(false);
}

void TfmProgress::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  FCanceled = false;
  ui->btnCancel->setEnabled(true);
  if (const QScreen *s = screen()) move(s->availableGeometry().center() - rect().center());
  ui->pbProgress->setValue(0);
  FAnimation.start();
  QCoreApplication::processEvents();
}

void TfmProgress::hideEvent(QHideEvent *event) {
  FAnimation.stop();
  QDialog::hideEvent(event);
}

void TfmProgress::closeEvent(QCloseEvent *event) {
  if (event->spontaneous()) { // the close box: a request to stop, the work closes the form
    event->ignore();
    reject();
    return;
  }
  QDialog::closeEvent(event);
}

void TfmProgress::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    ui->retranslateUi(this);
    if (!FStatusText.isEmpty()) ui->lblStatus->setText(FStatusText);
  }
  QDialog::changeEvent(event);
}
