#pragma once
// The rows of the document table: one record per document with its cells already formatted
// (text, icon, tool tip), the headers of the displayed columns, and the document id as the
// user data (role 32) of column 0. The rows come a page at a time from the list's reader and
// only the pages last shown are held (varn_WindowTableModel).

#include "varn_WindowTableModel.h"
#include "varn_docview_query.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct varn_DocList_Cell {
  std::string text, icon, tooltip;
};

struct varn_DocList_Row {
  std::string doc_id;
  std::vector<varn_DocList_Cell> cells;
};

class varn_DocList_Model : public varn_WindowTableModel<varn_DocList_Row, varn_docview_position> {
 public:
  static constexpr int kIdRole = 32;

  int columnCount(const webui::WModelIndex& parent = webui::WModelIndex()) const override;
  std::any data(const webui::WModelIndex& index, int role = webui::ItemDataRole::Display) const override;
  std::any headerData(int section, webui::Orientation orientation = webui::Orientation::Horizontal,
                      int role = webui::ItemDataRole::Display) const override;

  // Empties the rows (until ReadFrom or Append) and sets the columns' headers.
  void Reset(std::vector<std::string> headers);
  // A row, its page read again when it was dropped. Throws std::out_of_range past the rows
  // read, and on a database failure.
  const varn_DocList_Row& Row(int row) const { return RowAt(row); }
  // A row's document id; empty past the rows read or when its page cannot be read again.
  std::string DocId(int row) const {
    const varn_DocList_Row* shown = ShownRow(row);
    return shown ? shown->doc_id : std::string();
  }

 private:
  std::vector<std::string> headers_;
};

// How a result value shows: by the stored type code (whole numbers, "%.02f" decimals, other
// texts as read) and, by the result field's name, the state, validation, entity, processing
// and user-list icons. `list_icons` holds the cached lists' icons; `doc_tooltip` gives a
// document state's tool tip.
struct varn_DocList_Format {
  const std::map<std::string, std::map<std::string, std::string>>* list_icons = nullptr;
  std::string (*batch_icon)(const std::string&) = nullptr;
  std::string (*doc_icon)(const std::string&) = nullptr;
  std::function<std::string(const std::string&)> doc_tooltip;

  varn_DocList_Cell Cell(const std::string& result_name, int db_type, const std::optional<std::string>& value) const;
};
