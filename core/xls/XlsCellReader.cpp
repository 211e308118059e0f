/*
 * Turns one sheet cell into a result cell in two stages: Take picks the cell's text, number or
 * date by the record's forced reading, and Convert shapes that source into the target the record's
 * conversion names. Read drives both, after splitting off a currency, and passes one Result
 * through the steps, each adding to it; a value that cannot be read sets its error. The raw text
 * is stored first, which is why a failed conversion still shows what the sheet held. A reader
 * serves one column record, so the conversion is parsed once, in the constructor.
 */
#include "XlsCellReader.h"

#include "XlsWorkbook.h"

#include <common/DateUtils.h>
#include <common/TextUtils.h>

#include <cmath>
#include <cstdio>

namespace {

using Cell = Cvarn_xls_map_res_buffer;

std::string IsoDate(const DateValue& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
  return text;
}

// The date part of a text ("15/03/2024 10:30" → "15/03/2024"), for ParseDate's three groups.
std::string DatePart(const std::string& text) {
  std::string trimmed = TrimBlanks(text);
  return trimmed.substr(0, trimmed.find_first_of(" \t"));
}

}  // namespace

// The book, the record and the currency table are held by reference, so they must outlive the
// reader.
XlsCellReader::XlsCellReader(const XlsWorkbook& book, const Cvarn_xls_map_col& record,
                             const XlsCurrencyTable& currencies, std::string default_date_pattern)
    : book_(book),
      record_(record),
      currencies_(currencies),
      default_date_pattern_(std::move(default_date_pattern)),
      conversion_(XlsConversion::Parse(record.extract_as)) {}

XlsCellReader::Result XlsCellReader::Read(const XlsSheet& sheet, int row, int column) const {
  Result result;
  result.cell.column = record_.xgrid_column;
  result.cell.text_value = sheet.text(row, column);
  std::string text = result.cell.text_value;
  // The translation is looked up in the text and the number format, but cut only from the text to
  // be converted: "US$ 12" with search text "US$" goes on as "12", while text_value keeps "US$
  // 12".
  if (!record_.send_currency_to.empty()) {
    if (const XlsCurrencyTable::Translation* found = currencies_.Find(CurrencyText(sheet, row, column, text))) {
      Cell::cell currency;
      currency.column = record_.send_currency_to;
      currency.text_value = found->src;
      result.currency = currency;
      text = XlsCurrencyTable::Remove(text, *found);
    }
  }
  // Tested before the empty check, so an unknown setting is reported on blank cells too.
  if (record_.force_read_as != "" && record_.force_read_as != "text" && record_.force_read_as != "number" &&
      record_.force_read_as != "date") {
    result.error = {"Forma de lectura desconocida: %s", record_.force_read_as};
    return result;
  }
  // An empty cell stays an empty text, whatever its column is read as.
  if (TrimBlanks(text).empty() && sheet.cellType(row, column) != XlsCellType::Number) return result;
  Convert(Take(sheet, row, column, text), result);
  return result;
}

// A number's currency may stand in its number format ("#,##0.00 \"€\"") rather than its text.
std::string XlsCellReader::CurrencyText(const XlsSheet& sheet, int row, int column, const std::string& text) const {
  if (sheet.cellType(row, column) != XlsCellType::Number) return text;
  const std::string* format = book_.customNumFormat(sheet.numFormat(row, column));
  return format ? text + " " + *format : text;
}

XlsCellReader::Source XlsCellReader::Take(const XlsSheet& sheet, int row, int column, const std::string& text) const {
  const std::string& force = record_.force_read_as;
  bool number = sheet.cellType(row, column) == XlsCellType::Number;
  // Leaving here for text cells keeps readNum to cells that hold a number.
  if (!number || force == "text") return {Source::Kind::Text, text};
  double value = sheet.readNum(row, column);
  // A date format counts only when nothing is forced: "number" on a date cell yields its plain
  // number.
  bool date = force == "date" || (force.empty() && book_.isDateCell(row, column));
  return {date ? Source::Kind::Date : Source::Kind::Number, text, value};
}

void XlsCellReader::Convert(const Source& source, Result& result) const {
  using Target = XlsConversion::Target;
  Target target = conversion_.target;
  // An explicit conversion wins over the forced reading; without one, ReadNumber works with the
  // "auto" mark and sign form.
  if (target == Target::Same && source.kind == Source::Kind::Text) {
    // A text forced to a number or a date is read as one.
    if (record_.force_read_as == "number") target = Target::Number;
    if (record_.force_read_as == "date") target = Target::Date;
  }
  switch (target) {
    case Target::Unknown:
      result.error = {"Conversión desconocida: %s", record_.extract_as};
      return;
    case Target::Text:
      result.cell.type = Cell::type_text;
      // A valid date is written like 2024-03-15 whatever its display format; a number keeps the
      // text the sheet gave.
      if (source.kind == Source::Kind::Date) {
        DateValue date = book_.dateUnpack(source.number);
        if (date.IsValid()) result.cell.text_value = IsoDate(date);
      }
      return;
    case Target::Number:
      ToNumber(source, result);
      return;
    case Target::Date:
      ToDate(source, conversion_.date_pattern.empty() ? default_date_pattern_ : conversion_.date_pattern, result);
      return;
    case Target::Same:
      break;
  }
  // A text source matches neither branch and keeps the text_value Read stored.
  if (source.kind == Source::Kind::Number) {
    result.cell.type = Cell::type_number;
    result.cell.number_value = source.number;
  } else if (source.kind == Source::Kind::Date) {
    ToDate(source, "", result);
  }
}

void XlsCellReader::ToNumber(const Source& source, Result& result) const {
  result.cell.type = Cell::type_number;
  if (source.kind != Source::Kind::Text) {
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    result.cell.number_value = conversion_.whole ? std::round(source.number) : source.number;
    return;
  }
  std::optional<double> value = conversion_.ReadNumber(source.text);
  if (value)
    result.cell.number_value = *value;
  else
    result.error = {"No se puede leer \"%s\" como número", source.text};
}

void XlsCellReader::ToDate(const Source& source, const std::string& pattern, Result& result) const {
  result.cell.type = Cell::type_date;
  // The pattern matters only to texts; a number goes through the workbook's date system.
  DateValue date =
      source.kind == Source::Kind::Text ? ParseDate(DatePart(source.text), pattern) : book_.dateUnpack(source.number);
  if (date.IsValid())
    result.cell.date_value = date;
  else
    result.error = {"No se puede leer \"%s\" como fecha", source.text};
}
