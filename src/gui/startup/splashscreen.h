#pragma once
// The splash screen of start-up: the product picture with the program's version and the
// maker's web address; it closes itself after three seconds or when clicked, and frees itself.
#include <QWidget>

class QLabel;
class QTimer;

class TfmSplash : public QWidget {
  Q_OBJECT
public:
  static constexpr int DisplayMs = 3000;
  TfmSplash();
  // The address shown, from the setting CONFIG\WebAddress; only http and https are shown.
  static QString WebAddress();

protected:
  void showEvent(QShowEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  QLabel *FPicture;
  QLabel *lblVersion;
  QLabel *lblWeb;
  QTimer *FTimer;
};
