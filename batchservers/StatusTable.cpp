/*
 * Builds a table inside a scroll area for a layout and appends rows to it later. Add hands back a
 * plain pointer to the table, which the caller keeps and passes to AddRow.
 */
#include "StatusTable.h"

#include <webui/WColor.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WLength.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableColumn.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <memory>

namespace StatusTable {

webui::WTable* Add(webui::WVBoxLayout& layout, const std::vector<Column>& columns) {
  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setHeight(webui::WLength(100, webui::WLength::Unit::Percentage));
  auto table = std::make_unique<webui::WTable>();
  table->setWidth(webui::WLength(100, webui::WLength::Unit::Percentage));
  table->setHeaderCount(1);
  table->setStyleClass("table form-inline table-bordered table-hover table-condensed");
  table->decorationStyle().setBackgroundColor(webui::WColor(255, 255, 255));
  for (size_t c = 0; c < columns.size(); ++c) {
    const int column = static_cast<int>(c);
    table->elementAt(0, column)->addNew<webui::WText>(columns[c].header, webui::TextFormat::Plain);
    if (columns[c].width > 0) table->columnAt(column)->setWidth(webui::WLength(columns[c].width));
  }
  // Taken before the move, which leaves the unique_ptr null. The scroll area owns the table from
  // then on, so the caller must not delete it.
  webui::WTable* raw = table.get();
  scroll->setWidget(std::move(table));
  layout.addWidget(std::move(scroll), 1);
  return raw;
}

void AddRow(webui::WTable& table, const std::vector<std::string>& texts) {
  // Read once before the loop, since adding the row's first cell raises the count. After the
  // header row it is 1.
  const int row = table.rowCount();
  for (size_t c = 0; c < texts.size(); ++c)
    table.elementAt(row, static_cast<int>(c))->addNew<webui::WText>(texts[c], webui::TextFormat::Plain);
}

}  // namespace StatusTable
