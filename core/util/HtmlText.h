#pragma once
// Plain text placed inside markup that a screen builds itself.

#include <string>

// The text with &, <, >, " and ' written as entities.
std::string _htmlenc(const std::string& text);
