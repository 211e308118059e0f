#pragma once
// Workbooks that the tests write: .xlsx through libxlsxwriter, .xls through Debian's python3
// with xlwt, both from one description of sheets and cells; and zip rewriting, for the
// packages that the writers cannot make (1904 dates, error cells, damaged files).

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TestCell {
  enum class Kind { None, Text, Number, Date, Boolean, FormulaNumber, FormulaText };
  Kind kind = Kind::None;
  std::string text;       // a text, or a formula
  double number = 0;      // a number, a boolean, a formula's cached number
  std::string format;     // a number format text ("0.00"); empty for the general format
  int format_index = 0;   // a built-in number format (14) instead of a text
  std::vector<int> date;  // year, month, day[, hour, minute]
  std::string cached;     // a text formula's cached value
};

TestCell Text(const std::string& text);
TestCell Number(double value, const std::string& format = "");
// A date (or date and time) with a format text, or built-in format 14 when none is given.
TestCell Date(std::vector<int> parts, const std::string& format = "");
TestCell Boolean(bool value);
TestCell Formula(const std::string& formula, double cached);
TestCell FormulaText(const std::string& formula, const std::string& cached);

struct TestSheet {
  std::string name;
  std::vector<std::vector<TestCell>> rows;  // row by row from the first; a None cell is left out
};

struct TestWorkbook {
  std::vector<TestSheet> sheets;
  int active = 0;
  bool inline_strings = false;  // libxlsxwriter's constant_memory mode writes inline strings
};

void WriteXlsx(const std::string& path, const TestWorkbook& book);
// The invoice that most tests read: a cover sheet, then the active sheet "Lineas" with five
// rows of title and customer above the header row (sheet row 5), two lines and a total.
TestWorkbook InvoiceWorkbook();
// Formulas go into .xls books as their cached values: xlwt writes none.
void WriteXls(const std::string& path, const TestWorkbook& book);

// The entry of a zip package, or nullopt when it has none.
std::optional<std::string> ReadZipEntry(const std::string& path, const std::string& name);
// Copies a package entry by entry; `edit` gives an entry's new content, or nullopt to leave it
// out. Entries are deflated unless `stored` names them.
void RewriteZip(const std::string& source, const std::string& target,
                const std::function<std::optional<std::string>(const std::string& name, std::string content)>& edit,
                const std::vector<std::string>& stored = {});
// Writes one entry into a new package, stored (level 0) or deflated.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries, bool stored);
