#pragma once
// Decoding of the few HTML entities that stored texts carry. Each entity is replaced over
// the whole result of the one before, in a fixed order, so "&amp;lt;" ends as "<".

#include <string>

std::string _htmldec(const std::string& text);
// The same for a text shown by a widget (the kit's strings are UTF-8 text).
std::string _htmldec_ws(const std::string& text);
