#pragma once
// The plain text shown where a screen or page is not built into this program.

#include <string>

class qmk_app;

namespace webui {
class WVBoxLayout;
}

inline constexpr const char* kScreenMissingText = "Pantalla no disponible.";

// Into the dispatcher's layout, under the header.
void qmk_add_screen_missing(qmk_app& app, webui::WVBoxLayout* layout);
// As the whole page.
void qmk_show_screen_missing(qmk_app& app);
