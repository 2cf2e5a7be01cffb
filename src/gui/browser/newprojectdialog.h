#pragma once
// "Nytt projekt": the new project's name and its user.
#include <QDialog>
#include <memory>

namespace Ui {
class TfmNewProject;
}

class TfmNewProject : public QDialog {
  Q_OBJECT
public:
  explicit TfmNewProject(QWidget *parent = nullptr);
  ~TfmNewProject() override;
  QString ProjectName() const;
  QString UserName() const;

  void accept() override;

protected:
  void changeEvent(QEvent *event) override;

private:
  std::unique_ptr<Ui::TfmNewProject> ui;
};
