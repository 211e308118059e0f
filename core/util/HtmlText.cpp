/*
 * Hands the text to the common HtmlEscaped and returns its result.
 */
#include "HtmlText.h"

#include <common/HtmlEscape.h>

std::string _htmlenc(const std::string& text) { return HtmlEscaped(text); }
