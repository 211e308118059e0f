#pragma once
// What the two search dialogs of the panels build alike: a tool bar over a result table
// (640 x 440 pixels, alternating rows, extended selection, no dragging; a
// double click or Enter chooses), footer buttons, and Escape to close.

#include <functional>
#include <memory>
#include <string>

namespace webui {
class WDialog;
class WPushButton;
class WTableView;
class WToolBar;
}  // namespace webui

namespace qmk_search_parts {

// Builds the contents: `toolbar` above the table named `table_name`; `choose` runs on a
// double click of a row and on Enter, Escape rejects. The table.
webui::WTableView* Build(webui::WDialog& dialog, std::unique_ptr<webui::WToolBar> toolbar,
                         const std::string& table_name, const std::function<void()>& choose);
// A footer button with the text (translated), icon (none when empty) and name.
webui::WPushButton* FooterButton(webui::WDialog& dialog, const std::string& text, const std::string& icon,
                                 const std::string& name, const std::function<void()>& click);

}  // namespace qmk_search_parts
