/*
 * Holds the two registered openers in one place and forwards each call to its opener, or does
 * nothing when it is not set.
 */
#include "qmk_text_dialogs_hook.h"

namespace {

struct Openers {
  qmk_regexp_editor_opener regexp_editor;
  qmk_variables_dialog_opener variables;
};

Openers& Registered() {
  // Built on first use, so registering works however early in the program's start it happens.
  static Openers openers;
  return openers;
}

}  // namespace

void qmk_register_text_dialogs(qmk_regexp_editor_opener regexp_editor, qmk_variables_dialog_opener variables) {
  Registered() = {std::move(regexp_editor), std::move(variables)};
}

bool qmk_show_regexp_editor(const std::string& title, std::string& regexp) {
  // An empty std::function throws when called, so it is tested first.
  return Registered().regexp_editor && Registered().regexp_editor(title, regexp);
}

void qmk_show_variables_dialog(const std::string& title) {
  if (Registered().variables) Registered().variables(title);
}
