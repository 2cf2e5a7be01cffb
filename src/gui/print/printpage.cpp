#include "gui/print/printpage.h"
#include "ui_printpage.h"

#include "data/inputcheck.h"
#include "gui/dialogs/guifeedback.h"
#include "gui/dialogs/messagedialog.h"
#include "gui/dialogs/progress.h"
#include "gui/view3d/exportpreview.h"
#include "model/aggregate.h"
#include "pricing/pricelist.h"
#include "report/reportprep.h"
#include "session/designsession.h"
#include "reports/reportpreview.h"
#include "reportrunner.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"
#include "sys/systemerror.h"

#include <QApplication>
#include <QRegularExpressionValidator>
#include <QTemporaryDir>
#include <cmath>

namespace {

// The hourglass while the reports are prepared, given back however the work ends.
class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor &) = delete;
  TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// The ordinary cursor while the person answers a dialog of the run (file, preview, printer).
class TPlainCursor {
public:
  TPlainCursor() { QApplication::restoreOverrideCursor(); }
  ~TPlainCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  TPlainCursor(const TPlainCursor &) = delete;
  TPlainCursor &operator=(const TPlainCursor &) = delete;
};

class TPrintFront : public IReportFront {
public:
  explicit TPrintFront(QWidget *parent) : FFront(parent) {}
  QString ChooseOutputFile(const QString &proposed, TOutputMethod method) override {
    const TPlainCursor plain;
    return FFront.ChooseOutputFile(proposed, method);
  }
  void ShowPreview(const QString &pdfFile, const TReportDocument &doc) override {
    const TPlainCursor plain;
    FFront.ShowPreview(pdfFile, doc);
  }
  void Print(const TReportDocument &doc) override {
    const TPlainCursor plain;
    FFront.Print(doc);
  }
  void FileWritten(const QString &path) override { FFront.FileWritten(path); }

private:
  TGuiReportFront FFront;
};

// Removes the run's picture files when the run ends, also when a step failed.
class TPictureCleanup {
public:
  explicit TPictureCleanup(const TReportData &data) : FData(data) {}
  ~TPictureCleanup() { DeleteReportPictures(FData); }
  TPictureCleanup(const TPictureCleanup &) = delete;
  TPictureCleanup &operator=(const TPictureCleanup &) = delete;

private:
  const TReportData &FData;
};

QString WholeNumberText(double value) { return value == 0 ? QString() : QString::number(std::llround(value)); }

} // namespace

TPrintPage::TPrintPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TPrintPage>()) {
  ui->setupUi(this);
  setObjectName("pnlPrint");
  ui->edDiscount->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this));
  ui->edShipping->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,8}"), this));
  ui->edLoadMeter->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,7}([.,][0-9]{0,2})?"), this));
  for (QCheckBox *box : ReportBoxes()) connect(box, &QCheckBox::toggled, this, &TPrintPage::UpdatePrintButton);
  connect(ui->btnPrint, &QPushButton::clicked, this, &TPrintPage::PrintReports);
  connect(ui->btn3DModel, &QPushButton::clicked, this, [this] {
    if (TAggregate *a = HostAggregate())
      TdlgExportPreviewAggregate::Open(*a, window(), FHost.Session ? FHost.Session() : nullptr);
  });
  ApplyFeatures();
  UpdatePrintButton();
}

TPrintPage::~TPrintPage() = default;

std::vector<QCheckBox *> TPrintPage::ReportBoxes() const {
  // In the order of the report types.
  return {ui->chkMaterial, ui->chkKalkyl, ui->chkTechnical, ui->chkMattSkiss,
          ui->chkLcc,      ui->chkEnergy, ui->chkEkodesign, ui->chkFanCurve};
}

std::vector<QRadioButton *> TPrintPage::OutputButtons() const {
  return {ui->rbPreview, ui->rbPdf, ui->rbRtf, ui->rbTxt, ui->rbPrinter, ui->rbMail};
}

namespace {
// What each output button stands for, in the order of OutputButtons.
const TOutputMethod OutputMethods[] = {omPreview, omPdf, omRtf, omTxt, omPrint, omMail};
} // namespace

// The price group and the cost calculation follow the price mode, LCC and energy their switches.
void TPrintPage::ApplyFeatures() {
  ui->grpPrice->setVisible(Config().PriceMode());
  ui->chkKalkyl->setVisible(Config().PriceMode());
  ui->chkLcc->setVisible(Config().LccEnabled());
  ui->chkEnergy->setVisible(Config().EnergyEnabled());
  for (QCheckBox *box : ReportBoxes())
    if (box->isHidden()) box->setChecked(false);
}

void TPrintPage::UpdatePrintButton() { ui->btnPrint->setEnabled(!CheckedReports().empty()); }

TReportTypes TPrintPage::CheckedReports() const {
  TReportTypes types;
  const std::vector<QCheckBox *> boxes = ReportBoxes();
  for (size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i]->isChecked()) types.insert(TReportType(i));
  return types;
}

TOutputMethod TPrintPage::OutputMethod() const {
  const std::vector<QRadioButton *> buttons = OutputButtons();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]->isChecked()) return OutputMethods[i];
  return omPreview;
}

void TPrintPage::AggregateToGui() {
  TAggregate *a = HostAggregate();
  if (!a) return;
  ShowRememberedChoices();
  ui->edDiscount->setText(WholeNumberText(a->PriceDiscountPercent()));
  ui->edShipping->setText(WholeNumberText(a->ShippingCost()));
  ui->edLoadMeter->setText(a->CostPerLoadMeter() == 0 ? QString() : FormatFloat("0.##", a->CostPerLoadMeter()));
}

// The unit's choices of its last print; reports whose feature is off stay unticked.
void TPrintPage::ShowRememberedChoices() {
  TDesignSession *session = FHost.Session ? FHost.Session() : nullptr;
  const std::optional<TPrintChoices> choices = session ? session->RememberedPrintChoices() : std::nullopt;
  if (!choices) return;
  const std::vector<QCheckBox *> boxes = ReportBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(!boxes[i]->isHidden() && choices->Reports.count(TReportType(i)));
  const std::vector<QRadioButton *> buttons = OutputButtons();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (OutputMethods[i] == choices->Method) buttons[i]->setChecked(true);
}

void TPrintPage::RememberChoices() const {
  if (TDesignSession *session = FHost.Session ? FHost.Session() : nullptr)
    session->RememberPrintChoices({CheckedReports(), OutputMethod()});
}

bool TPrintPage::GuiToAggregate() {
  TAggregate *a = HostAggregate();
  if (!a) return true;
  RememberChoices();
  // An empty field is none; anything else must be a number of the field's range.
  const auto number = [](const QLineEdit *field, const QString &label, const TNumberRange &range) {
    const QString text = field->text().trimmed();
    return text.isEmpty() ? 0.0 : ParseNumberInput(label, text, range);
  };
  try {
    a->SetPriceDiscountPercent(number(ui->edDiscount, Tr("Rabatt"), InputRanges::DiscountPercent));
    a->SetShippingCost(number(ui->edShipping, Tr("Frakt"), InputRanges::ShippingCost));
    a->SetCostPerLoadMeter(number(ui->edLoadMeter, Tr("Kostnad per flakmeter"), InputRanges::CostPerLoadMeter));
  } catch (const EError &e) {
    ShowError(e.Message());
    AggregateToGui();
    return false;
  }
  return true;
}

TAggregate *TPrintPage::HostAggregate() const {
  TDesignSession *session = FHost.Session ? FHost.Session() : nullptr;
  return session ? &session->Aggregate() : nullptr;
}

void TPrintPage::PrintReports() {
  TDesignSession *session = FHost.Session ? FHost.Session() : nullptr;
  const TReportTypes types = CheckedReports();
  if (!session || types.empty()) return;
  if (!GuiToAggregate()) return; // the choices are remembered there
  // 1. Current results, or a calculation now: old figures are never printed beside new inputs.
  if (FHost.NeedsCalculation && FHost.NeedsCalculation()) {
    const int answer = MessageDialog(Tr("Beräkningar har inte utförts. Vill du göra det nu?"),
                                     {Tr("Beräkna nu"), Tr("Avbryt")}, diQuestion);
    if (answer != 0 || !FHost.Calculate || !FHost.Calculate()) return;
  }
  // 2. The cost calculation from an outdated price list only when the person wants it.
  if (types.count(rtKalkyl) && !IsPriceListValid()) {
    const int answer =
        MessageDialog(Tr("Prislistans giltighetsdatum har passerats."),
                      Tr("Prislistan är gammal, du bör läsa in en nyare via menyn Vertyg > Läs in prislista."),
                      {Tr("Använd gamla prislistan"), Tr("Avbryt")}, diWarning);
    if (answer != 0) return;
  }
  QString error;
  {
    const TWaitCursor wait;
    if ((types.count(rtMaterial) || types.count(rtKalkyl)) && FHost.EnsureVariantsShown) FHost.EnsureVariantsShown();
    // The pictures of one run in a folder of their own (removed with the folder as well).
    QTemporaryDir pictures(GetTempFolder() + "SolvoPrint_XXXXXX");
    TReportData data;
    const TPictureCleanup cleanup(data);
    try {
      if (!pictures.isValid())
        throw EError(CannotWriteFile(pictures.path(), pictures.errorString()));
      {
        TfmProgress progress(window(), Tr("Förbereder utskrift..."));
        progress.setWindowTitle(Tr("Utskrift"));
        progress.show();
        TGuiFeedback feedback(window(), &progress);
        data = session->PrepareReports(types, OutputMethod(), pictures.path() + "/", feedback);
        progress.close();
      }
      TPrintFront front(window());
      RunReports(session->Aggregate(), data, front);
    } catch (const ECanceled &) {
      // A stop asked for by the person needs no message.
    } catch (const EError &e) {
      error = e.Message();
    }
  }
  if (!error.isEmpty()) ShowError(error);
}

void TPrintPage::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) ui->retranslateUi(this);
  QWidget::changeEvent(event);
}
