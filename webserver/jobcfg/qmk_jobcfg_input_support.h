#pragma once
// What the sections of the job's input page share inside this folder.

#include <string>

// The trace module of the page's members.
inline constexpr const char* kInputTrace = "varn_qmv.exe";

// The text in the session's language.
std::string InputLoc(const std::string& text);

// The looked-up text with its "%s" replaced by the value, escaped (for rich text).
std::string InputLocWith(const std::string& text, const std::string& value);

// Tells that the text typed into a field was refused: the message box "Error" with "El valor
// '%s' no es válido" naming the text, and one OK button.
void RefuseInputValue(const std::string& text);
