#pragma once
// The stand-in view of a screen whose contents come later: a heading with the screen's
// title and the text "Pantalla en preparación.", both translated for the session.

#include <string>

namespace webui {
class WContainerWidget;
class WVBoxLayout;
}  // namespace webui

inline constexpr const char* kScreenInPreparationText = "Pantalla en preparación.";

// Adds the view to the layout and returns its container, to which a screen may add more.
webui::WContainerWidget* qmk_add_screen_in_preparation(webui::WVBoxLayout* layout, const std::string& title);
