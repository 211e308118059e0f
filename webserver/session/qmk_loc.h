#pragma once
// Translation of a user-interface text for the session: the Spanish text is the key.

#include <string>

class qmk_app;

std::string qmk_loc(const qmk_app& app, const std::string& text);
