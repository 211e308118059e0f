#pragma once
// What the report builder's files share: the session and its translations.

#include <webserver/session/qmk_app.h>

#include <string>

namespace qmk_report_screen {

qmk_app& App();
// The session's translation of a Spanish key.
std::string Loc(const std::string& text);

}  // namespace qmk_report_screen
