#pragma once
// The icon picker: every 24x24 icon of the docroot ("qmv/icons_o/24x24/*.png") as a grid of
// buttons, nine to a row. Modal; returns the clicked icon's file name ("<title>.png"), or
// `current` when the dialog was closed without a click (Escape, Enter, "Cerrar").

#include <string>

std::string select_icon_dialog(const std::string& current);
