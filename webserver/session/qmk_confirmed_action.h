#pragma once
// A question to the user and what follows the answer, written once for every screen: the
// kit's message box in the session's language and, on Yes, the action and the row of the
// activity log that records it.

#include <webui/WMessageBox.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct qmk_question {
  // Both translated in the session's language; each "%s" of the translated text then takes
  // the next of `values`, which are shown as they are (the whole text is plain, never markup).
  qmk_question(std::string caption, std::string text, std::vector<std::string> values = {},
               webui::StandardButton buttons = webui::StandardButton::Yes | webui::StandardButton::Cancel)
      : caption(std::move(caption)), text(std::move(text)), values(std::move(values)), buttons(buttons) {}

  std::string caption;
  std::string text;
  std::vector<std::string> values;
  webui::StandardButton buttons;
};

// One row of the activity log, recorded for the signed-in user.
struct qmk_activity_row {
  std::string activity;
  std::string description;
  int code = 1;
  std::string object_id;
  std::string object_type;
};

// The question's text as the box shows it: translated, filled, escaped.
std::string qmk_question_text(const qmk_question& question);

// Asks and waits: true when the answer is Yes.
bool qmk_confirmed(const qmk_question& question);

// Asks; on Yes runs `action`, and when the action reports it was done records `row` (when a
// user is signed in). True when the action was done.
bool qmk_confirm_then_record(const qmk_question& question, const std::function<bool()>& action,
                             const qmk_activity_row& row);
