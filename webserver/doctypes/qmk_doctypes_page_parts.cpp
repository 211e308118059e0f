/*
 * Gives two list pages their shared table look, row tick boxes and row-by-row deletion. A row's
 * box is looked up from the table on each call, so the table itself is the one record of what is
 * ticked. The helpers translate their own texts through the running session, so they need a
 * current qmk_app.
 */
#include "qmk_doctypes_page_parts.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <webui/WCheckBox.h>
#include <webui/WColor.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WToolBar.h>

std::string qmk_doctypes_loc(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

// One pass over `text`, with the values going straight to the output, so a "{2}" inside `first`
// stays as it is. "(Borrando elemento {1}/{2})" with "2" and "5" gives "(Borrando elemento 2/5)".
std::string qmk_doctypes_filled(const std::string& text, const std::string& first, const std::string& second) {
  std::string filled;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 3, "{1}") == 0 || text.compare(at, 3, "{2}") == 0) {
      filled += text[at + 1] == '1' ? first : second;
      // Together with the loop's own step this passes the three characters of the placeholder.
      at += 2;
    } else {
      filled += text[at];
    }
  }
  return filled;
}

void qmk_doctypes_list_table(webui::WTable& table) {
  table.clear();
  table.setHeaderCount(1);
  table.decorationStyle().setBackgroundColor(webui::WColor(255, 250, 205, 255));
  for (const char* name : {"table form-inline", "table-bordered", "table-hover", "table-condensed"})
    table.addStyleClass(name);
}

webui::WPushButton* qmk_doctypes_tool_button(webui::WToolBar& bar, const std::string& icon, const std::string& tooltip,
                                             const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>();
  button->setIcon(webui::WLink(icon));
  button->setToolTip(qmk_doctypes_loc(tooltip));
  button->setObjectName(name);
  // The bar takes ownership of the button; the returned pointer does not own it.
  return bar.addButton(std::move(button));
}

webui::WCheckBox* qmk_doctypes_row_box(webui::WTable& table, int row) {
  if (row < 0 || row >= table.rowCount()) return nullptr;
  webui::WTableCell* cell = table.elementAt(row, 0);
  // front() on an empty list is undefined, so a cell without widgets must leave here.
  if (cell->children().empty()) return nullptr;
  return dynamic_cast<webui::WCheckBox*>(cell->children().front().get());
}

void qmk_doctypes_tick_rows(webui::WTable& table, int first, int last, qmk_doctypes_tick action) {
  // A row without a box, such as a header row, is skipped; with `last` below `first` nothing
  // happens.
  for (int row = first; row <= last; ++row) {
    webui::WCheckBox* box = qmk_doctypes_row_box(table, row);
    if (!box) continue;
    // None fails both tests and so unticks the box.
    box->setChecked(action == qmk_doctypes_tick::All || (action == qmk_doctypes_tick::Invert && !box->isChecked()));
  }
}

std::vector<int> qmk_doctypes_ticked_rows(webui::WTable& table, int first, int last) {
  std::vector<int> rows;
  for (int row = first; row <= last; ++row)
    if (webui::WCheckBox* box = qmk_doctypes_row_box(table, row); box && box->isChecked()) rows.push_back(row);
  return rows;
}

bool qmk_doctypes_confirm_delete(int count) {
  return webui::WMessageBox::show(
             qmk_doctypes_loc("Borrar elementos"),
             qmk_doctypes_filled(qmk_doctypes_loc("¿Desea eliminar '{1}' elementos?"), std::to_string(count)),
             webui::StandardButton::Yes | webui::StandardButton::Cancel) == webui::StandardButton::Yes;
}

// `remove` gets a zero-based index while the dialog shows numbers from 1. With a count of 0
// nothing is removed, but `after` still runs.
int qmk_doctypes_delete_each(int count, const std::function<bool(int)>& remove, const std::function<void()>& after) {
  qmk_app& app = *qmk_app::instance();
  const qmk_progress_scope dialog(app, qmk_doctypes_loc("Progreso"), qmk_doctypes_loc("Borrando elementos...."), count);
  const std::string line = qmk_doctypes_loc("(Borrando elemento {1}/{2})");
  int handled = 0;
  for (int number = 1; number <= count; ++number) {
    dialog->SetText(qmk_doctypes_filled(line, std::to_string(number), std::to_string(count)));
    dialog->SetPos(number, count);
    // Counted before the removal, so the item that fails is included: if the third of five fails,
    // the result is 3.
    ++handled;
    if (!remove(number - 1)) break;
  }
  after();
  return handled;
}
