#pragma once
// What the document types page and the master keys page share: the list tables' look, icon
// buttons of a tool bar, the tick boxes of a list's rows with the three selection actions,
// the question before a deletion and the progress of a deletion row by row.

#include <functional>
#include <string>
#include <vector>

namespace webui {
class WCheckBox;
class WPushButton;
class WTable;
class WToolBar;
}  // namespace webui

// The text translated for the running session.
std::string qmk_doctypes_loc(const std::string& text);
// The text with "{1}" and "{2}" replaced (a value is never read as a pattern).
std::string qmk_doctypes_filled(const std::string& text, const std::string& first, const std::string& second = "");

// Clears the table and gives it one header row, the list colour and the list style classes.
void qmk_doctypes_list_table(webui::WTable& table);

// A button with an icon and a (translated) tool tip, no text.
webui::WPushButton* qmk_doctypes_tool_button(webui::WToolBar& bar, const std::string& icon, const std::string& tooltip,
                                             const std::string& name);

// The tick box of a row: the first widget of its first cell; null when there is none.
webui::WCheckBox* qmk_doctypes_row_box(webui::WTable& table, int row);
enum class qmk_doctypes_tick { All, None, Invert };
// Applies the selection action to the boxes of rows first..last (both included).
void qmk_doctypes_tick_rows(webui::WTable& table, int first, int last, qmk_doctypes_tick action);
// The rows first..last whose box is ticked, top to bottom.
std::vector<int> qmk_doctypes_ticked_rows(webui::WTable& table, int first, int last);

// "¿Desea eliminar '{1}' elementos?" under "Borrar elementos", Yes and Cancel: true on Yes.
bool qmk_doctypes_confirm_delete(int count);
// Runs `remove` for each item, 1 to n, in the session's progress dialog ("Progreso",
// "Borrando elementos....", "(Borrando elemento i/n)", the bar at i); stops at the first that
// returns false, then runs `after` (the list's rebuild) before the dialog goes. The number of
// items handled.
int qmk_doctypes_delete_each(int count, const std::function<bool(int)>& remove, const std::function<void()>& after);
