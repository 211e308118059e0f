/*
 * Keeps one process-wide callback in a function-local static, built on first use, so registering
 * does not depend on initialisation order.
 */
#include "qmk_field_properties_hook.h"

namespace {

qmk_field_properties_opener& Opener() {
  static qmk_field_properties_opener opener;
  return opener;
}

}  // namespace

void qmk_register_field_properties(qmk_field_properties_opener opener) { Opener() = std::move(opener); }

int qmk_show_field_properties(const qmk_field_properties_context& context) { return Opener() ? Opener()(context) : 0; }
