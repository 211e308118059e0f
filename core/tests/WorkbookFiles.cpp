/*
 * Turns one description of sheets and cells into workbook files on disk, and takes zip packages
 * apart to build altered ones. The small cell makers fill a TestCell, whose kind decides which of
 * its fields count. For .xlsx the cells go straight to libxlsxwriter; for .xls they become JSON
 * that a Python script reads and hands to xlwt. The zip functions work on any package, so a test
 * can write a good workbook first and then change or drop single parts. Failures are reported as
 * fatal test assertions, which leave the helper but not the test that called it.
 */
#include "WorkbookFiles.h"

#include <tests/support/ChildProcess.h>

#include <gtest/gtest.h>
#include <unzip.h>
#include <xlsxwriter.h>
#include <zip.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace {

// The other makers start here, so a field they don't set keeps the default of TestCell.
TestCell Make(TestCell::Kind kind, const std::string& text = "", double number = 0) {
  TestCell cell;
  cell.kind = kind;
  cell.text = text;
  cell.number = number;
  return cell;
}

}  // namespace

TestCell Text(const std::string& text) { return Make(TestCell::Kind::Text, text); }

TestCell Number(double value, const std::string& format) {
  TestCell cell = Make(TestCell::Kind::Number, "", value);
  cell.format = format;
  return cell;
}

TestCell Date(std::vector<int> parts, const std::string& format) {
  TestCell cell = Make(TestCell::Kind::Date);
  cell.date = std::move(parts);
  cell.format = format;
  // An index is set just when there is no format text, because FormatOf prefers the index when
  // both are there.
  if (format.empty()) cell.format_index = 14;
  return cell;
}

// A boolean travels in the number field as 1 or 0; WriteCell and CellJson turn it back.
TestCell Boolean(bool value) { return Make(TestCell::Kind::Boolean, "", value ? 1 : 0); }

// The caller works out the cached value: libxlsxwriter stores a formula without calculating it,
// and readers see the stored result.
TestCell Formula(const std::string& formula, double cached) {
  return Make(TestCell::Kind::FormulaNumber, formula, cached);
}

TestCell FormulaText(const std::string& formula, const std::string& cached) {
  TestCell cell = Make(TestCell::Kind::FormulaText, formula);
  cell.cached = cached;
  return cell;
}

namespace {

// Gives the format object for a cell, or null for the general format. Equal formats share one
// object through the map, keyed by text and index: "0.00" gives "0.00#0" and built-in 14 gives
// "#14". The workbook owns the objects and frees them when it closes, so a map must not be used
// for a second workbook.
lxw_format* FormatOf(lxw_workbook* workbook, const TestCell& cell, std::map<std::string, lxw_format*>& made) {
  if (cell.kind == TestCell::Kind::FormulaText || (cell.format.empty() && cell.format_index == 0)) return nullptr;
  std::string key = cell.format + "#" + std::to_string(cell.format_index);
  auto found = made.find(key);
  if (found != made.end()) return found->second;
  lxw_format* format = workbook_add_format(workbook);
  if (cell.format_index)
    format_set_num_format_index(format, static_cast<uint8_t>(cell.format_index));
  else
    format_set_num_format(format, cell.format.c_str());
  return made[key] = format;
}

// Year, month and day are required: at() throws when one is absent. Hour and minute default to 0,
// and seconds stay 0.
lxw_datetime DateTime(const std::vector<int>& parts) {
  lxw_datetime when{};
  when.year = parts.at(0);
  when.month = parts.at(1);
  when.day = parts.at(2);
  when.hour = parts.size() > 3 ? parts[3] : 0;
  when.min = parts.size() > 4 ? parts[4] : 0;
  return when;
}

void WriteCell(lxw_worksheet* sheet, int row, int column, const TestCell& cell, lxw_format* format) {
  // Declared before the switch because a jump to a later case label may not pass over an
  // initialised variable.
  lxw_datetime when{};
  switch (cell.kind) {
    // Nothing is written, so the cell is absent from the sheet and is not a blank cell with a
    // format.
    case TestCell::Kind::None:
      break;
    case TestCell::Kind::Text:
      worksheet_write_string(sheet, row, column, cell.text.c_str(), format);
      break;
    case TestCell::Kind::Number:
      worksheet_write_number(sheet, row, column, cell.number, format);
      break;
    case TestCell::Kind::Date:
      when = DateTime(cell.date);
      worksheet_write_datetime(sheet, row, column, &when, format);
      break;
    case TestCell::Kind::Boolean:
      worksheet_write_boolean(sheet, row, column, static_cast<int>(cell.number), format);
      break;
    case TestCell::Kind::FormulaNumber:
      worksheet_write_formula_num(sheet, row, column, cell.text.c_str(), format, cell.number);
      break;
    case TestCell::Kind::FormulaText:
      worksheet_write_formula_str(sheet, row, column, cell.text.c_str(), format, cell.cached.c_str());
      break;
  }
}

// Reduces a cell to what the script needs: a tag "k", a value "v" and, for numbers and dates, a
// format text "f". Formulas pass as their cached values under the tags of plain numbers and texts.
// The tag "-" matches no branch of the script, so that cell stays unwritten.
nlohmann::json CellJson(const TestCell& cell) {
  switch (cell.kind) {
    case TestCell::Kind::Text:
      return {{"k", "t"}, {"v", cell.text}};
    case TestCell::Kind::Number:
      return {{"k", "n"}, {"v", cell.number}, {"f", cell.format}};
    case TestCell::Kind::Date:
      // The script takes formats as text, so a date without one gets a text here in place of the
      // index 14 that Date() sets.
      return {{"k", "d"}, {"v", cell.date}, {"f", cell.format.empty() ? "M/D/YY" : cell.format}};
    case TestCell::Kind::Boolean:
      return {{"k", "b"}, {"v", cell.number != 0}};
    case TestCell::Kind::FormulaNumber:
      return {{"k", "n"}, {"v", cell.number}, {"f", cell.format}};
    case TestCell::Kind::FormulaText:
      return {{"k", "t"}, {"v", cell.cached}};
    default:
      return {{"k", "-"}};
  }
}

// Run with -c, so argv[1] is the JSON file and argv[2] the workbook to write. The tags tested here
// must match those of CellJson. A date's list is spread into the datetime arguments, which is why
// three to five parts all work.
constexpr const char* kXlwtScript = R"(
import datetime, json, sys, xlwt
spec = json.load(open(sys.argv[1], encoding='utf-8'))
book = xlwt.Workbook(encoding='utf-8')
for sheet_spec in spec['sheets']:
    sheet = book.add_sheet(sheet_spec['name'])
    for r, row in enumerate(sheet_spec['rows']):
        for c, cell in enumerate(row):
            kind = cell['k']
            if kind == 't':
                sheet.write(r, c, cell['v'])
            elif kind == 'n':
                style = xlwt.easyxf(num_format_str=cell['f']) if cell['f'] else xlwt.Style.default_style
                sheet.write(r, c, cell['v'], style)
            elif kind == 'd':
                sheet.write(r, c, datetime.datetime(*cell['v']), xlwt.easyxf(num_format_str=cell['f']))
            elif kind == 'b':
                sheet.write(r, c, cell['v'])
book.save(sys.argv[2])
)";

}  // namespace

void WriteXlsx(const std::string& path, const TestWorkbook& book) {
  lxw_workbook_options options{};
  // In constant memory mode a row is flushed once a later one begins, so cells must be written row
  // by row, as the loops below do.
  options.constant_memory = book.inline_strings ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  ASSERT_NE(workbook, nullptr);
  std::map<std::string, lxw_format*> formats;
  for (std::size_t index = 0; index < book.sheets.size(); ++index) {
    const TestSheet& spec = book.sheets[index];
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, spec.name.c_str());
    for (std::size_t row = 0; row < spec.rows.size(); ++row)
      for (std::size_t column = 0; column < spec.rows[row].size(); ++column) {
        const TestCell& cell = spec.rows[row][column];
        WriteCell(sheet, static_cast<int>(row), static_cast<int>(column), cell, FormatOf(workbook, cell, formats));
      }
    // Without this call libxlsxwriter makes the first sheet the active one.
    if (static_cast<int>(index) == book.active) worksheet_activate(sheet);
  }
  // Closing is what writes the file; it also frees the workbook with its sheets and formats.
  ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

// The cached results agree with the cells: row 8 has 20 * 0.1 = 2, and the total is 2.5 + 2 = 4.5.
// Empty rows keep the later ones in place, since a row's index is its position. Tests rely on
// these positions and on the number of different texts, so a change here reaches many
// expectations.
TestWorkbook InvoiceWorkbook() {
  const std::string euros = "#,##0.00 \"\u20ac\"";
  const std::string stamp = "dd/mm/yyyy hh:mm";
  TestSheet cover{"Portada", {{Text("Resumen"), Number(42)}}};
  TestSheet lines{"Lineas",
                  {
                      {Text("Factura 2024/117")},
                      {},
                      {Text("Cliente:"), Text("ACME S.L.")},
                      {Text("Emitida"), Date({2024, 3, 1})},
                      {},
                      {Text("Fecha"), Text("Concepto"), Text("Unidades"), Text("Precio"), Text("Importe"),
                       Text("Registrado"), Text("Pagado")},
                      {Date({2024, 3, 15}), Text("Tornillos"), Number(10), Number(0.25, "0.00"), Number(2.5, euros),
                       Date({2024, 3, 15, 10, 30}, stamp), Boolean(true)},
                      {Date({2024, 3, 16}), Text(" Tuercas M6 "), Number(20), Number(0.1, "0.00"), Formula("=C8*D8", 2),
                       Date({2024, 3, 16, 9, 5}, stamp), Boolean(false)},
                      {{}, FormulaText("=\"Total\"", "Total"), {}, {}, Formula("=SUM(E7:E8)", 4.5)},
                  }};
  return {{cover, lines}, 1};
}

void WriteXls(const std::string& path, const TestWorkbook& book) {
  nlohmann::json spec;
  for (const TestSheet& sheet : book.sheets) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : sheet.rows) {
      // Made as an array from the start, so that an empty row is written as [] and not as null,
      // which the script could not enumerate.
      nlohmann::json cells = nlohmann::json::array();
      for (const TestCell& cell : row) cells.push_back(CellJson(cell));
      rows.push_back(cells);
    }
    spec["sheets"].push_back({{"name", sheet.name}, {"rows", rows}});
  }
  std::string spec_path = path + ".json";
  // The temporary stream closes at the end of this statement, so the JSON is complete on disk
  // before Python starts.
  std::ofstream(spec_path) << spec.dump();
  ChildProgram python("/usr/bin/python3", {"-c", kXlwtScript, spec_path, path}, {}, path + ".log");
  ASSERT_EQ(python.Wait(), 0) << python.Output();
}

// Also gives nullopt when the package itself cannot be opened.
std::optional<std::string> ReadZipEntry(const std::string& path, const std::string& name) {
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) return std::nullopt;
  std::optional<std::string> content;
  // The 1 asks for a comparison that respects case.
  if (unzLocateFile(zip, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
    // Set before the first read, so an entry of no bytes gives an empty string and not nullopt.
    content.emplace();
    char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) content->append(buffer, read);
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
  return content;
}

namespace {

// Writes one whole entry in the order minizip needs: open, write, close. Method 0 stores the bytes
// as they are. The last 1 turns on zip64 fields for the entry.
void AddEntry(zipFile zip, const std::string& name, const std::string& content, bool stored) {
  zip_fileinfo info{};
  ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                  stored ? 0 : Z_DEFAULT_COMPRESSION, 1),
            ZIP_OK);
  ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
  ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
}

}  // namespace

void RewriteZip(const std::string& source, const std::string& target,
                const std::function<std::optional<std::string>(const std::string& name, std::string content)>& edit,
                const std::vector<std::string>& stored) {
  unzFile in = unzOpen64(source.c_str());
  ASSERT_NE(in, nullptr);
  // Everything is read into memory and the source is closed before the target is created.
  std::vector<std::pair<std::string, std::string>> entries;
  for (int more = unzGoToFirstFile(in); more == UNZ_OK; more = unzGoToNextFile(in)) {
    char name[512];
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    // ReadZipEntry opens the package a second time, so the position of this loop in `in` is not
    // disturbed.
    entries.emplace_back(name, ReadZipEntry(source, name).value_or(""));
  }
  unzClose(in);
  zipFile out = zipOpen64(target.c_str(), 0);
  ASSERT_NE(out, nullptr);
  for (auto& [name, content] : entries) {
    // The content is moved out here, while the name is still needed for the lookup and the new
    // entry. Entries keep their order from the source.
    std::optional<std::string> edited = edit(name, std::move(content));
    if (!edited) continue;
    bool store = std::find(stored.begin(), stored.end(), name) != stored.end();
    AddEntry(out, name, *edited, store);
  }
  // Closing writes the central directory; without it the file is no readable zip.
  ASSERT_EQ(zipClose(out, nullptr), ZIP_OK);
}

// Keeps the order of the list, and one choice of stored or deflated holds for all the entries.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries, bool stored) {
  zipFile out = zipOpen64(path.c_str(), 0);
  ASSERT_NE(out, nullptr);
  for (const auto& [name, content] : entries) AddEntry(out, name, content, stored);
  ASSERT_EQ(zipClose(out, nullptr), ZIP_OK);
}
