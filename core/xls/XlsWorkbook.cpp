/*
 * Picks a reader by file extension, keeps what it returns in one optional and answers the queries
 * from there. While that optional is empty, before a first load or after a failed one, queries
 * give neutral answers such as 0, -1, an empty string or null. Pointers handed out lead into the
 * loaded content, so they end with the next load.
 */
#include "XlsWorkbook.h"

#include "BiffReader.h"
#include "ExcelDates.h"
#include "WorkbookError.h"
#include "XlsxReader.h"

#include <common/PathUtils.h>
#include <common/TextUtils.h>

XlsWorkbook::Kind XlsWorkbook::KindOf(const std::string& path) {
  std::string name = GetFileNamePart(path);
  bool has_extension = name.find('.') != std::string::npos;
  return has_extension && ToLowerAscii(GetFileExtension(name)) == "xlsx" ? Kind::OpenXml : Kind::Biff;
}

std::unique_ptr<XlsWorkbook> XlsWorkbook::Open(const std::string& path) {
  auto book = std::make_unique<XlsWorkbook>(KindOf(path));
  // The book is returned even when loading failed, so callers must ask loaded().
  book->load(path);
  return book;
}

bool XlsWorkbook::load(const std::string& path) {
  // Cleared first, because content_ is assigned only if the reader returns; after an exception it
  // would otherwise still hold the previous file.
  content_.reset();
  error_.clear();
  try {
    content_ = kind_ == Kind::OpenXml ? ReadXlsxWorkbook(path) : ReadBiffWorkbook(path);
    return true;
  } catch (const WorkbookError& e) {
    error_ = e.what();
  } catch (const std::bad_alloc&) {
    error_ = "The workbook is too large to read";
  }
  return false;
}

int XlsWorkbook::sheetCount() const { return content_ ? static_cast<int>(content_->sheet_names.size()) : 0; }

std::string XlsWorkbook::sheetName(int index) const {
  return index >= 0 && index < sheetCount() ? content_->sheet_names[index] : "";
}

int XlsWorkbook::activeSheet() const { return content_ ? content_->active_sheet : -1; }

const XlsSheet* XlsWorkbook::getSheet(int index) const {
  return content_ && index == content_->active_sheet ? &content_->sheet : nullptr;
}

const std::string* XlsWorkbook::customNumFormat(int format_id) const {
  if (!content_) return nullptr;
  auto format = content_->custom_formats.find(format_id);
  return format == content_->custom_formats.end() ? nullptr : &format->second;
}

bool XlsWorkbook::isDateCell(int row, int column) const {
  const XlsSheet* sheet = getSheet(activeSheet());
  // Only Number cells qualify: a boolean or a text under a date format is no date.
  if (!sheet || sheet->cellType(row, column) != XlsCellType::Number) return false;
  int format = sheet->numFormat(row, column);
  const std::string* text = customNumFormat(format);
  return IsExcelDateFormat(format, text ? *text : "");
}

DateValue XlsWorkbook::dateUnpack(double value) const { return ExcelSerialToDate(value, isDate1904()); }
