// Reading workbooks: the cells of every kind in .xlsx (shared and inline strings) and .xls,
// number formats and dates, the active sheet, and files that are not sound workbooks.

#include "WorkbookFiles.h"

#include <core/xls/ExcelDates.h>
#include <core/xls/XlsWorkbook.h>

#include <tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>

namespace {

// Gives dates a fixed text form, so that a failed comparison shows both dates readably and an
// invalid date can stand in a table as "invalid".
std::string DateText(const DateValue& date) {
  if (!date.IsValid()) return "invalid";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.Year(), date.Month(), date.Day(), date.Hour(),
                date.Minute(), date.Second());
  return text;
}

// One expected cell, with row and column counted from 0: cell E8 is row 7, column 4.
struct CellCase {
  int row, column;
  XlsCellType type;
  std::string text;
  double number;     // readNum
  std::string date;  // the date of a date cell, "" for others
};

// Checks the cases against the active sheet, so a book whose invoice is not active needs another
// arrangement first. Returns nothing because a fatal assertion may stand only in a void function.
void ExpectCells(const XlsWorkbook& book, const std::vector<CellCase>& cases) {
  const XlsSheet* sheet = book.getSheet(book.activeSheet());
  ASSERT_NE(sheet, nullptr);
  for (const CellCase& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.column));
    EXPECT_EQ(sheet->cellType(c.row, c.column), c.type);
    EXPECT_EQ(sheet->text(c.row, c.column), c.text);
    EXPECT_DOUBLE_EQ(sheet->readNum(c.row, c.column), c.number);
    // Asked of each case, so a plain number that is taken for a date fails as well as a date that
    // is missed.
    EXPECT_EQ(book.isDateCell(c.row, c.column), !c.date.empty());
    if (!c.date.empty()) {
      EXPECT_EQ(DateText(book.dateUnpack(sheet->readNum(c.row, c.column))), c.date);
    }
  }
}

// What every reader gives for the invoice; the .xls column differs only where noted.
std::vector<CellCase> InvoiceCells(bool xls) {
  using T = XlsCellType;
  // Day 45352 is 1 March 2024, so 15 March is 45352 + 14 = 45366, and 10:30 adds 10.5 / 24 =
  // 0.4375. The cases at (1, 0) and (8, 7) lie in an empty row and beyond the last column: both
  // must read as empty rather than fail.
  std::vector<CellCase> cases = {
      {0, 0, T::String, "Factura 2024/117", 0, ""},
      {1, 0, T::Empty, "", 0, ""},
      {2, 1, T::String, "ACME S.L.", 0, ""},
      {3, 1, T::Number, "45352", 45352, "2024-03-01 00:00:00"},
      {5, 6, T::String, "Pagado", 0, ""},
      {6, 0, T::Number, "45366", 45366, "2024-03-15 00:00:00"},
      {6, 2, T::Number, "10", 10, ""},
      {6, 3, T::Number, "0.25", 0.25, ""},
      {6, 4, T::Number, "2.5", 2.5, ""},
      {6, 5, T::Number, "45366.4375", 45366.4375, "2024-03-15 10:30:00"},
      {7, 1, T::String, " Tuercas M6 ", 0, ""},
      {7, 4, T::Number, "2", 2, ""},      // a formula's cached value
      {8, 1, T::String, "Total", 0, ""},  // a text formula's cached value
      {8, 4, T::Number, "4.5", 4.5, ""},
      {8, 7, T::Empty, "", 0, ""},
  };
  // A boolean reaches the reader of .xls books as a plain number, so type and text differ while
  // readNum gives 1 or 0 in both.
  cases.push_back(xls ? CellCase{6, 6, T::Number, "1", 1, ""} : CellCase{6, 6, T::Boolean, "TRUE", 1, ""});
  cases.push_back(xls ? CellCase{7, 6, T::Number, "0", 0, ""} : CellCase{7, 6, T::Boolean, "FALSE", 0, ""});
  return cases;
}

// Writes one invoice in three forms and expects the same from both .xlsx forms. The upper-case
// extension of the second file also tests that the kind is found regardless of case.
TEST(Workbook, ReadsTheActiveSheetOfEveryKindOfBook) {
  TempFolder folder;
  TestWorkbook invoice = InvoiceWorkbook();
  std::string shared = (folder / "shared.xlsx").string();
  std::string inline_strings = (folder / "inline.XLSX").string();
  std::string biff = (folder / "factura.xls").string();
  WriteXlsx(shared, invoice);
  invoice.inline_strings = true;
  WriteXlsx(inline_strings, invoice);
  WriteXls(biff, invoice);
  // Proves that the writer did use inline strings; otherwise the second file would repeat the
  // first and the other way of reading would go untested. The invoice lines are the second sheet,
  // hence sheet2.xml.
  ASSERT_NE(ReadZipEntry(inline_strings, "xl/worksheets/sheet2.xml")->find("inlineStr"), std::string::npos);
  ASSERT_EQ(ReadZipEntry(inline_strings, "xl/sharedStrings.xml"), std::nullopt);
  for (const std::string& path : {shared, inline_strings, biff}) {
    SCOPED_TRACE(path);
    std::unique_ptr<XlsWorkbook> book = XlsWorkbook::Open(path);
    ASSERT_TRUE(book->loaded()) << book->errorMessage();
    bool xls = book->kind() == XlsWorkbook::Kind::Biff;
    EXPECT_EQ(book->errorMessage(), "");
    EXPECT_EQ(book->sheetCount(), 2);
    EXPECT_EQ(book->sheetName(0), "Portada");
    // .xls books tell no active sheet: the first is the active one.
    EXPECT_EQ(book->activeSheet(), xls ? 0 : 1);
    // The active sheet of this .xls book is the cover, so the invoice cells cannot be checked
    // here; the next test does that.
    if (xls) continue;
    // Just the active sheet is loaded: the cover has a name in the list but no cells to ask for.
    EXPECT_EQ(book->getSheet(0), nullptr);
    EXPECT_EQ(book->getSheet(1)->name(), "Lineas");
    // Five rows of title and customer, the header, two lines and the total make 9, blank rows
    // included.
    EXPECT_EQ(book->getSheet(1)->rowCount(), 9);
    ExpectCells(*book, InvoiceCells(false));
    // 09:05 is 545 / 1440 of a day, which has no exact binary value, so the time must be rounded
    // to the second to come out right.
    EXPECT_EQ(DateText(book->dateUnpack(book->getSheet(1)->readNum(7, 5))), "2024-03-16 09:05:00");
  }
}

// The same table as .xls: its first sheet is read, so the invoice goes first there.
TEST(Workbook, ReadsTheSameTableFromAnXlsBook) {
  TempFolder folder;
  TestWorkbook invoice = InvoiceWorkbook();
  // The description still names sheet 1 as active, but WriteXls does not pass that on.
  std::swap(invoice.sheets[0], invoice.sheets[1]);
  std::string path = (folder / "factura.xls").string();
  WriteXls(path, invoice);
  // Uses the constructor and load() where the test above uses Open(), so both ways of reading a
  // book are covered.
  XlsWorkbook book(XlsWorkbook::KindOf(path));
  ASSERT_TRUE(book.load(path)) << book.errorMessage();
  EXPECT_EQ(book.getSheet(0)->name(), "Lineas");
  ExpectCells(book, InvoiceCells(true));
  EXPECT_EQ(DateText(book.dateUnpack(book.getSheet(0)->readNum(7, 5))), "2024-03-16 09:05:00");
  // FreeXL tells no number formats: numbers are general, dates take the built-in ones.
  EXPECT_EQ(book.getSheet(0)->numFormat(6, 3), 0);
  EXPECT_EQ(book.getSheet(0)->numFormat(6, 0), 14);
  // This date has a time, so it gets the built-in format for date and time and not 14, which is
  // for the date alone.
  EXPECT_EQ(book.getSheet(0)->numFormat(6, 5), 22);
  EXPECT_EQ(book.customNumFormat(0), nullptr);
}

// A format index leads to a text just for custom formats; built-in ones give null. The custom
// indexes are looked up through numFormat and not written here as numbers, since the writer hands
// them out.
TEST(Workbook, NumberFormatsOfAnXlsxBook) {
  TempFolder folder;
  std::string path = (folder / "factura.xlsx").string();
  WriteXlsx(path, InvoiceWorkbook());
  XlsWorkbook book(XlsWorkbook::Kind::OpenXml);
  ASSERT_TRUE(book.load(path)) << book.errorMessage();
  const XlsSheet& sheet = *book.getSheet(1);
  EXPECT_EQ(sheet.numFormat(6, 2), 0);   // general
  EXPECT_EQ(sheet.numFormat(6, 0), 14);  // the built-in date
  EXPECT_EQ(book.customNumFormat(14), nullptr);
  // Fatal, because the next line dereferences the pointer.
  ASSERT_NE(book.customNumFormat(sheet.numFormat(6, 3)), nullptr);
  EXPECT_EQ(*book.customNumFormat(sheet.numFormat(6, 3)), "0.00");
  ASSERT_NE(book.customNumFormat(sheet.numFormat(6, 4)), nullptr);
  EXPECT_EQ(*book.customNumFormat(sheet.numFormat(6, 4)), "#,##0.00 \"\u20ac\"");
  EXPECT_EQ(*book.customNumFormat(sheet.numFormat(6, 5)), "dd/mm/yyyy hh:mm");
}

// Package parts that libxlsxwriter does not write: the 1904 date system and error cells.
TEST(Workbook, DateSystemOf1904AndErrorCells) {
  TempFolder folder;
  std::string written = (folder / "written.xlsx").string();
  std::string edited = (folder / "edited.xlsx").string();
  WriteXlsx(written, InvoiceWorkbook());
  // Called once for each entry; parts other than the two named below pass through unchanged.
  RewriteZip(written, edited, [](const std::string& name, std::string content) -> std::optional<std::string> {
    auto replace = [&](const std::string& from, const std::string& to) {
      std::size_t at = content.find(from);
      // If the writer's XML ever lacks the expected text, the test fails here instead of going on
      // with an unedited book.
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) content.replace(at, from.size(), to);
    };
    if (name == "xl/workbook.xml") replace("<workbookPr", "<workbookPr date1904=\"1\"");
    // H9 is row 8, column 7. It goes in at the end of the last row, whose cells end at column E,
    // so the columns stay in ascending order.
    if (name == "xl/worksheets/sheet2.xml")
      replace("</row></sheetData>", "<c r=\"H9\" t=\"e\"><v>#DIV/0!</v></c></row></sheetData>");
    return content;
  });
  XlsWorkbook book(XlsWorkbook::Kind::OpenXml);
  ASSERT_TRUE(book.load(edited)) << book.errorMessage();
  // Day 0 of this system is 1 January 1904, which is day 1462 of the 1900 system. So 45366 - 1462
  // = 43904 gives the date that 45366 has in the invoice.
  EXPECT_TRUE(book.isDate1904());
  // The same day number is four years and a day later in the 1904 system.
  EXPECT_EQ(DateText(book.dateUnpack(45366 - 1462)), "2024-03-15 00:00:00");
  EXPECT_EQ(DateText(book.dateUnpack(45366)), "2028-03-16 00:00:00");
  const XlsSheet& sheet = *book.getSheet(1);
  EXPECT_EQ(sheet.cellType(8, 7), XlsCellType::Error);
  EXPECT_EQ(sheet.text(8, 7), "#DIV/0!");
  EXPECT_EQ(*sheet.readStr(8, 7), "#DIV/0!");
}

// Built-in ids are decided by number, with cases on both sides of 14 to 22; from 164 on the text
// decides. Date letters don't count inside quotes, after a backslash or in brackets such as [Red]
// and [$USD], but an elapsed time like [h] does. One date section is enough: 0 "km";d is a date.
// An unclosed quote hides the rest of the text.
TEST(Workbook, DateFormats) {
  struct Case {
    int id;
    std::string text;
    bool date;
  } cases[] = {
      {14, "", true},
      {22, "", true},
      {45, "", true},
      {47, "", true},
      {13, "", false},
      {23, "", false},
      {0, "General", false},
      {2, "0.00", false},
      {164, "dd/mm/yyyy hh:mm", true},
      {164, "[h]:mm:ss", true},
      {164, "yyyy\\-mm", true},
      {164, "#,##0.00 \"\u20ac\"", false},
      {164, "[$\u20ac-2] #,##0.00", false},
      {164, "#,##0.00 [$USD]", false},
      {164, "\"days\" 0", false},
      {164, "0.00\\d", false},
      {164, "[Red]0.00;[Blue]-0.00", false},
      {164, "_(* #,##0_);_(* (#,##0)", false},
      {164, "0.00;;;\"Total\" @", false},
      {164, "0 \"km\";d", true},
      {164, "\"unclosed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
    EXPECT_EQ(IsExcelDateFormat(c.id, c.text), c.date);
  }
}

// Excel counts a 29 February 1900 that never existed as day 60, so 59 and 61 are neighbours in the
// real calendar and 60 has no date. Times round to the second: 45366.99999 lies 0.86 s before
// midnight and stays at 23:59:59, while 45366.999999 lies 0.09 s before it and moves to the next
// day. 2958465 is the last day with a four-digit year.
TEST(Workbook, DayNumbers) {
  struct Case {
    double serial;
    bool date1904;
    std::string date;
  } cases[] = {
      {1, false, "1900-01-01 00:00:00"},
      {59, false, "1900-02-28 00:00:00"},
      {60, false, "invalid"},
      {61, false, "1900-03-01 00:00:00"},
      {0.5, false, "1899-12-31 12:00:00"},
      {45366.99999, false, "2024-03-15 23:59:59"},
      {45366.999999, false, "2024-03-16 00:00:00"},
      {2958465, false, "9999-12-31 00:00:00"},
      {2958466, false, "invalid"},
      {-1, false, "invalid"},
      {0, true, "1904-01-01 00:00:00"},
      {NAN, false, "invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    DateValue date = ExcelSerialToDate(c.serial, c.date1904);
    EXPECT_EQ(DateText(date), c.date);
    // The way back takes no date system, so just dates of the 1900 system from day 1 on are
    // compared. The tolerance is half a second, because the date keeps whole seconds.
    if (date.IsValid() && !c.date1904 && c.serial >= 1) {
      EXPECT_NEAR(ExcelDateToSerial(date), c.serial, 0.5 / 86400);
    }
  }
}

// The ending of the file name alone decides, in either case, and anything but .xlsx counts as
// Biff. That includes .xlsm, a name without a dot, and a dot that belongs to the folder.
TEST(Workbook, KindByExtension) {
  struct Case {
    const char* path;
    XlsWorkbook::Kind kind;
  } cases[] = {
      {"/d/0000000001.att.xlsx", XlsWorkbook::Kind::OpenXml},
      {"/d/A.XLSX", XlsWorkbook::Kind::OpenXml},
      {"/d/a.xls", XlsWorkbook::Kind::Biff},
      {"/d/a.xlsm", XlsWorkbook::Kind::Biff},
      {"/d/xlsx", XlsWorkbook::Kind::Biff},
      {"/d.xlsx/a", XlsWorkbook::Kind::Biff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(XlsWorkbook::KindOf(c.path), c.kind);
  }
}

// Files from outside may be anything: each fault gives its message and no sheet, never a crash.
TEST(Workbook, BadFilesGiveTheirMessage) {
  TempFolder folder;
  std::string good = (folder / "good.xlsx").string();
  WriteXlsx(good, InvoiceWorkbook());
  std::ifstream in(good, std::ios::binary);
  // The bytes of a good workbook, used below to make a truncated file and one with the wrong
  // extension.
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Writes an altered copy of the good workbook and returns its path, so a call can stand right in
  // the table of cases.
  auto edited = [&](const std::string& name,
                    std::function<std::optional<std::string>(const std::string&, std::string)> edit,
                    std::vector<std::string> stored = {}) {
    std::string path = (folder / name).string();
    RewriteZip(good, path, edit, stored);
    return path;
  };
  using PartEdit = std::function<std::optional<std::string>(std::string)>;
  // Narrows an edit to one part and hands on the others as they are. The inner lambda captures by
  // value because it outlives this call and its arguments.
  auto editing = [](const std::string& part, PartEdit edit) {
    return [=](const std::string& name, std::string content) -> std::optional<std::string> {
      return name == part ? edit(std::move(content)) : content;
    };
  };
  auto without = [&](const std::string& part) {
    return editing(part, [](std::string) -> std::optional<std::string> { return std::nullopt; });
  };
  // Changes the first match only. The check inside catches a pattern that no longer fits the
  // writer's XML; without it the case would run on an undamaged file.
  auto replacing = [&](const std::string& part, const std::string& pattern, const std::string& to) {
    return editing(part, [=](std::string content) -> std::optional<std::string> {
      std::string edited =
          std::regex_replace(content, std::regex(pattern), to, std::regex_constants::format_first_only);
      EXPECT_NE(edited, content) << pattern;
      return edited;
    });
  };
  // The part of the active sheet, which is the one that gets loaded.
  const std::string sheet = "xl/worksheets/sheet2.xml";
  // 65 MiB stored as they are: the size limit, not the ratio, refuses it.
  std::string noise(65u << 20, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  // Stored, the part has a ratio of 1 to 1, so the limit of 100 to 1 cannot be what stops it; 65
  // MiB is just over the 64 allowed.
  std::string big =
      edited("big.xlsx", editing(sheet, [&](std::string) -> std::optional<std::string> { return noise; }), {sheet});
  // The edit holds a reference to this string, but edited() has already run it, so the content can
  // go.
  noise.clear();
  // In the replacements "$01" is the first group written with two digits, so that digits may
  // follow it: "$0199" means group 1 and then 99. The invoice has 14 different texts that are no
  // formula results, so index 99 is out of range. C7 is the cell with 10 units, and its number
  // becomes "ten".
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {folder.Write("text.xlsx", "Fecha;Importe\n15/03/2024;2,50\n"),
       "The file is not an .xlsx workbook: not a zip archive, or a truncated one"},
      {folder.Write("truncated.xlsx", bytes.substr(0, bytes.size() * 2 / 3)),
       "The file is not an .xlsx workbook: not a zip archive, or a truncated one"},
      {(folder / "missing.xlsx").string(), "The file does not exist: " + (folder / "missing.xlsx").string()},
      {big, "The workbook part \"xl/worksheets/sheet2.xml\" unpacks to more than 64 MiB"},
      {edited("bomb.xlsx", editing(sheet,
                                   [](std::string content) -> std::optional<std::string> {
                                     // The opposite of the big file: 20 MiB of spaces stay under
                                     // the size limit but deflate to far less than a hundredth, so
                                     // the ratio must refuse them.
                                     return std::string(20u << 20, ' ') + content;
                                   })),
       "The workbook part \"xl/worksheets/sheet2.xml\" is packed more than 100 to 1"},
      {edited("nostrings.xlsx", without("xl/sharedStrings.xml")),
       "The workbook part \"xl/sharedStrings.xml\" is missing"},
      {edited("index.xlsx", replacing(sheet, "(<c r=\"A1\" t=\"s\"><v>)\\d+", "$0199")),
       "Cell A1 of sheet \"Lineas\" names shared string 99, but the workbook has 14"},
      {edited("doctype.xlsx", replacing("xl/sharedStrings.xml", "<sst", "<!DOCTYPE sst [<!ENTITY a \"aaaa\">]><sst")),
       "The workbook part \"xl/sharedStrings.xml\" declares a document type, which workbooks never do"},
      {edited("broken.xlsx", replacing("xl/workbook.xml", "</sheets>", "</sheet>")),
       "The workbook part \"xl/workbook.xml\" is not well-formed XML: Start-end tags mismatch at offset"},
      {edited("nosheet.xlsx", without(sheet)), "The workbook part \"xl/worksheets/sheet2.xml\" is missing"},
      {edited("badnumber.xlsx", replacing(sheet, "(<c r=\"C7\"[^>]*><v>)10", "$01ten")),
       "Sheet \"Lineas\" is damaged: cell C7 holding \"ten\" as a number"},
      {folder.Write("foreign.xls", bytes), "The file is not a readable .xls workbook: not a compound document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Open gives a book even when loading fails, and the book then carries the message.
    std::unique_ptr<XlsWorkbook> book = XlsWorkbook::Open(c.path);
    EXPECT_FALSE(book->loaded());
    // Compares just the beginning, so a message may go on after the expected text, as the XML one
    // does with its offset.
    EXPECT_EQ(book->errorMessage().substr(0, c.message.size()), c.message);
    // A failed book has no active sheet and no sheet 0, so callers can tell it from a book that is
    // merely empty.
    EXPECT_EQ(book->activeSheet(), -1);
    EXPECT_EQ(book->getSheet(0), nullptr);
  }
}

}  // namespace
