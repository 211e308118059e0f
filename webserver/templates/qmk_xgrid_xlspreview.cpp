/*
 * Turns the result buffer of a mapping run into the rows and columns of a table view. ShowResult
 * rebuilds the whole model on each call, placing cells by column name and not by their order in
 * the row.
 */
#include "qmk_xgrid_xlspreview.h"

#include "qmk_xls_cell_text.h"

#include <webui/WStandardItemModel.h>

#include <map>

namespace {

using Buffer = Cvarn_xls_map_res_buffer;

// The cell of one result value; null for a type the preview does not know.
std::unique_ptr<webui::WStandardItem> ResultItem(const Buffer::cell& cell) {
  auto item = std::make_unique<webui::WStandardItem>();
  // An error wins over the type: its text replaces the value.
  if (!cell.error.empty()) {
    item->setText(cell.error);
    item->setIcon(kXlsErrorIcon);
    return item;
  }
  switch (cell.type) {
    case Buffer::type_text:
      item->setText(cell.text_value);
      item->setIcon(kXlsTextIcon);
      return item;
    case Buffer::type_date:
      item->setText(qmk_xls_date_text(cell.date_value));
      item->setIcon(kXlsDateIcon);
      return item;
    case Buffer::type_number:
      // For example, 12.5 is shown as 12.5000.
      item->setText(qmk_xls_number_text("%.04f", cell.number_value));
      item->setIcon(kXlsNumberIcon);
      return item;
    default:
      return nullptr;
  }
}

}  // namespace

qmk_xgrid_xlspreview::qmk_xgrid_xlspreview() { setObjectName("xls_preview"); }

qmk_xgrid_xlspreview::~qmk_xgrid_xlspreview() = default;

void qmk_xgrid_xlspreview::ShowResult(const Cvarn_xls_map_res_buffer& buffer) {
  // Created once and then reused; later calls clear and refill it.
  if (!model_) model_ = std::make_shared<webui::WStandardItemModel>();
  setAlternatingRowColors(true);
  setSortingEnabled(false);
  setSelectionMode(webui::SelectionMode::Extended);
  setDragEnabled(false);
  model_->clear();
  std::map<std::string, int> columns;
  for (const Buffer::xgrid_column& column : buffer.columns) {
    const int index = model_->columnCount();
    model_->insertColumns(index, 1);
    model_->setHeaderData(index, webui::Orientation::Horizontal, column.name, webui::ItemDataRole::Display);
    // With a repeated name, emplace keeps the first index: if columns 1 and 3 are both called
    // Total, cells for Total go to column 1.
    columns.emplace(column.name, index);
  }
  for (const Buffer::row& row : buffer.rows) {
    const int r = model_->rowCount();
    model_->insertRows(r, 1);
    for (const Buffer::cell& cell : row.cells) {
      auto column = columns.find(cell.column);
      // A cell naming a column outside the buffer's list is dropped.
      if (column == columns.end()) continue;
      if (auto item = ResultItem(cell)) model_->setItem(r, column->second, std::move(item));
    }
  }
  setModel(model_);
}
