/*
 * Keeps one process-wide opener, built on first use; an empty one yields 0, since calling an empty
 * std::function throws.
 */
#include "qmk_search_dialog_hook.h"

namespace {

qmk_search_dialog_opener& Opener() {
  static qmk_search_dialog_opener opener;
  return opener;
}

}  // namespace

void qmk_register_search_dialog(qmk_search_dialog_opener opener) { Opener() = std::move(opener); }

int qmk_show_search_dialog(const std::string& title, C_Varnex_Batch* batch) {
  return Opener() ? Opener()(title, batch) : 0;
}
