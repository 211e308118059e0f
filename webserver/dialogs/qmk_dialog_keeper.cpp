/*
 * Keeps the dialogs in a vector and finds the one to destroy by its address; an address it does
 * not hold changes nothing.
 */
#include "qmk_dialog_keeper.h"

#include <webui/WDialog.h>

#include <algorithm>

// Constructor and destructor are defined here, where WDialog is a complete type, as the
// unique_ptrs need to delete it.
qmk_dialog_keeper::qmk_dialog_keeper() = default;

qmk_dialog_keeper::~qmk_dialog_keeper() = default;

void qmk_dialog_keeper::Keep(std::unique_ptr<webui::WDialog> dialog) { dialogs_.push_back(std::move(dialog)); }

void qmk_dialog_keeper::Drop(webui::WDialog* dialog) {
  std::erase_if(dialogs_, [dialog](const auto& kept) { return kept.get() == dialog; });
}
