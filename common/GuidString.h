#pragma once
// GUID text: 36 upper-case hexadecimal characters in the 8-4-4-4-12 pattern, no braces.

#include <string>

// A new random (version 4) GUID as GUID text.
std::string NewGuidString();
