#pragma once
// Tests a text against a regular expression with the VBScript/JavaScript syntax and defaults:
// case-sensitive, first match only, "$" only at the very end, JavaScript escapes (\uhhhh).

#include <string>

// True when the expression matches somewhere in the text; an invalid expression gives false.
bool RegExpMatch(const std::string& expression, const std::string& text);
