#pragma once
// Column widths that each signed-in user keeps for a list: user parameters named after the
// table, "_" and the column number, holding the width in pixels written "%.04f". They are
// read back as whole pixels (187.5000 opens 187 px); an absent one counts as the list's
// default width (100 unless the list says otherwise).

#include <memory>
#include <string>
#include <vector>

namespace webui {
class WLength;
class WStandardItemModel;
class WTableView;
}  // namespace webui

class qmv_user;

void qmk_restore_column_widths(qmv_user& user, webui::WTableView& view, const std::string& table, int columns,
                               int default_width = 100);
void qmk_store_column_width(qmv_user& user, const std::string& table, int column, const webui::WLength& width);

// A list view as the lists of users, entities and sessions have it: 400 px wide, striped,
// extended selection, rows draggable (as the model's mimeType), and resizable columns whose
// widths the signed-in user keeps under `table`.
std::unique_ptr<webui::WTableView> qmk_list_view(const std::string& object_name, const std::string& table);
// Empties the model to the given headers and puts it on the view with the signed-in user's
// widths and rows 26 px high.
void qmk_reset_list(qmv_user& user, const std::shared_ptr<webui::WStandardItemModel>& model, webui::WTableView* view,
                    const std::vector<std::string>& headers, const std::string& table, int default_width = 100);
