// Fuzz target of the .xlsx reader: any file must be read or refused with a message, never
// crash, and a read book must answer for every cell. With clang it is a libFuzzer target;
// otherwise (CORE_FUZZ_DRIVER) a fixed-seed driver runs a given number of rounds for CTest,
// mutating both the XML parts of a valid package (then zipped) and the zipped bytes.

#include <core/xls/XlsWorkbook.h>

#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The lambda runs once, on the first call, and later calls return the same path. The process id in
// the name keeps fuzzers running side by side from overwriting each other's input.
const fs::path& Folder() {
  static const fs::path path = [] {
    fs::path made = fs::temp_directory_path() / ("core_xlsx_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return path;
}

// The values read are dropped: what counts is that each call returns. Only the active sheet is
// walked, so the seed makes its richer second sheet the active one.
void ReadEveryCell(const XlsWorkbook& book) {
  const XlsSheet* sheet = book.getSheet(book.activeSheet());
  if (!sheet) std::abort();  // a loaded book always has its active sheet
  // The caps bound the time spent on one input, since a mutated reference such as XFD9 names
  // column 16384. The column count is asked for row by row because rows differ in length.
  for (int row = 0; row < sheet->rowCount() && row < 2000; ++row)
    for (int column = 0; column < sheet->columnCount(row) && column < 200; ++column) {
      sheet->text(row, column);
      // The style a cell names may not exist: the seed has a cell with s="9" where only three cell
      // formats are listed.
      book.customNumFormat(sheet->numFormat(row, column));
      if (book.isDateCell(row, column)) book.dateUnpack(sheet->readNum(row, column));
    }
}

// Each file gets a new workbook, so nothing it holds can carry over from one input to the next.
void CheckFile(const std::string& path) {
  XlsWorkbook book(XlsWorkbook::Kind::OpenXml);
  if (book.load(path))
    ReadEveryCell(book);
  else if (book.errorMessage().empty())
    std::abort();  // a refusal always says why
}

void CheckBytes(const std::uint8_t* data, std::size_t size) {
  std::string path = (Folder() / "input.xlsx").string();
  // The stream is a temporary, flushed and closed at the end of this statement. Were it a named
  // variable, CheckFile could open the file while bytes were still in the buffer.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CheckFile(path);
}

}  // namespace

// A finding shows as an abort or a crash, not through the return value, so this returns 0 for
// refused files too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckBytes(data, size);
  return 0;
}

#ifdef CORE_FUZZ_DRIVER
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// A small sound package: two sheets (the second active), shared and inline strings, styles
// with a custom date format, numbers, booleans, errors and a formula.
Parts SeedParts() {
  // Relationship targets come in three spellings: relative, rooted at "/" and climbing with "..".
  // Row 3 and its cells carry no reference, so their position has to follow from what precedes
  // them.
  return {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels",
       "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/officeDocument\" Target=\"xl/workbook.xml\"/>"
       "</Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"r\"><workbookPr date1904=\"0\"/><bookViews><workbookView activeTab=\"1\"/></bookViews>"
       "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/>"
       "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"x/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/>"
       "<Relationship Id=\"rId4\" Type=\"x/sharedStrings\" Target=\"../xl/sharedStrings.xml\"/></Relationships>"},
      {"xl/styles.xml",
       "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>"
       "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
      {"xl/sharedStrings.xml",
       "<sst><si><t>Fecha</t></si><si><r><t>Imp</t></r><r><t xml:space=\"preserve\">orte </t></r></si>"
       "<si><t>Total</t><rPh><t>x</t></rPh></si></sst>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
       "</worksheet>"},
      {"xl/worksheets/sheet2.xml",
       "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
       "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45366</v></c><c r=\"B2\"><v>12.5</v></c><c r=\"C2\" t=\"b\"><v>1</v></c>"
       "<c r=\"D2\" t=\"e\"><v>#N/A</v></c></row><row><c s=\"2\"><v>45366.5</v></c><c t=\"inlineStr\"><is><t>x</t>"
       "</is></c><c t=\"str\"><f>A1</f><v>Fecha</v></c><c><f>B2*2</f><v>25</v></c><c s=\"9\"/></row>"
       "<row r=\"5\"><c r=\"B5\" t=\"s\"><v>2</v></c></row></sheetData></worksheet>"},
  };
}

void Zip(const std::string& path, const Parts& parts) {
  // Mode 0 creates the archive anew, so a part dropped in this round cannot survive from the round
  // before.
  zipFile out = zipOpen64(path.c_str(), 0);
  for (const auto& [name, content] : parts) {
    // Zeroed file information puts no clock time into the archive, which keeps equal parts giving
    // equal bytes.
    zip_fileinfo info{};
    zipOpenNewFileInZip64(out, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_SPEED, 0);
    zipWriteInFileInZip(out, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(out);
  }
  // Closing writes the central directory, without which the file is no readable zip.
  zipClose(out, nullptr);
}

// Makes one to six random edits in place: overwrite a byte, erase a few, copy a stretch elsewhere
// or insert a piece of XML that is likely to matter.
void Mutate(std::string& text, std::mt19937& random) {
  static const char* const kPieces[] = {"<",       ">",          "\"",       "</c>",    "<v>",
                                        "t=\"s\"", "r=\"XFD9\"", "99999999", "-1",      "<!DOCTYPE a>",
                                        "&amp;",   "&#0;",       "\xff",     "s=\"7\"", ":"};
  int edits = 1 + static_cast<int>(random() % 6);
  // An erase can take the last byte, and the modulo by the size below would then divide by zero.
  for (int edit = 0; edit < edits && !text.empty(); ++edit) {
    std::size_t at = random() % text.size();
    switch (random() % 4) {
      case 0:
        text[at] = static_cast<char>(random());
        break;
      case 1:
        // erase stops at the end of the text, so asking for 8 bytes at the last position removes
        // one.
        text.erase(at, 1 + random() % 8);
        break;
      case 2:
        text.insert(at, text.substr(random() % text.size(), random() % 16));
        break;
      case 3:
        text.insert(at, kPieces[random() % std::size(kPieces)]);
        break;
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 4000;
  const Parts seed = SeedParts();
  const std::string path = (Folder() / "round.xlsx").string();
  Zip(path, seed);
  XlsWorkbook sound(XlsWorkbook::Kind::OpenXml);
  // If the seed itself were refused, nearly all mutated packages would be too, and the run would
  // pass without exercising the cell reader.
  if (!sound.load(path)) {
    std::cerr << "the seed package does not load: " << sound.errorMessage() << "\n";
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  // Taken before the loop, which overwrites this file.
  const std::string zipped{std::istreambuf_iterator<char>(in), {}};
  std::mt19937 random(20240315);
  for (int round = 0; round < rounds; ++round) {
    // Rounds 3, 7, 11 and so on damage the zipped bytes, 1000 of the default 4000. The others
    // damage a part before zipping, so that its checksum is right and the damage reaches the XML
    // reading.
    if (round % 4 == 3) {
      std::string bytes = zipped;  // the package itself: directory, headers, deflate streams
      Mutate(bytes, random);
      CheckBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      continue;
    }
    // Each round starts from the seed again, so damage does not pile up.
    Parts parts = seed;
    Mutate(parts[random() % parts.size()].second, random);
    if (random() % 8 == 0) parts.erase(parts.begin() + static_cast<long>(random() % parts.size()));
    Zip(path, parts);
    CheckFile(path);
  }
  // Not reached after an abort, so the file that caused it stays in the folder.
  fs::remove_all(Folder());
  std::cout << rounds << " packages read or refused\n";
  return 0;
}
#endif
