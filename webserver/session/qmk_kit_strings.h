#pragma once
// The kit's own texts (message-box buttons, a dialog's close button, the calendar's months
// and days, validator messages) in the session's language: in a Spanish session each of the
// kit's keys stands for a Spanish text that qmk_loc gives; other sessions keep the kit's
// English texts.

#include <webui/WLocalizedStrings.h>

class qmk_app;

class qmk_kit_strings : public webui::WLocalizedStrings {
 public:
  // The session outlives its strings: the application holds them.
  explicit qmk_kit_strings(const qmk_app& app) : app_(app) {}

  std::optional<std::string> resolveKey(const std::string& key) override;

 private:
  const qmk_app& app_;
};
