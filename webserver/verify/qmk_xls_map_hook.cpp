/*
 * Keeps one hook for the whole process in a function-local static and forwards calls to it; an
 * unset callback gives an empty path or no action.
 */
#include "qmk_xls_map_hook.h"

namespace {

qmk_xls_map_hook& Hook() {
  static qmk_xls_map_hook hook;
  return hook;
}

}  // namespace

void qmk_register_xls_map(qmk_xls_map_hook hook) { Hook() = std::move(hook); }

std::string qmk_xls_attachment(const varn_item& document) {
  return Hook().attachment ? Hook().attachment(document) : std::string();
}

void qmk_edit_xls_map_from_panel(C_Varnex_Batch& batch, varn_item& document, const std::string& attachment) {
  if (Hook().edit) Hook().edit(batch, document, attachment);
}
