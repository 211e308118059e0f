/*
 * Locates the header row in the active sheet, then walks the rows below it and turns each kept one
 * into a buffer row. Judge first looks at the raw texts of the header columns and decides whether
 * to keep the row, ignore it or stop; only then do the cell readers run, on the columns with a
 * capture-table target. RunColumn carries what must survive between rows: the count of empty cells
 * and the last cell written.
 */
#include "XlsMappingRun.h"

#include "XlsCellReader.h"
#include "XlsRowCondition.h"
#include "XlsWorkbook.h"

#include <common/TextUtils.h>

#include <memory>

namespace {

using Buffer = Cvarn_xls_map_res_buffer;

// One header column of the run, with its conditions and what the rows so far left.
struct RunColumn {
  int sheet_column = 0;
  // Points into the map, or to kNoRecord for a header without a record; Run sets it before any row
  // is read.
  const Cvarn_xls_map_col* record = nullptr;
  XlsRowCondition ignore_if;
  XlsRowCondition stop_read_if;
  std::unique_ptr<XlsCellReader> reader;  // for columns that fill a capture-table column
  int empty_run = 0;
  // The last result cell, carried ones included; ignored rows leave it as it was.
  std::optional<Buffer::cell> previous;
};

enum class RowVerdict { Keep, Ignore, Stop };

// The conditions of every column on one row; messages of failed conditions go to `errors`.
RowVerdict Judge(std::vector<RunColumn>& columns, const std::vector<std::string>& texts,
                 std::vector<XlsMessage>& errors) {
  RowVerdict verdict = RowVerdict::Keep;
  bool all_empty = true;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    RunColumn& column = columns[i];
    bool empty = TrimBlanks(texts[i]).empty();
    all_empty = all_empty && empty;
    // Counted on rows that end up ignored too, so a run of empty cells keeps growing across fully
    // blank rows.
    column.empty_run = empty ? column.empty_run + 1 : 0;
    XlsRowCondition::Outcome stop = column.stop_read_if.Test(texts[i], column.empty_run);
    XlsRowCondition::Outcome ignore = column.ignore_if.Test(texts[i], column.empty_run);
    for (const XlsMessage& error : {stop.error, ignore.error})
      if (!error.empty()) errors.push_back(error);
    if (stop.holds) return RowVerdict::Stop;
    // No return here: a later column may still stop the run, and its empty count has to advance.
    if (ignore.holds) verdict = RowVerdict::Ignore;
  }
  return all_empty ? RowVerdict::Ignore : verdict;
}

}  // namespace

XlsMappingRun::XlsMappingRun(const XlsCurrencyTable& currencies, std::string default_date_pattern, Translate translate)
    : currencies_(currencies),
      default_date_pattern_(std::move(default_date_pattern)),
      translate_(std::move(translate)) {}

std::optional<XlsMappingRun::HeaderRow> XlsMappingRun::FindHeaderRow(const XlsSheet& sheet,
                                                                     const std::vector<std::string>& headers) {
  if (headers.empty()) return std::nullopt;
  for (int row = 0; row < sheet.rowCount() && row < kHeaderSearchRows; ++row) {
    HeaderRow found{row, {}};
    bool same = true;
    for (int column = 0; column < sheet.columnCount(row) && same; ++column) {
      std::string text = TrimBlanks(sheet.text(row, column));
      if (text.empty()) continue;
      // The number of columns found so far is the index of the next header expected: for "Fecha",
      // "Importe" a row holding blank, "Fecha", blank, "Importe" gives columns 1 and 3. The size
      // test comes first, so an extra text ends the row instead of reading past the list.
      same = found.columns.size() < headers.size() && TrimBlanks(headers[found.columns.size()]) == text;
      found.columns.push_back(column);
    }
    if (same && found.columns.size() == headers.size()) return found;
  }
  return std::nullopt;
}

void XlsMappingRun::Run(const Cvarn_xls_map& map, const XlsWorkbook* book, Buffer& buffer, int row_limit) const {
  buffer.header_row = -1;
  buffer.rows.clear();
  const XlsSheet* sheet = book ? book->getSheet(book->activeSheet()) : nullptr;
  if (!sheet) return;
  std::optional<HeaderRow> header = FindHeaderRow(*sheet, map.headers);
  if (!header) return;
  buffer.header_row = header->row;

  // Static, so the pointers and the readers' references to it stay valid for the whole run.
  static const Cvarn_xls_map_col kNoRecord;
  std::vector<RunColumn> columns;
  for (std::size_t i = 0; i < map.headers.size(); ++i) {
    auto found = map.columns.find(map.headers[i]);
    const Cvarn_xls_map_col* record = found == map.columns.end() ? &kNoRecord : &found->second;
    RunColumn column;
    column.sheet_column = header->columns[i];
    column.record = record;
    column.ignore_if = XlsRowCondition::Parse(record->ignore_if);
    column.stop_read_if = XlsRowCondition::Parse(record->stop_read_if);
    if (!record->xgrid_column.empty())
      column.reader = std::make_unique<XlsCellReader>(*book, *record, currencies_, default_date_pattern_);
    columns.push_back(std::move(column));
  }

  for (int row = header->row + 1; row < sheet->rowCount(); ++row) {
    // Rows count from 0 and the header is included: with the header at row 2 and a limit of 10,
    // rows 3 to 9 are read at most. A limit below 1 means none.
    if (row_limit >= 1 && row >= row_limit) break;
    std::vector<std::string> texts;
    for (const RunColumn& column : columns) texts.push_back(sheet->text(row, column.sheet_column));
    std::vector<XlsMessage> errors;
    RowVerdict verdict = Judge(columns, texts, errors);
    if (verdict == RowVerdict::Stop) break;
    if (verdict == RowVerdict::Ignore) continue;
    Buffer::row result;
    for (RunColumn& column : columns) {
      if (!column.reader) continue;
      XlsCellReader::Result read = column.reader->Read(*sheet, row, column.sheet_column);
      bool empty = TrimBlanks(read.cell.text_value).empty() && read.error.empty();
      // A carried cell is stored as previous again below, so "A", "", "" gives "A" three times.
      if (empty && column.record->carry_prev_value == "true" && column.previous) read.cell = *column.previous;
      if (!read.error.empty()) read.cell.error = read.error.Text(translate_);
      // A cell's own message wins; otherwise it takes the row's first condition message.
      for (const XlsMessage& error : errors)
        if (read.cell.error.empty()) read.cell.error = error.Text(translate_);
      column.previous = read.cell;
      result.cells.push_back(read.cell);
      // The currency cell comes right after the cell it was found in and is not carried to later
      // rows.
      if (read.currency) result.cells.push_back(*read.currency);
    }
    buffer.rows.push_back(std::move(result));
  }
}
