#pragma once
// Modal dialogs that ask for one or two short texts: each a label, its field (starting with
// the value given) and, when not empty, a help text; "Aceptar" and "Cancelar". An entry must
// match the whole of its pattern. Key releases in the (first) field enable "Aceptar" only
// while that field's entry matches; a click on it accepts unless an entry is invalid (an empty
// entry is not invalid but empty, so one left untouched is accepted); Enter accepts only when
// every entry matches. Escape cancels. True
// with the values replaced when accepted, false with them unchanged otherwise. Callers
// translate the texts; they are shown as plain text.

#include <string>

bool show_input_text_dialog(const std::string& title, const std::string& label, const std::string& help,
                            std::string& value, const std::string& pattern);
bool show_input_two_texts_dialog(const std::string& title, const std::string& label1, const std::string& help1,
                                 std::string& value1, const std::string& label2, const std::string& help2,
                                 const std::string& pattern1, const std::string& pattern2, std::string& value2);
