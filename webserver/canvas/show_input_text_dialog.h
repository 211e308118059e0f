#pragma once
// A modal dialog that asks for one short text: a label, the field (starting with `value`)
// and, when not empty, a help text; "Aceptar" and "Cancelar". The entry must match the
// whole `pattern`; key releases enable "Aceptar" only while it does, and a click on it
// accepts unless the entry is invalid (an untouched empty entry is accepted). Escape
// cancels. True with `value` replaced when accepted, false with it unchanged otherwise.
// Callers translate the texts; they are shown as plain text.

#include <string>

bool show_input_text_dialog(const std::string& title, const std::string& label, const std::string& help,
                            std::string& value, const std::string& pattern);
