// Spreadsheet mapping on both engines: header configurations stored, loaded and found in a
// workbook's header row, and mapping runs with every conversion and condition form, carried
// values, currencies and the row limit.

#include "BatchTestSupport.h"
#include "WorkbookFiles.h"

#include <core/db/qmk_recordset.h>
#include <core/ocr/XgridDefinition.h>
#include <core/xls/Cvarn_xls_mapping_cfg.h>
#include <core/xls/XlsWorkbook.h>

#include <common/GuidString.h>

#include <cstdio>
#include <fstream>

namespace {

using Buffer = Cvarn_xls_map_res_buffer;

// Writes a cell as column, kind and value, so that a whole run can be compared as plain text:
// "Importe:n:12.5" for a number, "d" for a date and "t" for text. Numbers use %g, which drops
// trailing zeros and keeps six significant digits, so 1234567 reads 1.23457e+06 in the expected
// values.
std::string Render(const Buffer::cell& cell) {
  std::string value;
  char number[32];
  // Tested before the type, since a failed cell keeps its original text and both that text and the
  // message have to show.
  if (!cell.error.empty()) return cell.column + ":error:" + cell.text_value + ":" + cell.error;
  switch (cell.type) {
    case Buffer::type_number:
      std::snprintf(number, sizeof number, "%g", cell.number_value);
      return cell.column + ":n:" + number;
    case Buffer::type_date:
      std::snprintf(number, sizeof number, "%04d-%02d-%02d", cell.date_value.Year(), cell.date_value.Month(),
                    cell.date_value.Day());
      return cell.column + ":d:" + number;
    default:
      return cell.column + ":t:" + cell.text_value;
  }
}

// Joins the cells of a row with one space, in the order the buffer holds them. A cell that was not
// produced leaves no trace, so the expected texts also prove which cells are absent.
std::vector<std::string> Render(const Buffer& buffer) {
  std::vector<std::string> rows;
  for (const Buffer::row& row : buffer.rows) {
    std::string text;
    for (const Buffer::cell& cell : row.cells) text += (text.empty() ? "" : " ") + Render(cell);
    rows.push_back(text);
  }
  return rows;
}

// Runs with a loaded job on top of the client and folder of the base fixture. The helpers build
// real workbook files and currency rows, so the mapping is tested through the file reader and the
// database.
class XlsMappingTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // The expected conversion and condition errors are written in English, so the language is
    // fixed before any test runs.
    client_->set_UI_LANGUAGE("english");
    ASSERT_EQ(client_->LoadTranslationTable("QMV", "spanish"), 1);
    job_ = std::make_unique<C_Varnex_Job>(*client_, 0);
    ASSERT_TRUE(job_->Load(kJob));
  }

  // The ending of the name chooses both the writer here and the reader behind Open. Tests that
  // need several books must pass different names, because the file goes into the one test folder.
  std::unique_ptr<XlsWorkbook> Book(const TestWorkbook& book, const std::string& name = "book.xlsx") {
    std::string path = (folder_ / name).string();
    if (XlsWorkbook::KindOf(path) == XlsWorkbook::Kind::OpenXml)
      WriteXlsx(path, book);
    else
      WriteXls(path, book);
    auto opened = XlsWorkbook::Open(path);
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not compile
    // in a function that returns one.
    EXPECT_TRUE(opened->loaded()) << opened->errorMessage();
    return opened;
  }

  // Here src is the code that ends up in the currency column, and trans is the text looked for in
  // a cell. An insert that works reports one row.
  void AddCurrency(const std::string& src, const std::string& trans) {
    qmk_recordset rs(*client_);
    rs.add_param("src", src);
    rs.add_param("trans", trans);
    EXPECT_EQ(rs.do_execute("INSERT INTO varnsys_xls_currency_trans (src, trans) VALUES (?, ?)"), 1) << rs.last_error();
  }

  // The statement has to name its count "n", as that is the column read back.
  long long Count(const std::string& sql) {
    qmk_recordset rs(*client_);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    return std::stoll(rs.get_val_string("n"));
  }

  const C_Varnex_Job& job() const { return *job_; }

  std::unique_ptr<C_Varnex_Job> job_;
};

// The invoice's header texts in their order.
const std::vector<std::string> kInvoiceHeaders = {"Fecha",   "Concepto",   "Unidades", "Precio",
                                                  "Importe", "Registrado", "Pagado"};

// One mapping run: the record under test, the data rows below the header, and the rows expected
// from Render.
struct MappingCase {
  std::string name;
  Cvarn_xls_map_col record;                 // of the column "Valor"; its capture-table column is "Importe"
  std::vector<std::vector<TestCell>> rows;  // "Clave", "Valor" under the header
  std::vector<std::string> expected;
  // Both -1 and 0 mean no limit. A positive limit counts the rows of the sheet with the header
  // among them, so 3 leaves two data rows.
  int row_limit = -1;
};

// Takes the conversion first because most cases set it, while the record itself holds the forced
// type before the conversion. All of them are strings, so a mix-up would compile without a
// warning.
Cvarn_xls_map_col Record(const std::string& convert, const std::string& force = "", const std::string& ignore = "",
                         const std::string& stop = "", const std::string& carry = "",
                         const std::string& currency = "") {
  return {"Importe", force, convert, ignore, stop, carry, currency};
}

// One key row per value: ("a", value), ("b", value), …
std::vector<std::vector<TestCell>> Values(const std::vector<TestCell>& values) {
  std::vector<std::vector<TestCell>> rows;
  // The letter shows in the expected rows which values were skipped. It also keeps the row from
  // being empty, so a missing value tests the conditions and not the rule that drops blank rows.
  for (std::size_t i = 0; i < values.size(); ++i) rows.push_back({Text(std::string(1, char('a' + i))), values[i]});
  return rows;
}

// In the whole-number form both marks are grouping, so "1.234" is 1234, and 12.5 rounds to 13. The
// credit and debit form makes D and DB negative and leaves C and CR positive. The automatic form
// takes the last of two different marks as the decimal one, as in "1.234,50-", and a repeated
// point as grouping, as in "1.234.567". A date cell forced to text or number gives its day number,
// 45366 for 15 March 2024, and that number converts back to the same date.
std::vector<MappingCase> MappingCases() {
  // A number format with the euro sign: the cell's value is just 2.5, so the currency can be found
  // only through its format.
  const std::string euros = "#,##0.00 \"\u20ac\"";
  // With "following null values|2" the first empty cell of a run is kept and the condition holds
  // from the second on: for 1, empty, empty, empty, 5 the rows a, b and e remain. As a stop
  // condition it ends the run at that second cell. A condition that cannot be evaluated marks the
  // whole row, its key cell included, and keeps it. The pattern ^(a+)+$ backtracks exponentially
  // on forty letters a and a b, so the match limit has to turn it into an error.
  return {
      {"cell types as they are",
       Record(""),
       Values({Number(12.5), Text("doce"), Date({2024, 3, 15}), Boolean(true)}),
       {"Codigo:t:a Importe:n:12.5", "Codigo:t:b Importe:t:doce", "Codigo:t:c Importe:d:2024-03-15",
        "Codigo:t:d Importe:t:TRUE"}},
      {"Text",
       Record("Text"),
       Values({Number(12.5), Date({2024, 3, 15})}),
       {"Codigo:t:a Importe:t:12.5", "Codigo:t:b Importe:t:2024-03-15"}},
      {"whole numbers",
       Record("Number (without decimals)"),
       Values({Text("1.234"), Text("-1,234,567"), Number(12.5)}),
       {"Codigo:t:a Importe:n:1234", "Codigo:t:b Importe:n:-1.23457e+06", "Codigo:t:c Importe:n:13"}},
      {"point and minus",
       Record("Number|.|-"),
       Values({Text("-1,234.50"), Text("12.5"), Text("1 234.5")}),
       {"Codigo:t:a Importe:n:-1234.5", "Codigo:t:b Importe:n:12.5", "Codigo:t:c Importe:n:1234.5"}},
      {"comma and parentheses",
       Record("Number|,|()"),
       Values({Text("(1.234,50)"), Text("1.234,50"), Text("-3,5")}),
       {"Codigo:t:a Importe:n:-1234.5", "Codigo:t:b Importe:n:1234.5", "Codigo:t:c Importe:n:-3.5"}},
      {"comma and credit or debit",
       Record("Number|,|CD"),
       Values({Text("1.234,50 DB"), Text("12,00 CR"), Text("7 d"), Text("8C")}),
       {"Codigo:t:a Importe:n:-1234.5", "Codigo:t:b Importe:n:12", "Codigo:t:c Importe:n:-7",
        "Codigo:t:d Importe:n:8"}},
      {"automatic",
       Record("Number|auto|auto"),
       Values({Text("1.234,50-"), Text("12.5"), Text("(7)"), Text("1.234.567"), Number(3.25)}),
       {"Codigo:t:a Importe:n:-1234.5", "Codigo:t:b Importe:n:12.5", "Codigo:t:c Importe:n:-7",
        "Codigo:t:d Importe:n:1.23457e+06", "Codigo:t:e Importe:n:3.25"}},
      {"date patterns",
       Record("Date|dd/mm/yyyy"),
       Values({Text("15/03/2024"), Text("15.03.24 10:30"), Number(45366)}),
       {"Codigo:t:a Importe:d:2024-03-15", "Codigo:t:b Importe:d:2024-03-15", "Codigo:t:c Importe:d:2024-03-15"}},
      {"month first", Record("Date|mm/dd/yyyy"), Values({Text("03/15/2024")}), {"Codigo:t:a Importe:d:2024-03-15"}},
      {"year first", Record("Date|yyyy/mm/dd"), Values({Text("2024-03-15")}), {"Codigo:t:a Importe:d:2024-03-15"}},
      {"forced text",
       Record("", "text"),
       Values({Date({2024, 3, 15}), Number(7)}),
       {"Codigo:t:a Importe:t:45366", "Codigo:t:b Importe:t:7"}},
      {"forced date",
       Record("", "date"),
       Values({Number(45366), Text("16/03/2024")}),
       {"Codigo:t:a Importe:d:2024-03-15", "Codigo:t:b Importe:d:2024-03-16"}},
      {"forced number",
       Record("", "number"),
       Values({Text("12,5"), Date({2024, 3, 15})}),
       {"Codigo:t:a Importe:n:12.5", "Codigo:t:b Importe:n:45366"}},
      {"cells that do not convert keep their text",
       Record("Number|.|-"),
       Values({Text("doce"), Text("15/03/2024")}),
       {"Codigo:t:a Importe:error:doce:Cannot read \"doce\" as a number",
        "Codigo:t:b Importe:error:15/03/2024:Cannot read \"15/03/2024\" as a number"}},
      {"not a date",
       Record("Date|dd/mm/yyyy"),
       Values({Text("31/02/2024")}),
       {"Codigo:t:a Importe:error:31/02/2024:Cannot read \"31/02/2024\" as a date"}},
      {"unknown conversion",
       Record("Number|;|-"),
       Values({Text("1")}),
       {"Codigo:t:a Importe:error:1:Unknown conversion: Number|;|-"}},
      {"unknown read type",
       Record("", "money"),
       Values({Text("1")}),
       {"Codigo:t:a Importe:error:1:Unknown read type: money"}},
      {"empty cells stay empty",
       Record("Number|.|-"),
       Values({Text("1"), Text(" "), Text("3")}),
       {"Codigo:t:a Importe:n:1", "Codigo:t:b Importe:t: ", "Codigo:t:c Importe:n:3"}},
      {"rows without any value are left out",
       Record(""),
       {{Text("a"), Number(1)}, {}, {Text("c"), Number(3)}},
       {"Codigo:t:a Importe:n:1", "Codigo:t:c Importe:n:3"}},
      {"ignore null value",
       Record("", "", "null value"),
       Values({Number(1), {}, Number(3)}),
       {"Codigo:t:a Importe:n:1", "Codigo:t:c Importe:n:3"}},
      {"ignore following null values",
       Record("", "", "following null values|2"),
       Values({Number(1), {}, {}, {}, Number(5)}),
       {"Codigo:t:a Importe:n:1", "Codigo:t:b Importe:t:", "Codigo:t:e Importe:n:5"}},
      {"stop at a null value",
       Record("", "", "", "null value"),
       Values({Number(1), {}, Number(3)}),
       {"Codigo:t:a Importe:n:1"}},
      {"stop after following null values",
       Record("", "", "", "following null values|2"),
       Values({Number(1), {}, {}, Number(4)}),
       {"Codigo:t:a Importe:n:1", "Codigo:t:b Importe:t:"}},
      {"ignore where found",
       Record("", "", "regexp found|^TOTAL"),
       Values({Text("12"), Text("TOTAL 24"), Text("5")}),
       {"Codigo:t:a Importe:t:12", "Codigo:t:c Importe:t:5"}},
      {"ignore where not found",
       Record("", "", "regexp not found|^\\d+$"),
       Values({Text("12"), Text("x"), Number(5)}),
       {"Codigo:t:a Importe:t:12", "Codigo:t:c Importe:n:5"}},
      {"stop where found",
       Record("", "", "", "regexp found|^TOTAL"),
       Values({Text("12"), Text("TOTAL"), Text("5")}),
       {"Codigo:t:a Importe:t:12"}},
      {"stop where not found",
       Record("", "", "", "regexp not found|\\d"),
       Values({Text("12"), Text("--"), Text("5")}),
       {"Codigo:t:a Importe:t:12"}},
      {"an invalid expression marks the rows and keeps them",
       Record("", "", "regexp found|("),
       Values({Text("1")}),
       {"Codigo:error:a:Invalid regular expression: ( (missing closing parenthesis at offset 1) "
        "Importe:error:1:Invalid regular expression: ( (missing closing parenthesis at offset 1)"}},
      {"an expression over the match limit",
       Record("", "", "", "regexp found|^(a+)+$"),
       Values({Text(std::string(40, 'a') + "b")}),
       {"Codigo:error:a:Regular expression too costly: ^(a+)+$ Importe:error:" + std::string(40, 'a') +
        "b:Regular expression too costly: ^(a+)+$"}},
      {"unknown condition",
       Record("", "", "empty"),
       Values({Text("1")}),
       {"Codigo:error:a:Unknown condition: empty Importe:error:1:Unknown condition: empty"}},
      {"carry the previous value",
       Record("Number|,|-", "", "", "", "true"),
       Values({Text("5"), {}, Text(" "), Text("7")}),
       {"Codigo:t:a Importe:n:5", "Codigo:t:b Importe:n:5", "Codigo:t:c Importe:n:5", "Codigo:t:d Importe:n:7"}},
      {"no carry",
       Record("Number|,|-", "", "", "", "false"),
       Values({Text("5"), {}, Text("7")}),
       {"Codigo:t:a Importe:n:5", "Codigo:t:b Importe:t:", "Codigo:t:c Importe:n:7"}},
      {"currency to a column",
       Record("Number|,|-", "", "", "", "", "Moneda"),
       Values({Text("12,50 \u20ac"), Text("US$ 3,00"), Text("7,00"), Number(2.5, euros), Text("4 us$")}),
       {"Codigo:t:a Importe:n:12.5 Moneda:t:EUR", "Codigo:t:b Importe:n:3 Moneda:t:USD", "Codigo:t:c Importe:n:7",
        "Codigo:t:d Importe:n:2.5 Moneda:t:EUR", "Codigo:t:e Importe:n:4 Moneda:t:USD"}},
      {"row limit counts sheet rows",
       Record(""),
       Values({Number(1), Number(2), Number(3)}),
       {"Codigo:t:a Importe:n:1", "Codigo:t:b Importe:n:2"},
       3},
      {"row limit none",
       Record(""),
       Values({Number(1), Number(2)}),
       {"Codigo:t:a Importe:n:1", "Codigo:t:b Importe:n:2"},
       0},
  };
}

// Each case gets a fresh workbook, map and buffer, so no value carried or found in one case can
// reach the next. The configuration object and the currency table are shared.
TEST_P(XlsMappingTest, MappingRunsByConversionConditionCarryAndCurrency) {
  AddCurrency("EUR", "\u20ac");
  AddCurrency("USD", "US$");
  // "US$ 3,00" contains this text and also the "$" of the next row, and USD has to win. The cell
  // "4 us$" shows that case does not matter.
  AddCurrency("S", "$");
  // An empty text is contained in every string, so this row must be passed over: "7,00" is
  // expected without a currency cell.
  AddCurrency("NONE", "");
  Cvarn_xls_mapping_cfg cfg(*client_);
  int index = 0;
  for (const MappingCase& c : MappingCases()) {
    SCOPED_TRACE(c.name);
    TestSheet sheet{"Hoja1", {{Text("Clave"), Text("Valor")}}};
    sheet.rows.insert(sheet.rows.end(), c.rows.begin(), c.rows.end());
    auto book = Book({{sheet}}, "case" + std::to_string(index++) + ".xlsx");
    Cvarn_xls_map map("ID", {"Clave", "Valor"});
    // The key column gets a target but no conversion or condition, so its cells come out as they
    // are.
    map.get_col("Clave").xgrid_column = "Codigo";
    // Replaces the whole record, target column included; Record has already filled in "Importe".
    map.get_col("Valor") = c.record;
    Buffer buffer;
    buffer.columns = {{"Codigo"}, {"Importe"}};
    cfg.execute_map_on_book(job(), map, book.get(), buffer, c.row_limit);
    EXPECT_EQ(buffer.header_row, 0);
    EXPECT_EQ(Render(buffer), c.expected);
    // The currency cells go to "Moneda", which is not in this list, and the run must not add it.
    EXPECT_EQ(buffer.columns.size(), 2u);
  }
}

// A source may have one row: the second insert for EUR is refused although its search text
// differs. The source itself can be changed later, and the search text may be null.
TEST_P(XlsMappingTest, CurrencySearchTextsAreUniqueBySource) {
  AddCurrency("EUR", "\u20ac");
  qmk_recordset duplicate(*client_);
  duplicate.add_param("src", "EUR");
  duplicate.add_param("trans", "eur");
  EXPECT_EQ(duplicate.do_execute("INSERT INTO varnsys_xls_currency_trans (src, trans) VALUES (?, ?)"), -1);
  AddCurrency("USD", "$");
  qmk_recordset update(*client_);
  update.add_param("src", "EURO");
  update.add_param_null("trans");
  // Bound to the third question mark, so it has to be added after the two new values.
  update.add_param("old", "EUR");
  EXPECT_EQ(update.do_execute("UPDATE varnsys_xls_currency_trans SET src = ?, trans = ? WHERE src = ?"), 1);
  // EURO and USD; the refused insert left nothing behind.
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM varnsys_xls_currency_trans"), 2);
}

// The invoice's header sits below five rows of other cells: the second configuration finds it.
TEST_P(XlsMappingTest, HeaderDetectionWithTwoConfigurations) {
  for (std::string name : {"factura.xlsx", "factura.xls"}) {
    SCOPED_TRACE(name);
    TestWorkbook invoice = InvoiceWorkbook();
    if (name.ends_with(".xls")) std::swap(invoice.sheets[0], invoice.sheets[1]);  // .xls: the first is read
    auto book = Book(invoice, name);
    Cvarn_xls_mapping_cfg cfg(*client_);
    // Both texts occur in the invoice's header row, yet this must not match, because a
    // configuration has to fit the whole header.
    cfg.create_cfg({"Fecha", "Importe"});
    cfg.create_cfg(kInvoiceHeaders);
    EXPECT_EQ(cfg.find_map_header(job(), book.get()), 1);
    Cvarn_xls_map& map = cfg.maps[1];
    map.get_col("Fecha").xgrid_column = "Fecha";
    map.get_col("Concepto") = Record("Text", "", "", "regexp found|^Total$");
    // Record always sets the target to "Importe", so the right name has to be assigned after it.
    map.get_col("Concepto").xgrid_column = "Concepto";
    map.get_col("Unidades").xgrid_column = "Unidades";
    // Headers without a target, such as "Precio" and "Pagado", are read past and do not appear in
    // the rows below.
    map.get_col("Importe") = Record("Number|auto|auto", "number");
    Buffer buffer;
    cfg.execute_map_on_book(job(), map, book.get(), buffer, -1);
    EXPECT_EQ(buffer.header_row, 5);
    EXPECT_EQ(Render(buffer),
              (std::vector<std::string>{"Fecha:d:2024-03-15 Concepto:t:Tornillos Unidades:n:10 Importe:n:2.5",
                                        "Fecha:d:2024-03-16 Concepto:t: Tuercas M6  Unidades:n:20 Importe:n:2"}));
    // The header is at index 5 and so is the sixth row; a limit of 7 leaves one data row.
    cfg.execute_map_on_book(job(), map, book.get(), buffer, 7);
    EXPECT_EQ(buffer.rows.size(), 1u);
    // The buffer still holds the row of the last run. A configuration that does not fit has to
    // clear it and set the header row to -1.
    cfg.execute_map_on_book(job(), cfg.maps[0], book.get(), buffer, -1);
    EXPECT_EQ(buffer.header_row, -1);
    EXPECT_TRUE(buffer.rows.empty());
  }
}

// The dialog's first run has no workbook open: nothing is found, nothing is read.
TEST_P(XlsMappingTest, WithoutAWorkbookNothingIsFoundOrRead) {
  Cvarn_xls_mapping_cfg cfg(*client_);
  cfg.create_cfg(kInvoiceHeaders);
  XlsWorkbook unloaded(XlsWorkbook::Kind::OpenXml);
  EXPECT_FALSE(unloaded.load((folder_ / "none.xlsx").string()));
  // A null pointer and a workbook that failed to load have to behave alike.
  for (const XlsWorkbook* book :
       {static_cast<const XlsWorkbook*>(nullptr), static_cast<const XlsWorkbook*>(&unloaded)}) {
    EXPECT_EQ(cfg.find_map_header(job(), book), -1);
    Buffer buffer;
    // Leftovers of an earlier run: the header row and the rows must be reset, while the columns,
    // which come from the capture table, stay.
    buffer.header_row = 3;
    buffer.rows.resize(2);
    buffer.columns = {{"Importe"}};
    cfg.execute_map_on_book(job(), cfg.maps[0], book, buffer, -1);
    EXPECT_EQ(buffer.header_row, -1);
    EXPECT_TRUE(buffer.rows.empty());
    EXPECT_EQ(buffer.columns.size(), 1u);
  }
}

// Follows configurations through saving, loading, deleting and saving again. The row counts show
// what is stored, which the loaded objects alone would not.
TEST_P(XlsMappingTest, SaveAndLoadRoundTripAndDeletes) {
  std::string type = NewGuidString();
  Cvarn_xls_mapping_cfg cfg(*client_);
  // A type with nothing stored loads successfully and gives an empty list; it is not an error.
  ASSERT_TRUE(cfg.load(job(), type));
  EXPECT_TRUE(cfg.maps.empty());
  cfg.create_cfg({"Fecha", "Importe", "Fecha"});  // equal header texts share one record
  cfg.create_cfg({"Codigo", "Total"});
  EXPECT_EQ(cfg.modified, 1);
  cfg.maps[0].get_col("Fecha") = {"Fecha", "date", "Date|dd/mm/yyyy", "null value", "", "true", ""};
  cfg.maps[0].get_col("Importe") = {"Importe", "", "Number|,|()", "", "regexp found|^TOTAL", "false", "Moneda"};
  cfg.create_cfg({"Vacia"});
  // It has no column rows to be found by, so loading must not depend on them.
  cfg.maps[2].headers.clear();  // a configuration without columns
  ASSERT_TRUE(cfg.save(job(), type));
  EXPECT_EQ(cfg.modified, 0);

  Cvarn_xls_mapping_cfg loaded(*client_);
  ASSERT_TRUE(loaded.load(job(), type));
  ASSERT_EQ(loaded.maps.size(), 3u);
  cfg.maps[1].get_col("Codigo");  // records are made on lookup; the stored ones are empty
  cfg.maps[1].get_col("Total");
  EXPECT_EQ(loaded.maps, cfg.maps);
  EXPECT_EQ(loaded.maps[0].get_header_text(), "Fecha,Importe,Fecha");
  // One row per header and not per record: three for the first configuration, though two of its
  // headers share a record, two for the second and none for the third.
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM varnsys_xls_map_cols"), 5);
  EXPECT_TRUE(loaded.cfg_exist({"Codigo", "Total"}));
  // The order of the headers is part of a configuration's identity.
  EXPECT_FALSE(loaded.cfg_exist({"Total", "Codigo"}));

  // A configuration deleted with its columns; saving rewrites the rest.
  EXPECT_EQ(loaded.maps[1].delete_db_header(*client_), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM varnsys_xls_map_cols"), 3);
  // Drops the first configuration from memory alone. The save then has to delete it from the
  // database and write back the one deleted above, which leaves two headers and two column rows.
  loaded.maps.erase(loaded.maps.begin());
  ASSERT_TRUE(loaded.save(job(), type));
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM varnsys_xls_map_cols"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM varnsys_xls_headers"), 2);
  Cvarn_xls_mapping_cfg again(*client_);
  ASSERT_TRUE(again.load(job(), type));
  ASSERT_EQ(again.maps.size(), 2u);
  EXPECT_EQ(again.maps[0].headers, (std::vector<std::string>{"Codigo", "Total"}));
  // Order and ids survive the rewrite, also for the configuration without columns.
  EXPECT_EQ(again.maps[1].id, cfg.maps[2].id);
}

// A save that fails part way changes nothing: the old configurations stay whole.
TEST_P(XlsMappingTest, FailedSaveKeepsTheStoredConfigurations) {
  std::string type = NewGuidString();
  std::string other = NewGuidString();
  Cvarn_xls_mapping_cfg first(*client_);
  first.create_cfg({"Fecha"});
  // Stored first, so that its id is already taken when the other type tries to use it.
  ASSERT_TRUE(first.save(job(), other));
  Cvarn_xls_mapping_cfg cfg(*client_);
  cfg.create_cfg({"Importe"});
  ASSERT_TRUE(cfg.save(job(), type));
  cfg.create_cfg({"Total"});
  cfg.maps.back().id = first.maps[0].id;  // an id that another type holds: the insert fails
  cfg.modified = 1;
  // The list holds "Importe", which would save well, and "Total", which cannot. A save in separate
  // steps could lose or change the first before failing on the second, so it has to be undone as a
  // whole.
  EXPECT_FALSE(cfg.save(job(), type));
  // The changes are still unsaved, so the flag has to stay set.
  EXPECT_EQ(cfg.modified, 1);
  Cvarn_xls_mapping_cfg loaded(*client_);
  ASSERT_TRUE(loaded.load(job(), type));
  ASSERT_EQ(loaded.maps.size(), 1u);
  EXPECT_EQ(loaded.maps[0].headers, (std::vector<std::string>{"Importe"}));
}

// Looks for a configuration with the same headers under a different type and returns its id and
// type.
TEST_P(XlsMappingTest, ConfigurationInAnotherType) {
  std::vector<std::string> types = {"11111111-0000-0000-0000-000000000000", "22222222-0000-0000-0000-000000000000",
                                    "33333333-0000-0000-0000-000000000000"};
  // The first and third types hold two headers and the second holds one with a comma in it. All
  // three give the same joined text, so the header lists themselves have to be compared.
  std::vector<std::vector<std::string>> headers = {{"Fecha", "Importe"}, {"Fecha,Importe"}, {"Fecha", "Importe"}};
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < types.size(); ++i) {
    Cvarn_xls_mapping_cfg cfg(*client_);
    cfg.create_cfg(headers[i]);
    ASSERT_TRUE(cfg.save(job(), types[i]));
    ids.push_back(cfg.maps[0].id);
  }
  struct Case {
    std::size_t from;
    std::vector<std::string> headers;
    bool found;
    // Index of the type expected to answer; not used where nothing is found.
    std::size_t other;
  } cases[] = {
      {1, {"Fecha", "Importe"}, true, 0},  // the joined text alone does not decide
      {0, {"Fecha", "Importe"}, true, 2},
      {0, {"Fecha,Importe"}, true, 1},
      {0, {"Importe", "Fecha"}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + c.headers[0]);
    Cvarn_xls_mapping_cfg cfg(*client_);
    ASSERT_TRUE(cfg.load(job(), types[c.from]));
    // Filled beforehand to prove that both are emptied when the search finds nothing.
    std::string header_id = "old", doctype_id = "old";
    // The type that was loaded is left out of the search: from the first type the answer is the
    // third, although the first has the same headers.
    EXPECT_EQ(cfg.cfg_exist_in_other_type(c.headers, header_id, doctype_id), c.found);
    EXPECT_EQ(header_id, c.found ? ids[c.other] : "");
    EXPECT_EQ(doctype_id, c.found ? types[c.other] : "");
  }
}

// The result is a success flag and not a count: it is 1 for a definition with three columns.
// Without a definition the buffer is still cleared, so columns of another job cannot remain.
TEST_P(XlsMappingTest, CaptureTableColumnsFromTheJobsDefinition) {
  Buffer buffer;
  buffer.columns = {{"old"}};
  buffer.header_row = 4;
  EXPECT_EQ(Cvarn_xls_mapping_cfg::read_xgrid_configuration(job(), buffer), 0);  // no definition yet
  EXPECT_TRUE(buffer.columns.empty());
  EXPECT_EQ(buffer.header_row, -1);
  std::string path = XgridDefinition::Path(job(), 1);
  EXPECT_EQ(path, job().GetJobConfigDir() + "/capture_tables/table1.xml");
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before it is read below.
  std::ofstream(path) << "<xaccgrid><xaccfields><xaccfield name=\"Fecha\" type=\"date\"/>"
                         "<xaccfield name=\"Concepto\"/><xaccfield name=\"Importe\" type=\"amount\"/>"
                         "</xaccfields></xaccgrid>";
  ASSERT_EQ(Cvarn_xls_mapping_cfg::read_xgrid_configuration(job(), buffer), 1);
  std::vector<std::string> names;
  for (const auto& column : buffer.columns) names.push_back(column.name);
  // The columns keep the order of their elements in the definition.
  EXPECT_EQ(names, (std::vector<std::string>{"Fecha", "Concepto", "Importe"}));
}

// Creates the tests above for each database engine; without it the parameterized tests would have
// nothing to run with.
CORE_INSTANTIATE_ENGINES(XlsMappingTest);

}  // namespace
