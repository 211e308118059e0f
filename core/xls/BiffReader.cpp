/*
 * Turns an .xls file into a WorkbookContent by opening it with FreeXL, listing the sheet names and
 * copying the cells of the first worksheet. FreeXL works on a selected worksheet, so the selection
 * has to come before the dimensions and cells are read. Most FreeXL result codes go through Check,
 * which turns a failure into a WorkbookError, and the owning handle closes the workbook on each
 * way out. Dates arrive as text and are stored as day numbers with a date format.
 */
#include "BiffReader.h"

#include "ExcelDates.h"
#include "WorkbookError.h"

#include <freexl.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr int kDateFormat = 14;      // "m/d/yyyy"
constexpr int kTimeFormat = 21;      // "h:mm:ss"
constexpr int kDateTimeFormat = 22;  // "m/d/yyyy h:mm"

// Lets unique_ptr close the FreeXL handle; unique_ptr does not call it for a null handle.
struct HandleClose {
  void operator()(const void* handle) const { freexl_close(handle); }
};
using Handle = std::unique_ptr<const void, HandleClose>;

std::string Reason(int code) {
  switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
      return "not enough memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
      return "not a compound document";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
      return "no workbook stream";
    case FREEXL_CRAFTED_FILE:
      return "a crafted or severely damaged file";
    default:
      return "damaged (FreeXL error " + std::to_string(code) + ")";
  }
}

void Check(int code) {
  if (code != FREEXL_OK) throw WorkbookError("The file is not a readable .xls workbook: " + Reason(code));
}

// FreeXL's texts "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" and "HH:MM:SS" as a day number.
double DayNumber(unsigned char type, const char* text) {
  // The starting values are the date a time of day alone gets. "12:00:00" fills only the time
  // fields, so the date stays 31 December 1899, which ExcelDateToSerial counts as day 0, and the
  // result is 0.5.
  int year = 1899, month = 12, day = 31, hour = 0, minute = 0, second = 0;
  if (type == FREEXL_CELL_TIME)
    std::sscanf(text, "%d:%d:%d", &hour, &minute, &second);
  else
    std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
  // A text without a time leaves hour, minute and second at 0, which gives a whole day number. A
  // date that is not valid comes back as 0.
  return ExcelDateToSerial(DateValue(year, month, day, hour, minute, second));
}

void AddCell(XlsSheet& sheet, int row, int column, const FreeXL_CellValue& value) {
  switch (value.type) {
    case FREEXL_CELL_INT:
      sheet.AddNumber(row, column, value.value.int_value, 0);
      break;
    case FREEXL_CELL_DOUBLE:
      sheet.AddNumber(row, column, value.value.double_value, 0);
      break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      // The text pointer may be null, and a std::string must not be built from null.
      sheet.AddText(row, column, XlsCellType::String, value.value.text_value ? value.value.text_value : "", 0);
      break;
    case FREEXL_CELL_DATE:
      sheet.AddNumber(row, column, DayNumber(value.type, value.value.text_value), kDateFormat);
      break;
    case FREEXL_CELL_DATETIME:
      sheet.AddNumber(row, column, DayNumber(value.type, value.value.text_value), kDateTimeFormat);
      break;
    case FREEXL_CELL_TIME:
      sheet.AddNumber(row, column, DayNumber(value.type, value.value.text_value), kTimeFormat);
      break;
    default:
      break;  // empty
  }
}

void ReadSheet(const void* handle, XlsSheet& sheet) {
  unsigned int rows = 0;
  unsigned short columns = 0;
  Check(freexl_worksheet_dimensions(handle, &rows, &columns));
  // Rows and columns past the XlsSheet limits are left out without an error.
  for (unsigned int row = 0; row < rows && row < XlsSheet::kMaxRows; ++row)
    for (unsigned short column = 0; column < columns && column < XlsSheet::kMaxColumns; ++column) {
      FreeXL_CellValue value{};
      // One unreadable cell fails the whole workbook, so no partly filled sheet is returned.
      Check(freexl_get_cell_value(handle, row, column, &value));
      AddCell(sheet, static_cast<int>(row), column, value);
    }
  sheet.Finish();
}

}  // namespace

WorkbookContent ReadBiffWorkbook(const std::string& path) {
  // With an error_code the test answers false instead of throwing filesystem_error, so a path that
  // cannot be examined is also reported as a WorkbookError.
  std::error_code exists_error;
  if (!std::filesystem::is_regular_file(path, exists_error)) throw WorkbookError("The file does not exist: " + path);
  const void* opened = nullptr;
  int code = freexl_open(path.c_str(), &opened);
  // Ownership is taken before the code is checked, so that a throw from here on still closes what
  // was opened.
  Handle handle(opened);
  Check(code);
  unsigned int password = 0;
  // A failure of this query is not an error in itself; reading goes on, and the later checked
  // calls decide.
  if (freexl_get_info(opened, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
    throw WorkbookError("The .xls workbook is protected by a password");
  unsigned int sheets = 0;
  Check(freexl_get_info(opened, FREEXL_BIFF_SHEET_COUNT, &sheets));
  // Selecting sheet 0 and front() below both need at least one sheet.
  if (sheets == 0) throw WorkbookError("The workbook has no sheets");
  WorkbookContent content;
  for (unsigned short index = 0; index < sheets; ++index) {
    const char* name = nullptr;
    Check(freexl_get_worksheet_name(opened, index, &name));
    // A sheet without a name still gets an entry, so positions in sheet_names stay equal to
    // FreeXL's sheet indexes.
    content.sheet_names.push_back(name ? name : "");
  }
  // ReadSheet gets no sheet index and reads whichever worksheet is selected. Index 0 agrees with
  // the default active_sheet of WorkbookContent.
  Check(freexl_select_active_worksheet(opened, 0));
  content.sheet = XlsSheet(content.sheet_names.front());
  ReadSheet(opened, content.sheet);
  return content;
}
