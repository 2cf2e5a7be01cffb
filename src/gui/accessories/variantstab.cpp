#include "gui/accessories/variantstab.h"
#include "gui/accessories/accframes.h"
#include "gui/accessories/selectspjall.h"
#include "editor/aggregateeditor.h"
#include "gui/dialogs/messagedialog.h"
#include "model/aggregate.h"
#include "sys/errors.h"
#include "sys/translate.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const char *const NoVariantsText = N_("Aggregatserien har inga tillbehör att välja här. Spjällen väljs med "
                                      "knappen Spjäll på fliken Konfiguration.");
}

template <typename F> bool TVariantsTab::Guarded(F &&step) {
  try {
    step();
    return true;
  } catch (const EError &e) {
    ShowError(e.Message());
    return false;
  }
}

TVariantsTab::TVariantsTab(TAggregateEditor &editor, bool newAggregate, QWidget *parent)
    : QWidget(parent), FEditor(editor) {
  setObjectName("frVariants");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (editor.Aggregate().IsCompactSeries()) {
    frAccData = new TfrAccQva(editor, this);
    frAccData->setObjectName("frAccData");
    layout->addWidget(frAccData);
  } else {
    lblNoVariants = new QLabel(Tr(NoVariantsText), this);
    lblNoVariants->setObjectName("lblNoVariants");
    lblNoVariants->setWordWrap(true);
    layout->addWidget(lblNoVariants);
  }
  layout->addStretch(1);
  // Not on the tab: the damper dialog takes it while it is open.
  frAccSpjData = new TfrAccSpj(editor, this);
  frAccSpjData->setObjectName("frAccSpjData");
  frAccSpjData->hide();
  Guarded([&] {
    for (TfrAccDataBase *frame :
         {static_cast<TfrAccDataBase *>(frAccData), static_cast<TfrAccDataBase *>(frAccSpjData)})
      if (frame) {
        frame->LoadRefAccGui();
        frame->AccessoriesToGui();
      }
    // A new unit's presets were set when it was opened: shown, not set again.
    if (newAggregate) ShowAccessories();
  });
}

TVariantsTab::~TVariantsTab() = default;

bool TVariantsTab::ShowAccessories() {
  return Guarded([&] {
    if (frAccData) frAccData->AccessoriesToGui();
    frAccSpjData->AccessoriesToGui();
  });
}

bool TVariantsTab::Enter() {
  const bool ok = ShowAccessories();
  FShown = true;
  return ok;
}

bool TVariantsTab::ReadBack() {
  return Guarded([&] {
    if (frAccData) frAccData->GuiToAccessories();
  });
}

bool TVariantsTab::ChooseDampers(QWidget *dialogParent) {
  TfmSelectSpjall dialog(dialogParent);
  dialog.HoldFrame(frAccSpjData);
  bool ok = Guarded([&] { frAccSpjData->AccessoriesToGui(); });
  dialog.exec();
  dialog.ReleaseFrame(frAccSpjData, this);
  // Each changed damper regenerates the unit through the editor.
  ok = Guarded([&] { frAccSpjData->GuiToAccessories(); }) && ok;
  return ok;
}

void TVariantsTab::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange && lblNoVariants) lblNoVariants->setText(Tr(NoVariantsText));
  QWidget::changeEvent(event);
}
