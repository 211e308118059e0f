/*
 * Keeps list column widths as parameters of the signed-in user. A view from qmk_list_view saves a
 * width whenever a column is resized, and qmk_reset_list reads the widths back when it refills the
 * headers. Both sides meet only through the table name, so a list must pass the same one to each.
 */
#include "qmk_column_widths.h"

#include "qmk_app.h"

#include <core/users/qmv_user.h>
#include <webui/WLength.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Saving and restoring share this name: table "users", column 2 gives "users_2".
std::string ParameterName(const std::string& table, int column) { return table + "_" + std::to_string(column); }

}  // namespace

void qmk_restore_column_widths(qmv_user& user, webui::WTableView& view, const std::string& table, int columns,
                               int default_width) {
  for (int column = 0; column < columns; ++column) {
    const std::string stored = user.get_param_value(ParameterName(table, column), std::to_string(default_width));
    // atoi stops at the decimal point, and text that doesn't start with a number gives 0.
    view.setColumnWidth(column, webui::WLength(std::atoi(stored.c_str())));
  }
}

void qmk_store_column_width(qmv_user& user, const std::string& table, int column, const webui::WLength& width) {
  char text[64];
  std::snprintf(text, sizeof text, "%.04f", width.value());
  user.save_param(ParameterName(table, column), text);
}

std::unique_ptr<webui::WTableView> qmk_list_view(const std::string& object_name, const std::string& table) {
  auto view = std::make_unique<webui::WTableView>();
  view->setObjectName(object_name);
  view->setWidth(webui::WLength(400));
  view->addStyleClass("table-striped");
  view->setSelectionMode(webui::SelectionMode::Extended);
  view->setColumnResizeEnabled(true);
  view->columnResized().connect(view->bindSafe([table](int column, webui::WLength width) {
    // The user is looked up at each resize, since the view holds only the table name; with nobody
    // signed in nothing is saved.
    if (qmk_app* app = qmk_app::instance(); app && app->has_user())
      qmk_store_column_width(app->user(), table, column, width);
  }));
  view->setDragEnabled(true);
  return view;
}

void qmk_reset_list(qmv_user& user, const std::shared_ptr<webui::WStandardItemModel>& model, webui::WTableView* view,
                    const std::vector<std::string>& headers, const std::string& table, int default_width) {
  // Cleared first, so that repeated calls don't add columns to the old ones.
  model->clear();
  const int columns = static_cast<int>(headers.size());
  model->insertColumns(0, columns);
  for (int column = 0; column < columns; ++column)
    model->setHeaderData(column, webui::Orientation::Horizontal, headers[static_cast<size_t>(column)]);
  // Without a view the model still gets its headers.
  if (!view) return;
  qmk_restore_column_widths(user, *view, table, columns, default_width);
  view->setRowHeight(26);
  view->setModel(model);
}
