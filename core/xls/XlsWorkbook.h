#pragma once
// A spreadsheet workbook opened for reading: .xlsx through the Open XML reader, anything else
// through the BIFF (.xls) reader. It holds the active sheet's cells in memory, the custom
// number formats and the date system; a failed load leaves a readable errorMessage().

#include "WorkbookContent.h"
#include "XlsSheet.h"

#include <common/DateValue.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class XlsWorkbook {
 public:
  enum class Kind { OpenXml, Biff };

  // By the file extension compared in lower case: "xlsx" is Open XML, anything else (a
  // missing extension too) BIFF.
  static Kind KindOf(const std::string& path);
  // A book of the path's kind with the file loaded; see loaded() and errorMessage().
  static std::unique_ptr<XlsWorkbook> Open(const std::string& path);

  explicit XlsWorkbook(Kind kind) : kind_(kind) {}

  Kind kind() const { return kind_; }
  // Reads the file; true when it was read. Afterwards the book holds that file or, on
  // failure, nothing but the message.
  bool load(const std::string& path);
  bool loaded() const { return content_.has_value(); }
  const std::string& errorMessage() const { return error_; }

  int sheetCount() const;
  std::string sheetName(int index) const;
  // The index of the active sheet (the first for .xls), -1 when nothing is loaded.
  int activeSheet() const;
  // The sheet of that index when it is the active one (only the active sheet is read);
  // null otherwise.
  const XlsSheet* getSheet(int index) const;
  // The text of a custom number format (the workbook's own formats); null for built-in ids.
  const std::string* customNumFormat(int format_id) const;
  // True when the cell's number is a date by its number format.
  bool isDateCell(int row, int column) const;
  // A day number as a date and time in the workbook's date system (invalid when it is none).
  DateValue dateUnpack(double value) const;
  bool isDate1904() const { return content_ && content_->date1904; }

 private:
  Kind kind_;
  std::optional<WorkbookContent> content_;
  std::string error_;
};
