// Spreadsheet reading and mapping: every cell of a generated 100,000 x 20 .xlsx read through
// the core, beside inflating its sheet part with minizip and parsing it with pugixml alone
// (the floor any reader pays: the difference is the core's own work), and one mapping run of
// 10,000 rows. Prints the median of three runs.

#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/users/CoreSecrets.h>
#include <core/xls/Cvarn_xls_mapping_cfg.h>
#include <core/xls/XlsWorkbook.h>

#include <unzip.h>
#include <xlsxwriter.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The writer, the reader and the mapping headers share this width, so the names "Columna 0" to
// "Columna 19" agree between the book and the mapping.
constexpr int kColumns = 20;

// The middle of three sorted times is at index 1, so the run count and that index have to change
// together.
double MedianSeconds(const std::function<void()>& work) {
  std::vector<double> seconds;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[1];
}

// Five text columns from a pool of 500 texts (shared strings), a date column and fourteen
// number columns, three of them with a "0.00" format; the header in the first row.
void WriteBook(const std::string& path, int rows) {
  lxw_workbook* workbook = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Lineas");
  lxw_format* decimals = workbook_add_format(workbook);
  format_set_num_format(decimals, "0.00");
  lxw_format* date = workbook_add_format(workbook);
  // This format goes on column 5 alone and is what makes its plain numbers dates for a reader.
  format_set_num_format_index(date, 14);
  for (int column = 0; column < kColumns; ++column)
    worksheet_write_string(sheet, 0, column, ("Columna " + std::to_string(column)).c_str(), nullptr);
  // Row 0 holds the header, so data rows run from 1 to rows inclusive and the sheet ends up with
  // rows + 1 rows.
  for (int row = 1; row <= rows; ++row) {
    // The remainder keeps the pool at 500 texts: row 1 gives "Concepto 7" in column 0, and row 72
    // gives 504 % 500, so "Concepto 4".
    for (int column = 0; column < 5; ++column)
      worksheet_write_string(sheet, row, column, ("Concepto " + std::to_string((row * 7 + column) % 500)).c_str(),
                             nullptr);
    // The serial numbers run from 45000 to 45699, which Excel shows as days from March 2023 to
    // February 2025.
    worksheet_write_number(sheet, row, 5, 45000 + row % 700, date);
    for (int column = 6; column < kColumns; ++column)
      worksheet_write_number(sheet, row, column, (row % 1000) * 0.25 + column, column < 9 ? decimals : nullptr);
  }
  // Closing writes the file and frees the workbook with its sheet and formats, so none of these
  // pointers may be used afterwards.
  workbook_close(workbook);
}

// Opening the book is part of the timed work, so the figure covers parsing as well as cell access.
// The count restarts in each run and so describes the last one. With every cell read and every
// date valid, the big book gives 100,001 x 20 = 2,000,020.
double ReadThroughCore(const std::string& path, long long& cells) {
  return MedianSeconds([&] {
    auto book = XlsWorkbook::Open(path);
    const XlsSheet* sheet = book->getSheet(book->activeSheet());
    // Without a sheet the message is printed and the loop condition below ends at once, leaving
    // the count at 0.
    if (!sheet) std::printf("load failed: %s\n", book->errorMessage().c_str());
    cells = 0;
    for (int row = 0; sheet && row < sheet->rowCount(); ++row)
      for (int column = 0; column < kColumns; ++column) {
        if (sheet->cellType(row, column) == XlsCellType::Number) {
          // Date cells are also converted to a date, so that this work is timed, and they add 1
          // only when the result is valid. Other numbers add 1 without being read.
          cells += book->isDateCell(row, column) ? book->dateUnpack(sheet->readNum(row, column)).IsValid() : 1;
        } else if (sheet->readStr(row, column)) {
          ++cells;
        }
      }
  });
}

// Does the least a reader needs: find the sheet part, inflate it whole into memory and parse it.
// No cell is interpreted and no shared string is looked up.
double InflateAndParse(const std::string& path, std::size_t& bytes) {
  return MedianSeconds([&] {
    unzFile zip = unzOpen64(path.c_str());
    // The last argument asks minizip to ignore case when it compares names.
    unzLocateFile(zip, "xl/worksheets/sheet1.xml", 2);
    unz_file_info64 info{};
    // Only the uncompressed size is wanted, to allocate the buffer once; the null pointers skip
    // the name, extra field and comment.
    unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    std::string xml(info.uncompressed_size, '\0');
    unzOpenCurrentFile(zip);
    std::size_t filled = 0;
    int read = 0;
    // A call may return fewer bytes than asked for, so reading goes on from the filled position.
    // Zero means the end and a negative value an error, and both stop the loop.
    while (filled < xml.size() && (read = unzReadCurrentFile(zip, xml.data() + filled, xml.size() - filled)) > 0)
      filled += read;
    unzCloseCurrentFile(zip);
    unzClose(zip);
    bytes = filled;
    pugi::xml_document document;
    // pugixml parses inside this buffer and keeps pointers into it, so xml must outlive the
    // document. Being declared first, it is destroyed last.
    document.load_buffer_inplace(xml.data(), xml.size());
  });
}

// Uses a client and a database of its own in the given folder. If the database can't be prepared,
// it returns 0 and leaves rows as the caller set it.
double MappingRun(const std::string& path, const std::string& folder, std::size_t& rows) {
  varn_client client;
  client.setup_options().data_folder = folder;
  client.setup_options().admin_password = "bench-admin-password";
  DbSettings settings;
  settings.sqlite_path = folder + "/varn.db";
  std::string error, detail;
  if (!client.ConnectQMVDatabase(settings) || !client.CheckQMVDatabaseVersion(error, detail)) {
    std::printf("mapping skipped: %s%s\n", client.last_error().c_str(), error.c_str());
    return 0;
  }
  C_Varnex_Job job(client, 0);
  // The book is opened before the timing starts, so the figure covers the mapping alone.
  auto book = XlsWorkbook::Open(path);
  Cvarn_xls_mapping_cfg cfg(client);
  std::vector<std::string> headers;
  for (int column = 0; column < kColumns; ++column) headers.push_back("Columna " + std::to_string(column));
  cfg.create_cfg(headers);
  Cvarn_xls_map& map = cfg.maps[0];
  // Four of the twenty columns are given settings here; the other sixteen stay as create_cfg made
  // them. The names must match the headers built above.
  map.get_col("Columna 0") = {"Concepto", "text", "Text", "", "regexp found|^TOTAL", "", ""};
  map.get_col("Columna 5") = {"Fecha", "", "Date|dd/mm/yyyy", "null value", "", "", ""};
  map.get_col("Columna 6") = {"Importe", "", "Number|auto|auto", "", "", "true", ""};
  map.get_col("Columna 7") = {"Precio", "number", "Number|,|-", "", "", "", ""};
  Cvarn_xls_map_res_buffer buffer;
  double seconds = MedianSeconds([&] { cfg.execute_map_on_book(job, map, book.get(), buffer, -1); });
  rows = buffer.rows.size();
  return seconds;
}

}  // namespace

int main() {
  auto folder = std::filesystem::temp_directory_path() / ("varn-xls-bench-" + CoreSecrets::RandomHex(6));
  std::filesystem::create_directories(folder);
  std::string big = (folder / "big.xlsx").string();
  std::string small = (folder / "small.xlsx").string();
  WriteBook(big, 100000);
  WriteBook(small, 10000);
  long long cells = 0;
  std::size_t bytes = 0, rows = 0;
  double core = ReadThroughCore(big, cells);
  // This time is the divisor of the overhead: 3 s through the core against 2 s here prints (3 / 2
  // - 1) * 100 = 50%.
  double floor = InflateAndParse(big, bytes);
  std::printf(
      "read 100,000 x 20 cells (%lld, sheet part %.1f MiB): core %.3f s, minizip + pugixml alone %.3f s, "
      "overhead %.0f%%\n",
      cells, bytes / 1048576.0, core, floor, (core / floor - 1) * 100);
  double mapping = MappingRun(small, folder.string(), rows);
  std::printf("mapping run of 10,000 rows (%zu result rows, 4 mapped columns of 20): %.3f s\n", rows, mapping);
  std::filesystem::remove_all(folder);
  return 0;
}
