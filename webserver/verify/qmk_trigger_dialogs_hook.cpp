#include "qmk_trigger_dialogs_hook.h"

namespace {

qmk_trigger_properties_opener& Opener() {
  static qmk_trigger_properties_opener opener;
  return opener;
}

}  // namespace

void qmk_register_trigger_properties(qmk_trigger_properties_opener opener) { Opener() = std::move(opener); }

int qmk_show_trigger_properties(qmk_trigger_properties_context& context) { return Opener() ? Opener()(context) : 0; }
