/*
 * Provides the common part of dialogs that move rows between an available and an assigned list. A
 * derived class passes in both lists, calls BuildLists, fills them and shows the dialog. Moves go
 * through Move, which refreshes the buttons, and nothing is stored until SaveAndClose calls the
 * derived Save. However the dialog finishes, it deletes itself, so it must be created with new and
 * not be deleted by its caller.
 */
#include "qmk_dlg_move_lists.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <webui/WBoxLayout.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WTreeView.h>

namespace {

constexpr int kMoveColumnWidth = 44;

struct MoveButton {
  const char* name;
  const char* icon;
  void (qmk_dlg_move_lists::*slot)();
};

// The order is fixed: MoveButtons copies it into moves_, and UpdateButtons addresses the buttons
// by index. A new entry here needs a matching size of moves_ and a rule there.
constexpr MoveButton kMoves[] = {
    {"move_right", "qmv/icons_o/16x16/navigate_right.png", &qmk_dlg_move_lists::MoveToAssigned},
    {"move_left", "qmv/icons_o/16x16/navigate_left.png", &qmk_dlg_move_lists::MoveToAvailable},
    {"move_all_right", "qmv/icons_o/16x16/navigate_right2.png", &qmk_dlg_move_lists::MoveAllToAssigned},
    {"move_all_left", "qmv/icons_o/16x16/navigate_left2.png", &qmk_dlg_move_lists::MoveAllToAvailable},
};

webui::WPushButton* FooterButton(webui::WDialog& dialog, const char* text, const char* icon, const char* name) {
  auto* button = dialog.footer()->addNew<webui::WPushButton>(qmk_loc(*qmk_app::instance(), text));
  button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  return button;
}

}  // namespace

qmk_dlg_move_lists::qmk_dlg_move_lists(const std::string& title, std::unique_ptr<varn_single_list> available,
                                       std::unique_ptr<varn_single_list> assigned)
    : webui::WDialog(title), available_(std::move(available)), assigned_(std::move(assigned)) {}

qmk_dlg_move_lists::~qmk_dlg_move_lists() = default;

std::unique_ptr<webui::WContainerWidget> qmk_dlg_move_lists::MoveButtons() {
  auto buttons = std::make_unique<webui::WContainerWidget>();
  buttons->setMargin(webui::WLength(50), webui::Side::Top);
  // Wide enough for the icon buttons of the theme (20 pixels would cut them).
  buttons->resize(webui::WLength(kMoveColumnWidth), webui::WLength(80));
  for (size_t i = 0; i < moves_.size(); ++i) {
    auto* button = buttons->addNew<webui::WPushButton>();
    button->setObjectName(kMoves[i].name);
    button->setIcon(webui::WLink(kMoves[i].icon));
    button->setInline(false);
    button->clicked().connect(bindSafe(kMoves[i].slot));
    moves_[i] = button;
  }
  return buttons;
}

// Must run once before UpdateButtons or SetListsEnabled, since it creates the move buttons and the
// views they work on.
void qmk_dlg_move_lists::BuildLists(webui::WBoxLayout& row, int width, int height) {
  auto available_view = available_->CreateView();
  available_view->setObjectName("available_list");
  available_view->resize(webui::WLength(width), webui::WLength(height));
  available_view->selectionChanged().connect(bindSafe([this] { UpdateButtons(); }));
  row.addWidget(std::move(available_view), 1);
  row.addWidget(MoveButtons(), 0);
  auto assigned_view = assigned_->CreateView();
  assigned_view->setObjectName("assigned_list");
  assigned_view->setWidth(webui::WLength(width));
  assigned_view->selectionChanged().connect(bindSafe([this] { UpdateButtons(); }));
  row.addWidget(std::move(assigned_view), 1);

  auto* accept_button = FooterButton(*this, "Aceptar", "qmv/icons_o/24x24/ok.png", "accept");
  auto* cancel = FooterButton(*this, "Cancelar", "qmv/icons_o/24x24/close.png", "cancel");
  // Accepting and rejecting both end in finished(), so this one connection covers the clean-up for
  // either way out.
  finished().connect(bindSafe([this] { handleFinish(); }));
  contents()->enterPressed().connect(bindSafe([this] { SaveAndClose(); }));
  accept_button->clicked().connect(bindSafe([this] { SaveAndClose(); }));
  cancel->clicked().connect(bindSafe([this] { reject(); }));
}

// Single moves need a selection in their source list, "all" moves need at least one row. With
// three available rows, none selected, and an empty assigned list, only moves_[2] is enabled.
// While frozen, nothing is touched, so a selection change cannot enable a button again.
void qmk_dlg_move_lists::UpdateButtons() {
  if (ButtonsFrozen()) return;
  moves_[0]->setDisabled(!available_->HasSelection());
  moves_[1]->setDisabled(!assigned_->HasSelection());
  moves_[2]->setDisabled(available_->RowCount() == 0);
  moves_[3]->setDisabled(assigned_->RowCount() == 0);
}

// Sets all four buttons alike, without looking at selection or row counts.
void qmk_dlg_move_lists::SetListsEnabled(bool enabled) {
  available_->view->setDisabled(!enabled);
  assigned_->view->setDisabled(!enabled);
  for (webui::WPushButton* button : moves_) button->setDisabled(!enabled);
}

void qmk_dlg_move_lists::Move(varn_single_list& from, varn_single_list& to, bool all) {
  from.MoveTo(to, all);
  // A move changes the row counts on both sides, so the buttons are worked out again.
  UpdateButtons();
}

// A failed Save leaves the dialog open with its lists as they are. The signal is emitted before
// accept(), because accepting leads to handleFinish and the object may be gone afterwards; no
// member may be used after that call.
void qmk_dlg_move_lists::SaveAndClose() {
  if (!Save()) return;
  saved_.emit();
  accept();
}

// Ends the object's life, so pointers to the dialog held elsewhere are invalid from here on.
void qmk_dlg_move_lists::handleFinish() { delete this; }
