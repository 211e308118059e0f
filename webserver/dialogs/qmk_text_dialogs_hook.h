#pragma once
// Screens open the regular-expression editor and the variables reference through these hooks:
// the field properties folder fills them at start (screens never include that folder).

#include <functional>
#include <string>

// Runs the editor on `regexp`; true when accepted, the edited text then in `regexp`.
using qmk_regexp_editor_opener = std::function<bool(const std::string& title, std::string& regexp)>;
// Runs the variables reference.
using qmk_variables_dialog_opener = std::function<void(const std::string& title)>;

// Once, before serving.
void qmk_register_text_dialogs(qmk_regexp_editor_opener regexp_editor, qmk_variables_dialog_opener variables);
// False (and `regexp` unchanged) when no folder registered the editor.
bool qmk_show_regexp_editor(const std::string& title, std::string& regexp);
void qmk_show_variables_dialog(const std::string& title);
