// The rules of the reading steps on small fixtures: where Zaredor-Udus find their labels and
// values, which candidate fills a field, how capture-table rows are cut from page lines, what
// image preparation does to a page and which language a text is in.

#include <core/batch/varn_item.h>
#include <core/image/PagePreparation.h>
#include <core/image/RulingLines.h>
#include <core/ocr/LanguageDetection.h>
#include <core/ocr/PageLines.h>
#include <core/ocr/XgridDefinition.h>
#include <core/ocr/XgridReading.h>
#include <core/ocr/ZaredoruduReading.h>
#include <core/ocr/ZaredoruduSearch.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <pugixml.hpp>

#include <functional>

namespace {

// A word of 30 px height whose box starts at x (about 18 px a character).
varn_hocr_word Word(const std::string& text, int x, int y) {
  // size() counts UTF-8 bytes, not characters: "Nº:" has 4 bytes and becomes 72 px wide. Keep that
  // in mind when placing a word after one with accents.
  return {text, x, y, x + static_cast<int>(text.size()) * 18, y + 30, ""};
}

// An invoice header: labels with values to their right and below, and a distant number.
std::vector<PageLine> InvoiceLines() {
  // Positions matter here. The date stands at the same left edge as "Fecha" but 50 px lower, so it
  // is below the label and not to its right. "1" ends at 218 and "5429.25" starts at 222, a gap of
  // 4 px that marks one number cut in two.
  return PageLines({Word("FACTURA", 100, 100),    Word("Nº:", 260, 100),      Word("F-2024-0012", 330, 100),
                    Word("Fecha", 900, 100),      Word("de", 1010, 100),      Word("factura", 1060, 100),
                    Word("12/03/2024", 900, 150), Word("Cliente:", 100, 200), Word("Talleres", 260, 200),
                    Word("Ruiz", 420, 200),       Word("S.L.", 510, 200),     Word("Pedido", 1300, 200),
                    Word("Subtotal", 100, 600),   Word("1.020,30", 300, 600), Word("Total", 100, 650),
                    Word("factura:", 210, 650),   Word("1.234,56", 380, 650), Word("€", 540, 650),
                    Word("Ref.", 100, 800),       Word("AB-77/3", 100, 850),  Word("PX\u201491", 1300, 250),
                    Word("Neto", 100, 950),       Word("1", 200, 950),        Word("5429.25", 222, 950)});
}

// Runs the whole path for a label: the token becomes a rule, the label is searched in the lines,
// and the value is taken beside the first hit.
TEST(ZaredoruduSearchTest, TokensReadTheirValueBesideTheLabel) {
  const std::vector<PageLine> lines = InvoiceLines();
  struct Case {
    // The token names a direction and a kind of value. The expression matters to the REGEXP
    // tokens, which return just the part that matches: "2024-0012" out of "F-2024-0012".
    std::string label, token, regexp;
    // How many characters may differ: "Tota1" finds "Total" with 1 and finds nothing with 0.
    int fuzzy;
    // Values come back in one form whatever the print: "1.234,56" as 1234.56, and an em dash as a
    // plain hyphen.
    std::string value;  // "" when none is found
  } cases[] = {
      {"Factura Nº", "%RIGHTCODE%", "", 0, "F-2024-0012"},
      {"Pedido", "%BOTTOMCODE%", "", 0, "PX-91"},              // read with an em dash
      {"factura nº:", "%NEARESTCODE%", "", 0, "F-2024-0012"},  // case and the final ":" do not count
      {"Fecha de factura", "%BOTTOMDATE%", "", 0, "12/03/2024"},
      {"Fecha de factura", "%NEARESTDATE%", "", 0, "12/03/2024"},
      {"Fecha de factura", "%RIGHTDATE%", "", 0, ""},  // the date is below, not to the right
      {"Total factura", "%RIGHTAMOUNT%", "", 0, "1234.56"},
      {"Tota1 factura", "%RIGHTAMOUNT%", "", 1, "1234.56"},  // one OCR error tolerated
      {"Tota1 factura", "%RIGHTAMOUNT%", "", 0, ""},
      {"Subtotal", "%NEARESTAMOUNT%", "", 0, "1020.30"},
      {"Cliente", "%RIGHTPHRASE%", "", 0, "Talleres Ruiz S.L."},  // stops at the wide gap
      {"Ref", "%BOTTOMCODE%", "", 0, "AB-77/3"},
      {"Ref", "%NEARESTCODEORPHRASE%", "", 0, "AB-77/3"},
      {"Factura Nº", "%RIGHTREGEXP%", "[0-9]{4}-[0-9]+", 0, "2024-0012"},
      {"Fecha de factura", "%NEARESTREGEXP%", "[0-9]{2}/[0-9]{2}", 0, "12/03"},
      {"Albarán", "%RIGHTCODE%", "", 2, ""},
      {"Neto", "%RIGHTAMOUNT%", "", 0, "15429.25"},  // OCR split the number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label + " " + c.token);
    zaredorudu::ValueRule rule;
    ASSERT_TRUE(zaredorudu::RuleOfToken(c.token, rule));
    const auto hits = zaredorudu::FindLabel(lines, c.label, c.fuzzy, false);
    zaredorudu::ValueHit value;
    std::string error;
    // Without a hit FindValue is not called, so a missing label such as "Albarán" ends with no
    // value and no error.
    const bool found = !hits.empty() && zaredorudu::FindValue(lines, hits[0], rule, c.regexp, value, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(found ? value.value : "", c.value);
  }
  zaredorudu::ValueRule rule;
  // Text that is not a token is refused here, which lets a caller use it as the value itself.
  EXPECT_FALSE(zaredorudu::RuleOfToken("PROV-001", rule)) << "a constant";
  // A mark OCR read beside a date (dust, a rule) is no part of it.
  const std::vector<PageLine> dusty = PageLines({Word("Date:", 100, 100), Word("/04/08/2026.", 220, 100)});
  ASSERT_TRUE(zaredorudu::RuleOfToken("%RIGHTDATE%", rule));
  zaredorudu::ValueHit value;
  std::string error;
  ASSERT_TRUE(
      zaredorudu::FindValue(dusty, zaredorudu::FindLabel(dusty, "Date", 0, false).at(0), rule, "", value, error));
  EXPECT_EQ(value.value, "04/08/2026");
  // A speck of dust OCR read as a dot between the label and its value, on the label's line:
  // the line goes on past it.
  varn_hocr_word speck = Word("-", 200, 104);
  // Makes the box 3 px high, from 104 to 107, well inside the label's rows 95 to 125.
  speck.bottom = speck.top + 3;
  const std::vector<PageLine> specked = PageLines({Word("Date:", 100, 95), speck, Word("15/04/2025", 260, 110)});
  // Label and value differ by 15 px in height and must still form one line with the speck between
  // them.
  ASSERT_EQ(specked.size(), 1u);
  ASSERT_TRUE(
      zaredorudu::FindValue(specked, zaredorudu::FindLabel(specked, "Date", 0, false).at(0), rule, "", value, error));
  EXPECT_EQ(value.value, "15/04/2025");
  // One a little lower, on a line of its own: the value still joins the label's line.
  speck.top = 133, speck.bottom = 136;
  // The speck now lies at 133 to 136, under the label's bottom edge of 125 but within the value's
  // rows 110 to 140, so it could pull the value away from the label.
  const std::vector<PageLine> below = PageLines({Word("Date:", 100, 95), speck, Word("15/04/2025", 260, 110)});
  ASSERT_TRUE(
      zaredorudu::FindValue(below, zaredorudu::FindLabel(below, "Date", 0, false).at(0), rule, "", value, error));
  EXPECT_EQ(value.value, "15/04/2025");
}

TEST(ZaredoruduSearchTest, AloneLabelsAndBrokenExpressions) {
  const std::vector<PageLine> lines = InvoiceLines();
  // One hit, although the page also has "Subtotal": a label matches whole words.
  EXPECT_EQ(zaredorudu::FindLabel(lines, "Total", 0, false).size(), 1u);
  // "Total" ends at 190 and "factura:" starts at 210, so the label has a neighbour 20 px away.
  // "Pedido" passes the same test because its nearest word on the line ends at 582, more than 700
  // px to its left.
  EXPECT_TRUE(zaredorudu::FindLabel(lines, "Total", 0, true).empty()) << "\"factura:\" stands right beside it";
  EXPECT_EQ(zaredorudu::FindLabel(lines, "Pedido", 0, true).size(), 1u);
  const auto hits = zaredorudu::FindLabel(lines, "Factura Nº", 0, false);
  ASSERT_FALSE(hits.empty());
  zaredorudu::ValueRule rule;
  ASSERT_TRUE(zaredorudu::RuleOfToken("%RIGHTREGEXP%", rule));
  // The first expression has an unclosed group. The second compiles, but nested repetition makes a
  // backtracking matcher try an exponential number of ways to split the run of letters.
  for (const char* expression : {"([0-9]", "(a+)+$"}) {
    SCOPED_TRACE(expression);
    // Forty letters followed by "!" keep "(a+)+$" from ever matching the full text, which is the
    // costly case.
    std::vector<PageLine> long_line =
        PageLines({Word("Factura", 0, 0), Word("Nº", 150, 0), Word(std::string(40, 'a') + "!", 210, 0)});
    const auto long_hits = zaredorudu::FindLabel(long_line, "Factura Nº", 0, false);
    zaredorudu::ValueHit value;
    std::string error;
    EXPECT_FALSE(zaredorudu::FindValue(long_line, long_hits[0], rule, expression, value, error));
    EXPECT_NE(error, "") << "reported, not taken for no match";
  }
}

// One text can be of several kinds: "12/03/2024" is a code and a date. "31/02/2024" stays a code
// but is no date, since February has no 31st day. In amounts the last separator is the decimal
// one, so "1.234,56" and "1,234.56" both give 1234.56.
TEST(ZaredoruduSearchTest, ValueKinds) {
  struct Case {
    std::string text;
    bool code, date, amount;
    std::string amount_value;
  } cases[] = {
      {"F-2024-0012", true, false, false, ""},
      {"12/03/2024", true, true, false, ""},
      {"2024-03-12", true, true, false, ""},
      {"31/02/2024", true, false, false, ""},
      {"1.234,56", false, false, true, "1234.56"},
      {"1,234.56", false, false, true, "1234.56"},
      {"-45,10", false, false, true, "-45.10"},
      {"Total", false, false, false, ""},
      {"7", false, false, true, "7"},
      {"12:30", false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(zaredorudu::IsCode(c.text), c.code);
    EXPECT_EQ(zaredorudu::IsDate(c.text), c.date);
    std::string value;
    EXPECT_EQ(zaredorudu::ReadAmount(c.text, value), c.amount);
    // The value is compared only for texts that are amounts; for the others the return value is
    // all that counts.
    if (c.amount) EXPECT_EQ(value, c.amount_value);
  }
  // Words as OCR reads them, with the marks that dust or rules leave at their ends.
  using zaredorudu::ValueKind;
  // Marks at the ends are dropped before the kind is judged, with one exception: the minus in
  // front of "-45,10" belongs to the amount, while the hyphen after "2026/26533-" is dirt.
  struct Read {
    ValueKind kind;
    std::string text, value;  // "" when it makes no value of the kind
  } reads[] = {
      {ValueKind::Code, "2026/26533-", "2026/26533"},
      {ValueKind::Code, "-", ""},
      {ValueKind::Code, "Total", ""},
      {ValueKind::Date, "/04/08/2026.", "04/08/2026"},
      {ValueKind::Date, "04/08", ""},
      {ValueKind::Amount, "4214.41.", "4214.41"},
      {ValueKind::Amount, "-45,10", "-45.10"},
      {ValueKind::Amount, "1.234,56;", "1234.56"},
      {ValueKind::Phrase, "Talleres", ""},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.text);
    std::string value;
    // An empty expected value stands for a refusal, so the return value is derived from it.
    EXPECT_EQ(zaredorudu::ValueOfKind(r.kind, r.text, value), !r.value.empty());
    if (!r.value.empty()) EXPECT_EQ(value, r.value);
  }
}

pat_res_candidate Candidate(const std::string& guid, double score) {
  pat_res_candidate c;
  c.pattern_guid = guid;
  c.score = score;
  return c;
}

// A score_min of 0 leaves the default threshold in force. The cases below place it above 0.3 and
// not above 0.5.
varn_label_pattern Pattern(const std::string& guid, double score_min = 0) {
  varn_label_pattern p;
  p.guid = guid;
  p.score_min = score_min;
  return p;
}

// Which candidate fills the field: the best active one that is not ignored and reaches its
// pattern's threshold; users' decisions add to the score or ignore a pattern beside another.
TEST(ZaredoruduChoiceTest, TheBestUsableCandidateIsSelected) {
  using Decision = pat_res_scoring_learning::Decision;
  // C asks for 0.9, so its score of 0.85 is not enough and A wins with 0.5.
  const std::vector<varn_label_pattern> patterns = {Pattern("A"), Pattern("B"), Pattern("C", 0.9)};
  struct Case {
    std::string name;
    std::vector<pat_res_candidate> candidates;
    // Two earlier takes of A under K1 lift its 0.7 above B's 0.75, while a take under K2 changes
    // nothing because the choice is made for K1. The ignore entry for the pair AB puts A aside
    // only when B is a candidate as well.
    std::vector<Decision> decisions;
    // Index into candidates, or -1 when none may fill the field.
    int selected;
  } cases[] = {
      {"highest score", {Candidate("A", 0.6), Candidate("B", 0.8)}, {}, 1},
      {"below the default threshold", {Candidate("A", 0.3)}, {}, -1},
      {"below the pattern's own threshold", {Candidate("C", 0.85), Candidate("A", 0.5)}, {}, 1},
      {"taken before for this key",
       {Candidate("A", 0.7), Candidate("B", 0.75)},
       {{"take", "A", "", "", "K1", ""}, {"take", "A", "", "", "K1", ""}},
       0},
      {"taken before for another key",
       {Candidate("A", 0.7), Candidate("B", 0.75)},
       {{"take", "A", "", "", "K2", ""}},
       1},
      {"ignored next to B", {Candidate("A", 0.9), Candidate("B", 0.5)}, {{"ignore", "B", "AB", "B", "", ""}}, 1},
      {"the other is absent", {Candidate("A", 0.9)}, {{"ignore", "B", "AB", "B", "", ""}}, 0},
  };
  // Taken by plain reference because Choose marks the winner in the candidates themselves.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZaredoruduReading::Choose(c.candidates, patterns, c.decisions, "K1", ""), c.selected);
    // The mark has to agree with the returned index: set on the winner and cleared on the others.
    for (size_t i = 0; i < c.candidates.size(); ++i)
      EXPECT_EQ(c.candidates[i].selected, static_cast<int>(i) == c.selected ? 1 : 0);
  }
  std::vector<pat_res_candidate> off = {Candidate("A", 0.9), Candidate("B", 0.6)};
  // The best score belongs to A, but it is switched off, so B fills the field with 0.6. Once B is
  // ignored too, no candidate is left.
  off[0].active = 0;
  EXPECT_EQ(ZaredoruduReading::Choose(off, patterns, {}, "", ""), 1) << "a switched-off pattern never fills";
  off[1].ignored = 1;
  EXPECT_EQ(ZaredoruduReading::Choose(off, patterns, {}, "", ""), -1);
}

// Lines of a table at 200 dpi: a header, three item lines, a line of text and a total.
std::vector<PageLine> TableLines() {
  // Lines follow each other every 50 px from 560 to 710. "Entrega parcial" has neither quantity
  // nor amount, which the row conditions below make use of.
  return PageLines({Word("Descripción", 100, 500), Word("Cant.", 900, 500), Word("Importe", 1300, 500),
                    Word("Tornillos", 100, 560), Word("M6", 280, 560), Word("10", 920, 560), Word("12,50", 1300, 560),
                    Word("Arandelas", 100, 610), Word("200", 920, 610), Word("1.300,00", 1300, 610),
                    Word("Portes", 100, 660), Word("1", 920, 660), Word("30", 1300, 660), Word("Entrega", 100, 710),
                    Word("parcial", 260, 710), Word("Total", 100, 800), Word("1.342,50", 1300, 800)});
}

XgridTable ItemsTable() {
  XgridTable table;
  table.start_text = "Descripción";
  table.stop_text = "Total";
  // Millimetres per pixel at 200 dpi, 0.127. Columns are stored in millimetres, so multiplying by
  // it allows pixel positions to be written here: 850 px is 107.95 mm.
  const float mm = 25.4f / 200;
  table.columns = {{"Articulo", "string", 80 * mm, 800 * mm, "", "", ""},
                   {"Cantidad", "number", 850 * mm, 1100 * mm, "", "", ""},
                   {"Importe", "amount", 1250 * mm, 1600 * mm, "", "", ""}};
  return table;
}

// Reduces rows to their cell texts, so cases can be compared as plain tables; page and column data
// are left out.
std::vector<std::vector<std::string>> Values(const std::vector<XgridRow>& rows) {
  std::vector<std::vector<std::string>> values;
  for (const XgridRow& row : rows) {
    values.emplace_back();
    for (const XgridCell& cell : row.cells) values.back().push_back(cell.value);
  }
  return values;
}

TEST(XgridReadingTest, RowsAreCutFromTheLinesBetweenStartAndStop) {
  using Rows = std::vector<std::vector<std::string>>;
  const std::vector<PageLine> lines = TableLines();
  struct Case {
    std::string name;
    // The first deletes a row whose amount does not match it, the second a row whose amount does.
    // "^[0-9]+$" matches "30" but neither "12,50" nor the empty cell of "Entrega parcial", so that
    // row stays.
    std::string not_found, found;  // the Importe column's row expressions
    Rows rows;
  } cases[] = {
      {"every line",
       "",
       "",
       {{"Tornillos M6", "10", "12.50"},
        {"Arandelas", "200", "1300.00"},
        {"Portes", "1", "30"},
        {"Entrega parcial", "", ""}}},
      {"lines without an amount dropped",
       "^[0-9.,]+$",  // on the text as printed
       "",
       {{"Tornillos M6", "10", "12.50"}, {"Arandelas", "200", "1300.00"}, {"Portes", "1", "30"}}},
      {"lines with a whole amount dropped",
       "",
       "^[0-9]+$",
       {{"Tornillos M6", "10", "12.50"}, {"Arandelas", "200", "1300.00"}, {"Entrega parcial", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XgridTable table = ItemsTable();
    // Column 2 is "Importe".
    table.columns[2].deleterow_regexpNotFound = c.not_found;
    table.columns[2].deleterow_regexpFound = c.found;
    std::vector<std::string> errors;
    const std::vector<XgridRow> rows = XgridReading::ReadPage(table, lines, 200, 1, errors);
    EXPECT_EQ(Values(rows), c.rows);
    EXPECT_TRUE(errors.empty());
  }
  // A page printed 40 px further right (about 5 mm): the columns move with the start text.
  std::vector<PageLine> moved = lines;
  // Only the words' boxes are moved here; the boxes of the lines stay where they were.
  for (PageLine& line : moved)
    for (varn_hocr_word& word : line.words) word.left += 40, word.right += 40;
  XgridTable anchored = ItemsTable();
  // Records where the start text begins on the page the table was drawn on, 100 px or 12.7 mm. It
  // is found at 140 px here, so the columns move by the difference of 40 px and the rows come out
  // as on the unmoved page.
  anchored.left = 100 * 25.4f / 200;
  std::vector<std::string> none;
  EXPECT_EQ(Values(XgridReading::ReadPage(anchored, moved, 200, 1, none)), cases[0].rows);
  XgridTable absent = ItemsTable();
  absent.start_text = "Conceptos";
  std::vector<std::string> errors;
  EXPECT_TRUE(XgridReading::ReadPage(absent, lines, 200, 1, errors).empty()) << "no start line, no table";
}

// OCR's slips in a table: the start text misread, a piece of an amount read again inside
// it, a rule's trace beside a value.
TEST(XgridReadingTest, TablesSurviveWhatOcrDoesToThem) {
  const float mm = 25.4f / 200;
  XgridTable table = ItemsTable();
  table.left = 100 * mm;  // where the start text begins on the type's page
  // Takes the words by value, so the same fixture can be shifted again by another amount.
  auto shifted = [](std::vector<varn_hocr_word> words, int dx) {
    for (varn_hocr_word& word : words) word.left += dx, word.right += dx;
    return PageLines(words);
  };
  // "Cantidad" and "Importe" are also the names of the columns, which is what allows the header to
  // be recognised with its first word misread. "50" spans 1390 to 1426, inside the box of
  // "1312.50" that ends at 1426 too, so it must not add to the amount. The underscore after "10"
  // is dropped.
  const std::vector<varn_hocr_word> words = {
      Word("Descrlpcian", 100, 500), Word("Cantidad", 900, 500), Word("Importe", 1300, 500),
      Word("Tornillos", 100, 560),   Word("10_", 920, 560),      Word("1312.50", 1300, 560),
      Word("50", 1390, 561),         Word("Total", 100, 800),    Word("1.342,50", 1300, 800)};
  const std::vector<std::vector<std::string>> read = {{"Tornillos", "10", "1312.50"}};
  std::vector<std::string> errors;
  EXPECT_EQ(Values(XgridReading::ReadPage(table, shifted(words, 0), 200, 1, errors)), read)
      << "the header is the line with the columns' titles";
  EXPECT_EQ(Values(XgridReading::ReadPage(table, shifted(words, 60), 200, 1, errors)), read)
      << "and its first word moves the columns as the start text would";
  // Leaves out the first word, so the shift of 60 px can be worked out from the two remaining
  // titles alone.
  std::vector<varn_hocr_word> headless(words.begin() + 1, words.end());
  EXPECT_EQ(Values(XgridReading::ReadPage(table, shifted(headless, 60), 200, 1, errors)), read)
      << "without the start text's word, the titles found move the columns";
  std::vector<varn_hocr_word> untitled = words;
  // Of the two titles only "Cantidad" is left now, and the start text is still misread.
  untitled[2].text = "Precio";
  EXPECT_TRUE(XgridReading::ReadPage(table, PageLines(untitled), 200, 1, errors).empty()) << "one title is no header";
  EXPECT_TRUE(errors.empty());
}

// With no start or stop text, the table's own top and bottom bound the rows.
TEST(XgridReadingTest, AnAreaWithoutTextsAndABrokenExpression) {
  XgridTable table = ItemsTable();
  table.start_text = table.stop_text = "";
  const float mm = 25.4f / 200;
  // In pixels this is 590 to 690. It takes in the words at 610 to 640 and 660 to 690, and leaves
  // out the lines at 560 and 710.
  table.top = 590 * mm, table.bottom = 690 * mm;  // the 2nd and 3rd item lines
  // An unclosed group cannot be compiled. Both rows would be tested with it, yet one error is
  // expected.
  table.columns[0].deleterow_regexpFound = "(";
  std::vector<std::string> errors;
  const std::vector<XgridRow> rows = XgridReading::ReadPage(table, TableLines(), 200, 2, errors);
  EXPECT_EQ(Values(rows),
            (std::vector<std::vector<std::string>>{{"Arandelas", "200", "1300.00"}, {"Portes", "1", "30"}}))
      << "the condition of a broken expression does not hold";
  ASSERT_EQ(errors.size(), 1u) << "reported once";
  EXPECT_NE(errors[0].find("Articulo"), std::string::npos);
  // The page number passed in is carried into the rows.
  EXPECT_EQ(rows[0].page, 2);
  const std::string file = XgridReading::DataFile(rows);
  // Rows and columns count from 1 in the data file: "Arandelas" is the first row and "Importe" the
  // third column.
  EXPECT_NE(file.find("<col colname=\"Importe\" type=\"amount\" value=\"1300.00\" irow=\"1\" itemid=\"3\""),
            std::string::npos)
      << file;
}

// ReadPage can be given a reader that reads a single cell from the image again. It is asked where
// the words are unsure or absent, and its answer replaces the words only when it is worth more
// than they are.
TEST(XgridReadingTest, CellsWithoutSureWordsAreReadAgainFromTheImage) {
  // The words of item lines as OCR may leave them: an amount it was unsure of with a stray "7"
  // over it (on a line of its own: it overlaps the amount), an unsure quantity, a missing one.
  auto unsure = [](varn_hocr_word word, int confidence) {
    // hOCR carries the confidence of a word as x_wconf, from 0 to 100. Words made without
    // attributes count as sure here.
    word.attributes = "bbox 0 0 1 1; x_wconf " + std::to_string(confidence);
    return word;
  };
  const std::vector<PageLine> lines = PageLines(
      {Word("Descripción", 100, 400), Word("Total", 100, 800), Word("Arandelas", 100, 610), Word("200", 920, 610),
       unsure(Word("7300.00", 1300, 610), 60), unsure(Word("7", 1310, 612), 30), Word("Portes", 100, 660),
       unsure(Word("1", 920, 660), 70), Word("30", 1300, 660), Word("Tuercas", 100, 710), Word("4.50", 1300, 710),
       Word("Clavos", 100, 760), unsure(Word("7", 920, 760), 75), Word("2.00", 1300, 760)});
  ASSERT_EQ(lines.size(), 7u) << "the stray word stands on a line of its own";
  XgridTable table = ItemsTable();
  std::vector<std::pair<std::string, PageBox>> asked;
  // True when the cell spans the full height of the row whose 30 px words start at top.
  auto covers = [](const PageBox& cell, int top) { return cell.top < top && cell.bottom > top + 30; };
  // Stands in for OCR on the image and notes each request. The third part of a result is its
  // confidence: 92 beats the amount's 60 and 30, whereas 60 does not beat the 75 of the quantity
  // in the last row.
  const XgridReading::CellReader read = [&](const PageBox& cell, const XgridColumn& column) -> OcrResult {
    asked.emplace_back(column.name, cell);
    if (column.name == "Importe" && covers(cell, 610)) return {"1300.00", {}, 92};
    if (column.name == "Cantidad" && covers(cell, 660)) return {" | ", {}, 95};  // only marks: the words' text stays
    if (column.name == "Cantidad" && covers(cell, 710)) return {"25", {}, 40};   // no words: taken however unsure
    if (column.name == "Cantidad" && covers(cell, 760)) return {"U", {}, 60};    // less sure than the words
    return {};
  };
  std::vector<std::string> errors;
  const std::vector<XgridRow> rows = XgridReading::ReadPage(table, lines, 200, 1, errors, read);
  EXPECT_EQ(
      Values(rows),
      (std::vector<std::vector<std::string>>{
          {"Arandelas", "200", "1300.00"}, {"Portes", "1", "30"}, {"Tuercas", "25", "4.50"}, {"Clavos", "7", "2.00"}}))
      << "the stray word's line joins its row, and the surer reading of a cell counts";
  // One amount and the quantities of the three lower rows. The quantity 200 and the other amounts
  // are sure, so they cost no second reading.
  ASSERT_EQ(asked.size(), 4u) << "cells of sure words are not read again";
  EXPECT_EQ(asked[0].first, "Importe");
  const PageBox& cell = asked[0].second;
  EXPECT_LT(cell.top, 610) << "a cell is a little higher than its row's words";
  EXPECT_GT(cell.bottom, 640);
  // Converts the column's left edge back to pixels, rounding to the nearest: 1250. The cell has to
  // begin 1 to 9 px further right.
  const int column_left = static_cast<int>(table.columns[2].left * 200 / 25.4f + 0.5f);
  EXPECT_GT(cell.left, column_left) << "and a little narrower than its column";
  EXPECT_LT(cell.left, column_left + 10);
}

// Between the rows of an unruled table OCR may read the marks of two rows, one over the other,
// as one tall word ("2" over "3" as "WN"), dust as a line of specks, and the margin's shadow as
// a letter as tall as the table. None makes or joins a row; the cells the tall word stood in
// are read again from the image, row by row.
TEST(XgridReadingTest, TallWordsAndSpecksBetweenRowsMakeNoRows) {
  // A confidence of 20 marks these boxes as unsure reading; unlike Word, the height can be chosen.
  auto box = [](const std::string& text, int left, int top, int right, int bottom) {
    return varn_hocr_word{text, left, top, right, bottom, "bbox 0 0 1 1; x_wconf 20"};
  };
  // "WN" runs from 605 to 695 and so covers the quantities of the rows at 610 and 660. The two
  // specks are 3 px boxes near 720, between rows, and "i" is 400 px tall in the left margin.
  const std::vector<varn_hocr_word> words = {
      Word("Descripción", 100, 400), Word("Total", 100, 900),      Word("Tornillos", 100, 560),
      Word("10", 920, 560),          Word("12,50", 1300, 560),     Word("Arandelas", 100, 610),
      box("WN", 920, 605, 960, 695), Word("1.300,00", 1300, 610),  Word("Portes", 100, 660),
      Word("30", 1300, 660),         box("ó", 300, 720, 303, 723), box(".", 950, 722, 953, 725),
      Word("Clavos", 100, 760),      Word("7", 920, 760),          Word("2.00", 1300, 760),
      box("i", 0, 500, 60, 900)};
  const XgridTable table = ItemsTable();
  // The image holds each row's quantity; anywhere else OCR makes something of nothing.
  const XgridReading::CellReader read = [](const PageBox& cell, const XgridColumn& column) -> OcrResult {
    // The cell's centre tells which row is meant: words at 610 to 640 have theirs at 625, those at
    // 660 to 690 at 675. Any other cell reads as "8", so an invented row or a needless reading
    // would show in the result.
    const int middle = cell.CentreY();
    if (column.name == "Cantidad" && middle > 610 && middle < 640) return {"200", {}, 90};
    if (column.name == "Cantidad" && middle > 660 && middle < 690) return {"1", {}, 90};
    return {"8", {}, 50};
  };
  std::vector<std::string> errors;
  EXPECT_EQ(Values(XgridReading::ReadPage(table, PageLines(words), 200, 1, errors, read)),
            (std::vector<std::vector<std::string>>{{"Tornillos", "10", "12.50"},
                                                   {"Arandelas", "200", "1300.00"},
                                                   {"Portes", "1", "30"},
                                                   {"Clavos", "7", "2.00"}}));
  EXPECT_TRUE(errors.empty());
}

// Items whose descriptions wrap onto a second line ("de acero" under "Tornillos").
std::vector<PageLine> WrappedLines() {
  return PageLines({Word("Descripción", 100, 500), Word("Cant.", 900, 500), Word("Importe", 1300, 500),
                    Word("Tornillos", 100, 560), Word("10", 920, 560), Word("12,50", 1300, 560), Word("de", 100, 600),
                    Word("acero", 160, 600), Word("Arandelas", 100, 660), Word("200", 920, 660),
                    Word("1.300,00", 1300, 660), Word("zincadas", 100, 700), Word("Portes", 100, 760),
                    Word("1", 920, 760), Word("30", 1300, 760), Word("Total", 100, 850), Word("1.342,50", 1300, 850)});
}

// The same wrapped page is cut in different ways by the columns' settings and by the table's
// expression. Most cases aim at one row per item; the others show what a setting does when its
// partner is missing.
TEST(XgridReadingTest, ColumnsAndTheTablesExpressionCutTheRows) {
  using Rows = std::vector<std::vector<std::string>>;
  const Rows items = {
      {"Tornillos de acero", "10", "12.50"}, {"Arandelas zincadas", "200", "1300.00"}, {"Portes", "1", "30"}};
  const Rows priced = {{"Tornillos", "10", "12.50"}, {"Arandelas", "200", "1300.00"}, {"Portes", "1", "30"}};
  // The plain result without any setting: a wrapped line makes a row of its own with two empty
  // cells.
  const Rows by_line = {{"Tornillos", "10", "12.50"},
                        {"de acero", "", ""},
                        {"Arandelas", "200", "1300.00"},
                        {"zincadas", "", ""},
                        {"Portes", "1", "30"}};
  const float mm = 25.4f / 200;
  struct Case {
    std::string name;
    // Changes just the settings the case is about, on a fresh table.
    std::function<void(XgridTable&)> set;
    Rows rows;
  } cases[] = {
      {"a row per line", [](XgridTable&) {}, by_line},
      {"the amounts begin rows",
       [](XgridTable& t) { t.columns[2].split_by_values = 1, t.columns[2].split_position = 1; }, items},
      {"the amounts end rows",
       [](XgridTable& t) { t.columns[2].split_by_values = 1; },
       {{"Tornillos", "10", "12.50"}, {"de acero Arandelas", "200", "1300.00"}, {"zincadas Portes", "1", "30"}}},
      {"a description's lines nearer than 3 mm are one",
       [](XgridTable& t) {
         // The limit of 3 mm lies between the two gaps of the page, 1.27 mm within an item and
         // 3.81 mm between items, so wrapped lines join and items stay apart.
         t.columns[0].split_by_values = 1, t.columns[0].split_line_breaks = 1, t.columns[0].row_separation = 3;
       },
       items},
      {"master lines begin rows", [](XgridTable& t) { t.columns[0].master_line = "^[A-Z]"; }, items},
      {"four fixed rows of 100 px, the last one empty",
       [&](XgridTable& t) {
         // A height of 100 px holds an item and its second line. The fourth row has no item left
         // but is still returned, since the number of rows is fixed. Without fixed_rows the other
         // two settings have no effect, as the next case shows.
         t.columns[0].fixed_rows = 1, t.columns[0].fixed_row_size = 100 * mm, t.columns[0].rows_to_read = 4;
       },
       {items[0], items[1], items[2], {"", "", ""}}},
      {"fixed rows switched off",
       [&](XgridTable& t) { t.columns[0].fixed_row_size = 100 * mm, t.columns[0].rows_to_read = 4; }, by_line},
      {"rows without a word of digits deleted", [](XgridTable& t) { t.regexp = "^[0-9]", t.regexp_delete_row = 1; },
       priced},
      {"rows without a word of digits join the row above",
       [](XgridTable& t) { t.regexp = "^[0-9]", t.regexp_ignore_column = 1; }, items},
      {"whole lines ending in a number",
       [](XgridTable& t) { t.regexp = "^[A-Z].* [0-9,.]+$", t.regexp_full_lines = 1, t.regexp_delete_row = 1; },
       priced},
      {"an expression without what to do", [](XgridTable& t) { t.regexp = "^[0-9]"; }, by_line},
      {"a column not read",
       [](XgridTable& t) {
         // A column without a name is not read but keeps its place, so the cell stays in the row
         // as an empty text and the following cells do not move up.
         t.columns[1].name.clear(), t.columns[2].split_by_values = 1, t.columns[2].split_position = 1;
       },
       {{"Tornillos de acero", "", "12.50"}, {"Arandelas zincadas", "", "1300.00"}, {"Portes", "", "30"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XgridTable table = ItemsTable();
    c.set(table);
    std::vector<std::string> errors;
    EXPECT_EQ(Values(XgridReading::ReadPage(table, WrappedLines(), 200, 1, errors)), c.rows);
    EXPECT_TRUE(errors.empty());
  }
  XgridTable broken = ItemsTable();
  broken.regexp = "([0-9", broken.regexp_delete_row = 1;
  std::vector<std::string> errors;
  // All five lines remain, although the table is set to delete rows that fail the expression. For
  // a column's delete condition a broken expression counts as not holding; either way no row is
  // lost to it.
  EXPECT_EQ(XgridReading::ReadPage(broken, WrappedLines(), 200, 1, errors).size(), 5u) << "a broken expression is met";
  ASSERT_EQ(errors.size(), 1u);
  // The message quotes the expression, so the user can tell which one to correct.
  EXPECT_NE(errors[0].find("([0-9"), std::string::npos);
}

// Triggers found on the page can stand in for the start and stop texts. BoundsOn reads their
// fields from the page item, and ReadPage takes the resulting bounds as its last argument.
TEST(XgridReadingTest, FoundTriggersBoundTheTable) {
  using Rows = std::vector<std::vector<std::string>>;
  XgridTable table = ItemsTable();
  // Emptied so that nothing but the triggers can bound the table.
  table.start_text.clear(), table.stop_text.clear();
  // The table's left edge as drawn, at 100 px. MARGEN is found at 140 px, so the columns move by
  // 40 px, as far as the words in moved.
  table.left = 100 * 25.4f / 200;
  // The page as the trigger finder leaves it: the header found, the total found.
  varn_item page(nullptr, varn_item::page, "p");
  for (const auto& [name, rect] :
       {std::pair{"CABECERA", "100,500,300,530"}, {"TOTAL", "100,800,190,830"}, {"MARGEN", "140,500,300,530"}}) {
    // A trigger leaves two fields: stat is 1 when it was found, and rect gives left, top, right
    // and bottom in pixels.
    page.set_FieldValue("trigger_stat_" + std::string(name), "1");
    page.set_FieldValue("trigger_rect_" + std::string(name), rect);
  }
  // A trigger that was searched for and not found has stat 0; no rectangle is stored for it here.
  page.set_FieldValue("trigger_stat_AUSENTE", "0");
  const Rows read = {{"Tornillos M6", "10", "12.50"},
                     {"Arandelas", "200", "1300.00"},
                     {"Portes", "1", "30"},
                     {"Entrega parcial", "", ""}};
  std::vector<PageLine> moved = TableLines();
  for (PageLine& line : moved) {
    for (varn_hocr_word& word : line.words) word.left += 40, word.right += 40;
    // The line's own box moves with its words, so both agree on where the text stands.
    line.box.left += 40, line.box.right += 40;
  }
  struct Case {
    // Missing triggers differ in effect. Without the start or left one it is unknown where the
    // table lies, so there are no rows. Without the stop the table runs on and "Total" becomes a
    // row.
    std::string name;
    std::string upper, left, stop, upper_limit, lower_limit;
    // Brace initialisation keeps a temporary bound to this reference alive as long as the array
    // itself. That holds while Case is a plain aggregate; a constructor taking the lines would end
    // it.
    const std::vector<PageLine>& lines;
    Rows rows;
  } cases[] = {
      {"unbounded",
       "",
       "",
       "",
       "",
       "",
       TableLines(),
       {{"Descripción", "Cant", "Importe"}, read[0], read[1], read[2], read[3], {"Total", "", "1342.50"}}},
      {"below the start, above the stop", "CABECERA", "", "TOTAL", "", "", TableLines(), read},
      {"the limit lines bound it too", "", "", "", "CABECERA", "TOTAL", TableLines(), read},
      {"the table's left at the left trigger", "CABECERA", "MARGEN", "TOTAL", "", "", moved, read},
      {"a start trigger not found", "AUSENTE", "", "TOTAL", "", "", TableLines(), {}},
      {"a left trigger not found", "", "AUSENTE", "", "", "", TableLines(), {}},
      {"a stop trigger not found",
       "CABECERA",
       "",
       "AUSENTE",
       "",
       "",
       TableLines(),
       {read[0], read[1], read[2], read[3], {"Total", "", "1342.50"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One table serves all the cases, so the five trigger names are set anew each time, empty ones
    // included.
    table.start_upper_trigger = c.upper, table.start_left_trigger = c.left, table.stop_trigger = c.stop;
    table.upperlimit_trigger = c.upper_limit, table.lowerlimit_trigger = c.lower_limit;
    std::vector<std::string> errors;
    // The empty braces pass no cell reader, so the cells come from the words alone.
    EXPECT_EQ(Values(XgridReading::ReadPage(table, c.lines, 200, 1, errors, {}, XgridReading::BoundsOn(table, page))),
              c.rows);
  }
}

// Reads a stored definition in which the triggers have different names, so two attributes that
// were swapped would be noticed.
TEST(XgridDefinitionTest, TheMenusSettingsReadAsStored) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(
      R"(<xaccgrid page_rule="-2" start_upper_trigger="A" start_left_trigger="B" stop_trigger="C"
                   upperlimit_trigger="D" lowerlimit_trigger="E" regexp="^[0-9]" regexp_delete_row="1"
                   regexp_ignore_column="0" regexp_full_lines="1"><xaccfields>
           <xaccfield name="" left="1" right="2" split_by_values="1" split_position="1" split_line_breaks="1"
                      row_separation="2.5000" fixed_rows="1" fixed_row_size="7.2500" rows_to_read="12"
                      master_line="^Total"/></xaccfields></xaccgrid>)"));
  const XgridTable table = XgridDefinition::FromDocument(document);
  EXPECT_EQ(table.page_rule, -2);
  EXPECT_EQ(std::vector<std::string>({table.start_upper_trigger, table.start_left_trigger, table.stop_trigger,
                                      table.upperlimit_trigger, table.lowerlimit_trigger, table.regexp}),
            std::vector<std::string>({"A", "B", "C", "D", "E", "^[0-9]"}));
  // The middle flag is 0, which shows that the value is read and not just the presence of the
  // attribute.
  EXPECT_EQ(std::vector<int>({table.regexp_delete_row, table.regexp_ignore_column, table.regexp_full_lines}),
            std::vector<int>({1, 0, 1}));
  // The one column has an empty name, yet it is kept: it marks a column that is not read.
  ASSERT_EQ(table.columns.size(), 1u);
  const XgridColumn& column = table.columns[0];
  EXPECT_EQ(std::vector<int>({column.split_by_values, column.split_position, column.split_line_breaks,
                              column.fixed_rows, column.rows_to_read}),
            std::vector<int>({1, 1, 1, 1, 12}));
  EXPECT_FLOAT_EQ(column.row_separation, 2.5f);
  EXPECT_FLOAT_EQ(column.fixed_row_size, 7.25f);
  EXPECT_EQ(column.master_line, "^Total");
  EXPECT_TRUE(column.name.empty());
}

TEST(XgridDefinitionTest, TablePageRules) {
  struct Case {
    // 0 is the first page, 1 the last, 2 those between them, 3 all, 4 the even and 5 the odd ones,
    // 6 all but the first and 7 all but the last. A negative rule names a single page, so -3 shows
    // the table on page three.
    int rule;
    std::vector<bool> shown;  // on pages 1..4 of four
  } cases[] = {{0, {1, 0, 0, 0}}, {1, {0, 0, 0, 1}}, {2, {0, 1, 1, 0}}, {3, {1, 1, 1, 1}}, {4, {0, 1, 0, 1}},
               {5, {1, 0, 1, 0}}, {6, {0, 1, 1, 1}}, {7, {1, 1, 1, 0}}, {-3, {0, 0, 1, 0}}};
  // Pages are passed counting from 0, while the rules and the messages count from 1.
  for (const Case& c : cases)
    for (int page = 0; page < 4; ++page)
      EXPECT_EQ(XgridDefinition::PageRuleShows(c.rule, page, 4), c.shown[static_cast<size_t>(page)])
          << "rule " << c.rule << " page " << page + 1;
}

// A grey page with text on paper that darkens towards one side.
cv::Mat ShadedPage(int width, int height) {
  cv::Mat page(height, width, CV_8UC1);
  // The paper falls from 230 at the left edge to about 140 at the right, and the text is 60
  // everywhere. The contrast thus differs from side to side.
  for (int x = 0; x < width; ++x) page.col(x).setTo(230 - 90 * x / width);
  for (int line = 0; line < 8; ++line)
    cv::putText(page, "Texto de prueba " + std::to_string(line), {40, 80 + line * 70}, cv::FONT_HERSHEY_SIMPLEX, 1.4,
                cv::Scalar(60), 3);
  return page;
}

TEST(PagePreparationTest, BackgroundsTurnWhiteAndTextBlack) {
  const cv::Mat page = ShadedPage(900, 640);
  const PagePreparation prepared = PreparePageImage(page, 200);
  ASSERT_TRUE(prepared.changed);
  ASSERT_EQ(prepared.image.size(), page.size());
  // Paper on both sides is near white now; the text is near black.
  EXPECT_GT(prepared.image.at<uchar>(620, 20), 235);
  // Row 620 lies below the last text baseline at 570, so both points are bare paper. At column 880
  // it started from 230 - 88 = 142, far below the 235 asked for, so the shading must have been
  // evened out.
  EXPECT_GT(prepared.image.at<uchar>(620, 880), 235);
  double darkest = 255;
  cv::minMaxLoc(prepared.image, &darkest);
  EXPECT_LT(darkest, 30);
}

TEST(PagePreparationTest, WhatEachKindOfPageGets) {
  cv::Mat bilevel(400, 300, CV_8UC1, cv::Scalar(255));
  // Only the values 0 and 255 occur, which makes the page black and white although it is stored
  // with 8 bits.
  cv::rectangle(bilevel, {50, 50, 100, 20}, cv::Scalar(0), cv::FILLED);
  EXPECT_FALSE(PreparePageImage(bilevel, 200).changed) << "black and white pages are left alone";

  cv::Mat plain;
  // Copies the grey value into three equal channels: the format of a colour page without any
  // colour in it.
  cv::cvtColor(ShadedPage(600, 400), plain, cv::COLOR_GRAY2BGR);
  EXPECT_EQ(PreparePageImage(plain, 200).image.channels(), 1) << "a colour page without colour becomes grey";

  cv::Mat coloured = plain.clone();
  // The red patch covers 200 x 150 of 600 x 400 px, an eighth of the page, enough for the page to
  // keep its three channels.
  cv::rectangle(coloured, {300, 100, 200, 150}, cv::Scalar(0, 0, 255), cv::FILLED);
  const PagePreparation colour = PreparePageImage(coloured, 200);
  EXPECT_EQ(colour.image.channels(), 3);

  // A page at 400 dpi is brought down to 300, so its sides shrink to three quarters: 1200 x 800
  // becomes 900 x 600.
  const PagePreparation large = PreparePageImage(ShadedPage(1200, 800), 400);
  EXPECT_EQ(large.dpi, 300);
  EXPECT_EQ(large.image.size(), cv::Size(900, 600));
  // Without a resolution there is no ratio to scale by, so the size must not change.
  EXPECT_EQ(PreparePageImage(ShadedPage(600, 400), 0).image.size(), cv::Size(600, 400)) << "unknown dpi, kept";
}

// Long thin strokes have to go without harm to what merely resembles them: letters, a filled band,
// a short dash and the tall stems of a title. The areas below check the two groups apart.
TEST(RulingLinesTest, LinesGoTextAndFilledAreasStay) {
  // An A5 page at 200 dpi: a ruled box around a line of text, a rule under it, and a dark band
  // with white text on top.
  cv::Mat page(1169, 827, CV_8UC1, cv::Scalar(255));
  cv::rectangle(page, {80, 300, 600, 200}, cv::Scalar(0), 3);             // box: 75 mm × 25 mm
  cv::line(page, {500, 300}, {500, 500}, cv::Scalar(0), 2);               // a column rule inside it
  cv::line(page, {80, 600}, {700, 600}, cv::Scalar(20), 2, cv::LINE_AA);  // a rule, antialiased
  cv::putText(page, "Item 1 Lamp", {100, 420}, cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(0), 2, cv::LINE_AA);
  cv::rectangle(page, {0, 0, 827, 150}, cv::Scalar(40), cv::FILLED);  // band
  cv::putText(page, "INVOICE", {100, 100}, cv::FONT_HERSHEY_SIMPLEX, 2, cv::Scalar(255), 4, cv::LINE_AA);
  cv::line(page, {400, 800}, {440, 800}, cv::Scalar(0), 2);  // 5 mm: a dash, not a rule
  cv::putText(page, "PAGE", {100, 1000}, cv::FONT_HERSHEY_SIMPLEX, 4.0, cv::Scalar(0), 8, cv::LINE_AA);  // 11 mm high

  const cv::Mat cleaned = WithoutRulingLines(page, 200);
  // Counts the pixels of an area with a value of 160 or less, so the pale fringe of an antialiased
  // stroke is not taken for ink.
  auto ink = [](const cv::Mat& image, const cv::Rect& area) {
    cv::Mat dark;
    cv::threshold(image(area), dark, 160, 255, cv::THRESH_BINARY_INV);
    return cv::countNonZero(dark);
  };
  struct Case {
    std::string what;
    // The areas are placed to hold a single kind of mark. That of the column rule, for one, starts
    // at row 440, below the text line, so letters cannot add to its count.
    cv::Rect area;
    // Kept means that more than nine tenths of the dark pixels remain; otherwise none may be left.
    bool kept;
  } cases[] = {
      {"top of the box", {150, 295, 100, 10}, false},
      {"left of the box", {75, 350, 10, 100}, false},
      {"column rule", {495, 440, 10, 50}, false},
      {"rule under the box", {100, 595, 580, 10}, false},
      {"text in the box", {100, 385, 300, 40}, true},
      {"band", {0, 0, 827, 150}, true},
      {"dash", {395, 795, 50, 10}, true},
      {"a large title's stems", {90, 900, 420, 110}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = ink(page, c.area), after = ink(cleaned, c.area);
    // Guards the case itself: an area placed on blank paper would pass the check for a removed
    // line without proving a thing.
    ASSERT_GT(before, 0);
    if (c.kept)
      EXPECT_GT(after, before * 9 / 10);
    else
      EXPECT_EQ(after, 0);
  }
}

// Detection gives language codes with the likeliest first, and the name of the matching Tesseract
// data. Whether that data is there is a separate question: French is recognised and named "fra"
// although it is not expected to be installed.
TEST(LanguageDetectionTest, TheLanguageOfATextAndItsOcrData) {
  struct Case {
    std::string text, code, tesseract;
    // Depends on the machine that runs the test: it needs the Spanish and English data and must
    // lack the French.
    bool installed;
  } cases[] = {
      {"La factura se enviará por correo al cliente junto con el albarán de entrega y las condiciones de pago.", "es",
       "spa", true},
      {"The invoice will be sent by mail to the customer together with the delivery note and the terms of payment.",
       "en", "eng", true},
      {"La facture sera envoyée par courrier au client avec le bon de livraison et les conditions de paiement.", "fr",
       "fra", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const LanguageDetection::Result result = LanguageDetection::OfText(c.text);
    // Stops before codes[0] is read from an empty list.
    ASSERT_FALSE(result.codes.empty());
    EXPECT_EQ(result.codes[0], c.code);
    EXPECT_EQ(result.tesseract, c.tesseract);
    EXPECT_EQ(LanguageDetection::Installed(result.tesseract), c.installed);
  }
  // Text without content gives no language, not a default one.
  EXPECT_TRUE(LanguageDetection::OfText("").codes.empty());
  EXPECT_EQ(LanguageDetection::TesseractOfScript("Cyrillic"), "rus");
  // An unknown code maps to an empty name, which callers can test for.
  EXPECT_EQ(LanguageDetection::TesseractOfCode("xx"), "");
}

}  // namespace
