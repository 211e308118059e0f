#pragma once
// Replaces the whole page by a centred panel with a title, a message and optionally one
// button that leads on. The page does not refer to this object: create it, Show, drop it.

#include <webui/WObject.h>

#include <string>

class qmk_error_screen : public webui::WObject {
 public:
  qmk_error_screen() = default;

  // The button goes to `target` (an internal path; "/" when empty), captioned `button_text`
  // or else the translation of "Volver"; with `redirect` it reloads the page through the
  // server (a new session) instead of switching paths in this one. The message is rich text.
  void Show(const std::string& title, const std::string& message, const std::string& target,
            const std::string& button_text, int show_button, int redirect);
};
