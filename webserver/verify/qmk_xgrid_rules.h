#pragma once
// The capture-table panel's rules that need no widgets: where a key moves the cell editor,
// where a move from a cell lands, the zone a module gives for a cell, how a stored cell
// value is shown, the column type a data-template field's XSD type gives, the per-user
// column-width keys and the statuses that lock a document's tables.

#include <functional>
#include <optional>
#include <string>

namespace qmk_xgrid_rules {

// Directions of a move, as the editor reports them.
enum Direction { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

struct Move {
  int row = 0, column = 0;
  int direction = 0;
  bool operator==(const Move&) const = default;
};

// The move a key pressed in a cell editor at (row, column) asks for: Up, Down, Ctrl+Left,
// Ctrl+Right and Tab (any modifiers); nullopt for every other key (Left and Right without
// Ctrl included). The target is not clamped here.
std::optional<Move> KeyMove(int key_code, bool ctrl, int row, int column);

struct Cell {
  int row = 0, column = 0;
  bool operator==(const Cell&) const = default;
};

// Where a move without a change goes from (row, column) in a table of `rows` x `columns`
// (model columns, the row header included): down and up stay at the last and first row;
// right and left go to the neighbour when it exists and is editable, else stay on the cell
// when a row lies in that direction, else nowhere. The cursor never leaves the row sideways.
std::optional<Cell> NextCell(int direction, int row, int column, int rows, int columns,
                             const std::function<bool(int row, int column)>& editable);

// A keyboard move's target clamped into the table (nullopt for an empty table).
std::optional<Cell> ClampCell(int row, int column, int rows, int columns);

struct Zone {
  int page = 0, left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Zone&) const = default;
};

// "reszone,<page>,<left>,<top>,<right>,<bottom>" (a missing number reads 0); nullopt for a
// reply that does not start with "reszone".
std::optional<Zone> ParseZoneReply(const std::string& reply);

// The number at the start of the text as C reads it (leading blanks skipped; none gives 0).
double LeadingNumber(const std::string& text);

// A stored value as the grid shows it, by the cell's type: "amount" with two decimals,
// "date" from YYYYMMDD by the date pattern (empty stays empty, an invalid date gives empty),
// any other type unchanged.
std::string ShownValue(const std::string& type, const std::string& value, const std::string& date_pattern);

// A balance column's last value: balanced when it reads as 0.
bool IsBalanced(const std::string& value);

// The column type and decimals (empty: left as it was) of a data-template field's XSD base type.
struct ColumnType {
  std::string type;
  std::string decimals;
};
ColumnType ColumnTypeOfXsd(const std::string& xsd_base_type);

// The user setting of a column's width in table 1..4 for the job's text:
// "qmk_xgrid_panel_<job>_x<table>_<column>".
std::string WidthKey(int table, const std::string& job_text, int column);
// The stored width ("%.04f") of a resized column, and the pixels a stored text gives
// (default 200 for an empty or unreadable text).
std::string WidthText(double pixels);
int WidthPixels(const std::string& text);

// True for the statuses in which a document's tables are shown but not edited.
bool IsLockedStatus(const std::string& doc_status);

// The row header of row `index` from 0: "%04d" of index + 1.
std::string RowNumber(int index);

}  // namespace qmk_xgrid_rules
