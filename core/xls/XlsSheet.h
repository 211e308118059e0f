#pragma once
// One worksheet of a workbook held in memory: its cells row by row, each with its type, its
// number-format id, and its number or text. Rows and columns count from 0. Formulas are
// held by their cached value; nothing is ever evaluated.

#include <cstdint>
#include <string>
#include <vector>

// Cell types; a number is 1 and told apart from the others, as callers of the sheet expect.
enum class XlsCellType : std::uint8_t { Empty = 0, Number = 1, String = 2, Boolean = 3, Blank = 4, Error = 5 };

class XlsSheet {
 public:
  static constexpr int kMaxRows = 1 << 20;     // 1,048,576 rows
  static constexpr int kMaxColumns = 1 << 14;  // 16,384 columns (A to XFD)

  explicit XlsSheet(std::string name = "") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // One past the last row that holds a cell (0 for an empty sheet).
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // One past the last column of the row that holds a cell.
  int columnCount(int row) const;

  XlsCellType cellType(int row, int column) const;
  // The number-format id of the cell's style; 0 (general) for a cell without one.
  int numFormat(int row, int column) const;
  // The text of a text, boolean ("TRUE", "FALSE") or error ("#DIV/0!") cell; null otherwise.
  const std::string* readStr(int row, int column) const;
  // The value of a number or boolean cell; 0 otherwise.
  double readNum(int row, int column) const;
  // What the cell holds as text: readStr's text, or a number with up to 15 significant
  // digits ("12.5", "1E+20"); empty for empty and blank cells.
  std::string text(int row, int column) const;

  // Building, by the readers. Cells of a row may come in any column order; a second cell at
  // the same place replaces the first.
  void AddNumber(int row, int column, double value, int format);
  void AddText(int row, int column, XlsCellType type, std::string text, int format);
  // A text already in the sheet's text table (an .xlsx shared string), by its index.
  void AddTextIndex(int row, int column, std::uint32_t text, int format);
  void AddBlank(int row, int column, int format);
  // The texts that cells point at by index; the reader fills them before adding cells.
  std::vector<std::string>& texts() { return texts_; }
  // Sorts each row's cells by column; called once when the reader is done.
  void Finish();

  static std::string NumberText(double value);

 private:
  struct Cell {
    std::uint16_t column;
    XlsCellType type;
    std::int32_t format;
    double number;
    std::uint32_t text;
  };
  const Cell* Find(int row, int column) const;
  void Add(int row, const Cell& cell);

  std::string name_;
  std::vector<std::vector<Cell>> rows_;
  std::vector<std::string> texts_;
};
