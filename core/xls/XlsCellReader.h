#pragma once
// Reads the cells of one mapped column into result cells. "Force read as" decides what is
// taken from the cell: "text" its text, "number" the number of a number cell, "date" the date
// of a number cell, nothing (empty) the number, or the date of a date-formatted number; a text
// cell always gives its text. The conversion (XlsConversion) then makes the result: a text
// becomes a number or a date by its form, a number a date by the workbook's date system. A
// cell that does not convert keeps its text and gets a message.

#include "Cvarn_xls_map_col.h"
#include "Cvarn_xls_map_res_buffer.h"
#include "XlsConversion.h"
#include "XlsCurrencyTable.h"
#include "XlsMessage.h"

#include <optional>
#include <string>

class XlsWorkbook;
class XlsSheet;

class XlsCellReader {
 public:
  struct Result {
    Cvarn_xls_map_res_buffer::cell cell;
    XlsMessage error;
    // The currency found in the cell, for the record's currency column.
    std::optional<Cvarn_xls_map_res_buffer::cell> currency;
  };

  // `default_date_pattern` reads texts forced to dates without a date conversion.
  XlsCellReader(const XlsWorkbook& book, const Cvarn_xls_map_col& record, const XlsCurrencyTable& currencies,
                std::string default_date_pattern);

  Result Read(const XlsSheet& sheet, int row, int column) const;

 private:
  // What the cell gives before the conversion.
  struct Source {
    enum class Kind { Text, Number, Date } kind = Kind::Text;
    std::string text;
    double number = 0;
  };
  Source Take(const XlsSheet& sheet, int row, int column, const std::string& text) const;
  void Convert(const Source& source, Result& result) const;
  void ToNumber(const Source& source, Result& result) const;
  void ToDate(const Source& source, const std::string& pattern, Result& result) const;
  std::string CurrencyText(const XlsSheet& sheet, int row, int column, const std::string& text) const;

  const XlsWorkbook& book_;
  const Cvarn_xls_map_col& record_;
  const XlsCurrencyTable& currencies_;
  std::string default_date_pattern_;
  XlsConversion conversion_;
};
