#pragma once
// The look that the status pages' tables share: a scroll area of the whole height that
// takes the layout's stretch, holding a bordered full-width table with one header row.

#include <string>
#include <vector>

namespace webui {
class WTable;
class WVBoxLayout;
}  // namespace webui

namespace StatusTable {

// The header texts, with a width in pixels where it is not 0.
struct Column {
  std::string header;
  int width = 0;
};

webui::WTable* Add(webui::WVBoxLayout& layout, const std::vector<Column>& columns);
// A new row with the texts as plain text, one cell each.
void AddRow(webui::WTable& table, const std::vector<std::string>& texts);

}  // namespace StatusTable
