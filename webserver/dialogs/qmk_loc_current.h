#pragma once
// Translation of a user-interface text for the session of the calling thread; outside a
// session (unit tests) the Spanish text stands.

#include <string>

std::string qmk_loc_current(const std::string& text);
