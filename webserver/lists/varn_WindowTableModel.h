#pragma once
// A table model over a varn_RowWindow: as many rows as read so far, a page more per ReadNext,
// and only the pages last used held; a row whose page was dropped is read again when the view
// (or anyone) asks for it. Subclasses give the columns and the cells of a row.

#include "varn_RowWindow.h"

#include <webui/WAbstractTableModel.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <typename Row, typename Position>
class varn_WindowTableModel : public webui::WAbstractTableModel {
 public:
  static constexpr int kPageRows = 70;
  // Pages held: the view draws the viewport and a screen above and below it, a few pages.
  static constexpr int kKeptPages = 8;
  using Window = varn_RowWindow<Row, Position>;

  int rowCount(const webui::WModelIndex& parent = webui::WModelIndex()) const override {
    return parent.isValid() ? 0 : window_.reached();
  }

  // Empties the rows; they come from `source` from now on, a page per ReadNext (none: by
  // Append).
  void ReadFrom(typename Window::Source source) {
    beginResetModel();
    window_.Reset(std::move(source));
    endResetModel();
  }
  // The next page; the rows it added (0 at the end). Throws what the source throws.
  int ReadNext() {
    const int first = rowCount();
    const int added = window_.ReadNext();
    if (added == 0) return 0;
    // The rows are in already: the views only mark themselves for drawing on the signals.
    beginInsertRows(webui::WModelIndex(), first, first + added - 1);
    endInsertRows();
    return added;
  }
  bool more() const { return window_.more(); }
  // Rows added whole, after the others (a model without a source).
  void Append(std::vector<Row> rows) {
    if (rows.empty()) return;
    const int first = rowCount();
    beginInsertRows(webui::WModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    window_.Append(std::move(rows));
    endInsertRows();
  }
  // The pages held now.
  int held_pages() const { return window_.held_pages(); }

 protected:
  // A row, its page read again when it was dropped. Throws std::out_of_range past the rows
  // read, and what the source throws.
  const Row& RowAt(int row) const {
    const Row* held = window_.At(row);
    if (!held) throw std::out_of_range("no row " + std::to_string(row));
    return *held;
  }
  // The same for data(): null when the row is not there or its page cannot be read again
  // (it shows empty; the next drawing tries again).
  const Row* ShownRow(int row) const {
    try {
      return window_.At(row);
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  mutable Window window_{kPageRows, kKeptPages};  // const reads bring dropped pages back
};
