/*
 * Connects the workspace to four dialogs through registered openers. Each register function moves
 * its opener into a process-wide slot, and the matching show function calls it or returns 0 when
 * the slot is empty. Contexts go by reference, so what a dialog writes there reaches the caller.
 */
#include "qmk_trigger_dialogs_hook.h"

namespace {

template <typename Opener>
Opener& Registered() {
  // Each opener type has its own static. Two hooks with the same std::function signature would
  // share one slot and overwrite each other.
  static Opener opener;
  return opener;
}

}  // namespace

void qmk_register_trigger_properties(qmk_trigger_properties_opener opener) {
  Registered<qmk_trigger_properties_opener>() = std::move(opener);
}

int qmk_show_trigger_properties(qmk_trigger_properties_context& context) {
  auto& opener = Registered<qmk_trigger_properties_opener>();
  return opener ? opener(context) : 0;
}

void qmk_register_anchor_trigger(qmk_anchor_trigger_opener opener) {
  Registered<qmk_anchor_trigger_opener>() = std::move(opener);
}

int qmk_show_anchor_trigger(qmk_anchor_trigger_context& context) {
  auto& opener = Registered<qmk_anchor_trigger_opener>();
  return opener ? opener(context) : 0;
}

void qmk_register_itag_dialog(qmk_itag_dialog_opener opener) {
  Registered<qmk_itag_dialog_opener>() = std::move(opener);
}

int qmk_show_itag_dialog(const std::string& title, qmk_indexview_app* workspace, varn_user_field_info* field,
                         const std::string& text) {
  auto& opener = Registered<qmk_itag_dialog_opener>();
  return opener ? opener(title, workspace, field, text) : 0;
}

void qmk_register_itag_candidates(qmk_itag_candidates_opener opener) {
  Registered<qmk_itag_candidates_opener>() = std::move(opener);
}

int qmk_show_itag_candidates(qmk_itag_candidates_context& context) {
  auto& opener = Registered<qmk_itag_candidates_opener>();
  return opener ? opener(context) : 0;
}
