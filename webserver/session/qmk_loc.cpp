/*
 * Forwards to the session's application, which does the translating.
 */
#include "qmk_loc.h"

#include "qmk_app.h"

std::string qmk_loc(const qmk_app& app, const std::string& text) { return app._loc(text); }
