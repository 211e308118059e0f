#pragma once
// Small widget and text helpers of the workspace: check buttons (the kit's push buttons
// have no check state of their own, so the state is the "active" class, as Bootstrap
// draws a pressed toggle) and placeholder filling.

#include <string>

namespace webui {
class WPushButton;
class WToolBar;
}  // namespace webui

void SetCheckable(webui::WPushButton* button);
void SetChecked(webui::WPushButton* button, bool checked);
bool IsChecked(const webui::WPushButton* button);
// Enables or disables the button when there is one.
void SetEnabled(webui::WPushButton* button, bool enabled);
// A thin vertical rule between groups of a toolbar.
void AddSeparator(webui::WToolBar* toolbar);
// Replaces the first `placeholder` in `text` by `value`.
void ReplacePlaceholder(std::string& text, const std::string& placeholder, const std::string& value);
