#include "gui/startup/splashscreen.h"
#include "gui/browser/browsericons.h"
#include "sys/config.h"
#include "sys/paths.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int SplashWidth = 447, SplashHeight = 391, Border = 2;
const char *const DefaultWebAddress = "https://solvo.example";
} // namespace

QString TfmSplash::WebAddress() {
  const QString text =
      Config().Read("CONFIG", "WebAddress", QString::fromLatin1(DefaultWebAddress)).toString().trimmed();
  // The setting is handed to the shell: only a web address is opened.
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) return QString();
  return text;
}

TfmSplash::TfmSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FPicture(new QLabel),
      lblVersion(new QLabel), lblWeb(new QLabel), FTimer(new QTimer(this)) {
  setObjectName("fmSplash");
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false); // the program ends with the browser, splash or not
  setFixedSize(SplashWidth, SplashHeight);
  setWindowTitle(TConfig::GetApplicationName());
  setStyleSheet("TfmSplash { background: #7d8a97; } #pnlSplash { background: white; }");

  auto *panel = new QFrame;
  panel->setObjectName("pnlSplash");
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(Border, Border, Border, Border);
  outer->addWidget(panel);

  // The picture fills the panel; the texts lie over its bottom edge.
  auto *grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  const QSize inner(SplashWidth - 2 * Border, SplashHeight - 2 * Border);
  const qreal ratio = devicePixelRatioF();
  // Rendered at build time for the usual screen; the SVG for any other pixel ratio.
  QPixmap picture(Paths::ResourcesFolder() + "/Icons/splash.bmp");
  if (picture.size() != inner * ratio)
    picture = SvgPicture(Paths::ResourcesFolder() + "/Icons/splash.svg", inner * ratio);
  picture.setDevicePixelRatio(ratio);
  FPicture->setObjectName("imgSplash");
  FPicture->setPixmap(picture);
  FPicture->setAlignment(Qt::AlignCenter);
  grid->addWidget(FPicture, 0, 0, 1, 2);

  QFont small = font();
  small.setPointSize(8);
  lblVersion->setObjectName("lblVersion");
  lblVersion->setFont(small);
  lblVersion->setStyleSheet("color: grey;");
  lblVersion->setText(TConfig::GetApplicationName() + " " + Tr("Version") + " " + TConfig::GetApplicationVersion());
  const QString web = WebAddress();
  lblWeb->setObjectName("lblWeb");
  lblWeb->setFont(small);
  lblWeb->setStyleSheet("color: grey; text-decoration: underline;");
  lblWeb->setText(web);
  lblWeb->setCursor(Qt::PointingHandCursor);
  lblWeb->setVisible(!web.isEmpty());
  for (QLabel *l : {lblVersion, lblWeb}) l->setContentsMargins(8, 0, 8, 6);
  grid->addWidget(lblVersion, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
  grid->addWidget(lblWeb, 0, 1, Qt::AlignRight | Qt::AlignBottom);

  if (QScreen *screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  FTimer->setSingleShot(true);
  FTimer->setInterval(DisplayMs);
  connect(FTimer, &QTimer::timeout, this, &QWidget::close);
}

void TfmSplash::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  FTimer->start();
}

void TfmSplash::mousePressEvent(QMouseEvent *event) {
  if (lblWeb->isVisible() &&
      lblWeb->geometry().contains(lblWeb->parentWidget()->mapFrom(this, event->position().toPoint())))
    ShellOpen("open", lblWeb->text());
  close();
}
