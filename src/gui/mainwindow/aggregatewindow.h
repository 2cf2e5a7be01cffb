#pragma once
// The main aggregate window: one aggregate designed on its tabs.
#include <QMainWindow>

class TfMain : public QMainWindow {
  Q_OBJECT
public:
  // Opened by the project browser, which it hides while it is open and shows again on closing.
  TfMain(int serieId, int aggId, const QString &projectName, const QString &aggregateName, QWidget *browser);
  ~TfMain() override;

signals:
  // After the aggregate has been let go for a language change: the browser changes the
  // language, frees this window and opens the aggregate again.
  void LanguageChangeRequested(int languageIndex);

private:
  QWidget *FBrowser;
};
