/*
 * Translates for the current session; without one, the text stays unchanged.
 */
#include "qmk_loc_current.h"

#include "qmk_app.h"
#include "qmk_loc.h"

std::string qmk_loc_current(const std::string& text) {
  const qmk_app* app = qmk_app::instance();
  return app ? qmk_loc(*app, text) : text;
}
