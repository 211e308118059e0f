/*
 * Turns document query values into table cells and hands those cells to the view.
 * varn_DocList_Format::Cell makes the text from the stored type code and picks an icon by the
 * field's name. The finished rows sit in the windowed base class, and data() gets one through
 * ShownRow and returns the part that the role asks for. Reset sets the headers, which also fix the
 * column count, so a row's cells must come in header order.
 */
#include "varn_DocList_Model.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool IsWholeType(int type) { return (type >= 1 && type <= 4) || type == 19; }
bool IsDecimalType(int type) {
  return (type >= 5 && type <= 7) || type == 16 || type == 20 || type == 21 || type == 131;
}

std::string FormattedValue(int db_type, const std::string& text) {
  // atol stops at the first character that cannot belong to a whole number: "12.7" shows as "12".
  // Cell passes a null as empty text, which shows as "0" here and as "0.00" for a decimal type.
  if (IsWholeType(db_type)) return std::to_string(std::atol(text.c_str()));
  if (IsDecimalType(db_type)) {
    char formatted[64];
    std::snprintf(formatted, sizeof formatted, "%.02f", std::atof(text.c_str()));
    return formatted;
  }
  return text;
}

// The list named after the first "lst" part of a field name split at "$", or empty.
std::string ListOfName(const std::string& name) {
  // "a$lst$states" splits into "a", "lst" and "states" and gives "states".
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t dollar = name.find('$', start);
    parts.push_back(name.substr(start, dollar == std::string::npos ? std::string::npos : dollar - start));
    if (dollar == std::string::npos) break;
    start = dollar + 1;
  }
  // The last part has no follower, so a name that ends in "$lst" gives the empty result.
  for (size_t i = 0; i + 1 < parts.size(); ++i)
    if (parts[i] == "lst") return parts[i + 1];
  return "";
}

}  // namespace

int varn_DocList_Model::columnCount(const webui::WModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

std::any varn_DocList_Model::data(const webui::WModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const varn_DocList_Row* shown = ShownRow(index.row());
  if (!shown) return {};
  const varn_DocList_Row& row = *shown;
  // Answered before the cells are looked at, so a row without cells still gives its id.
  if (role == kIdRole) return index.column() == 0 ? std::any(row.doc_id) : std::any();
  // A row may have fewer cells than there are headers; the columns beyond them stay blank.
  if (static_cast<size_t>(index.column()) >= row.cells.size()) return {};
  const varn_DocList_Cell& cell = row.cells[static_cast<size_t>(index.column())];
  if (role == webui::ItemDataRole::Display) return cell.text;
  if (role == webui::ItemDataRole::Decoration) return cell.icon.empty() ? std::any() : std::any(cell.icon);
  if (role == webui::ItemDataRole::ToolTip) return cell.tooltip.empty() ? std::any() : std::any(cell.tooltip);
  return {};
}

std::any varn_DocList_Model::headerData(int section, webui::Orientation orientation, int role) const {
  if (orientation != webui::Orientation::Horizontal || role != webui::ItemDataRole::Display || section < 0 ||
      section >= columnCount())
    return {};
  return headers_[static_cast<size_t>(section)];
}

void varn_DocList_Model::Reset(std::vector<std::string> headers) {
  headers_ = std::move(headers);
  // An empty source drops the rows. The headers are set before it, so a columnCount() call made
  // meanwhile gets the new number.
  ReadFrom(Window::Source());
}

varn_DocList_Cell varn_DocList_Format::Cell(const std::string& name, int db_type,
                                            const std::optional<std::string>& value) const {
  const std::string text = value.value_or("");
  varn_DocList_Cell cell;
  cell.text = FormattedValue(db_type, text);
  // Icons are looked up by the text as read, not as formatted: a decimal "2" shows as "2.00" but
  // is sought as "2". Lists or entries that are not found leave the icon empty.
  if (name.find("$lst") != std::string::npos) {
    const std::string list = ListOfName(name);
    if (list_icons && !list.empty()) {
      auto found = list_icons->find(list);
      if (found != list_icons->end()) {
        auto icon = found->second.find(text);
        if (icon != found->second.end() && !icon->second.empty()) cell.icon = "qmv/icons_o/16X16/" + icon->second;
      }
    }
  } else if (name == "doc_status") {
    if (doc_icon) cell.icon = doc_icon(text);
    if (doc_tooltip) cell.tooltip = doc_tooltip(text);
  } else if (name == "status") {
    if (batch_icon) cell.icon = batch_icon(text);
  } else if (name == "val_status") {
    // Any value but "1", a null included, gets the red icon.
    cell.icon = text == "1" ? "qmv/icons_o/16x16/check_green.png" : "qmv/icons_o/16x16/error_red.png";
  } else if (name == "entity_id") {
    cell.icon = "qmv/icons_o/16x16/office_building2.png";
  } else if (name == "doc_processed") {
    cell.icon = text == "1" ? "qmv/icons_o/16x16/eye_scan.png" : "qmv/icons_o/16x16/hourglass.png";
  }
  return cell;
}
