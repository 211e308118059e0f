/*
 * Checks how cells follow their rows and columns when these are inserted, removed or cleared, and
 * which HTML the headers, spans and widths produce. A helper turns a table into one short string,
 * so a change is compared with a single expected text. The rendering test uses the fixture's 2 by
 * 2 table, while the table of changes fills a fresh one per case so that no change carries over.
 */
#include <webui/WApplication.h>
#include <webui/WTable.h>
#include <webui/WText.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace webui {
namespace {

// Cell texts row by row ("a b|c d"), "." for an empty cell.
std::string grid(WTable& table) {
  std::string out;
  for (int r = 0; r < table.rowCount(); ++r) {
    if (r) out += "|";
    for (int c = 0; c < table.columnCount(); ++c) {
      // Asking for a cell beyond the edge would enlarge the table, so the loops stay within the
      // current counts.
      WTableCell* cell = table.elementAt(r, c);
      EXPECT_EQ(cell->row(), r);
      EXPECT_EQ(cell->column(), c);
      if (c) out += " ";
      // The cast holds because the tests put nothing but WText into cells.
      out += cell->count() ? static_cast<WText*>(cell->widget(0))->text() : ".";
    }
  }
  return out;
}

class WTableTest : public ::testing::Test {
 protected:
  WTableTest() : app_(WEnvironment()) {
    table_ = app_.root()->addNew<WTable>();
    const char* texts[2][2] = {{"a", "b"}, {"c", "d"}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) table_->elementAt(r, c)->addNew<WText>(texts[r][c]);
  }
  WApplication app_;
  WTable* table_ = nullptr;
};

TEST_F(WTableTest, RowsAndColumnsMoveTheirCells) {
  struct Case {
    const char* name;
    std::function<void(WTable&)> change;
    std::string grid;
  };
  // When a removed row is put back, removeRow runs first, as the argument of insertRow. Position 1
  // is then the end of a one-row table, so "a b" lands after "c d".
  const Case cases[] = {
      {"cells are made on first use", [](WTable& t) { t.elementAt(2, 3); }, "a b . .|c d . .|. . . ."},
      {"insert row", [](WTable& t) { t.insertRow(1); }, "a b|. .|c d"},
      {"insert column", [](WTable& t) { t.insertColumn(0); }, ". a b|. c d"},
      {"remove row", [](WTable& t) { t.removeRow(0); }, "c d"},
      {"remove column", [](WTable& t) { t.removeColumn(0); }, "b|d"},
      {"a removed row keeps its cells", [](WTable& t) { t.insertRow(1, t.removeRow(0)); }, "c d|a b"},
      {"clear", [](WTable& t) { t.clear(); }, ""},
      {"bad positions change nothing",
       [](WTable& t) {
         EXPECT_EQ(t.insertRow(5), nullptr);
         EXPECT_EQ(t.removeRow(-1), nullptr);
         // No result is checked here; the unchanged grid shows that the call did nothing.
         t.removeColumn(9);
       },
       "a b|c d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WTable& table = *app_.root()->addNew<WTable>();
    for (int r = 0; r < 2; ++r)
      for (int col = 0; col < 2; ++col)
        table.elementAt(r, col)->addNew<WText>(std::string(1, static_cast<char>('a' + 2 * r + col)));
    c.change(table);
    EXPECT_EQ(grid(table), c.grid);
  }
}

TEST_F(WTableTest, HeaderRowsAndColumnsRenderAsHeaderCells) {
  table_->setHeaderCount(1);
  table_->setHeaderCount(1, Orientation::Vertical);
  table_->rowAt(1)->setStyleClass("info");
  table_->elementAt(0, 0)->setColumnSpan(2);
  table_->columnAt(1)->setWidth(WLength(80));
  std::string html = table_->html();
  auto cell = [&](int r, int c) { return table_->elementAt(r, c)->id(); };
  // Ids are generated at run time, so the expected text is assembled from the widgets' own ids.
  const std::string expected = "<table id=\"" + table_->id() +
                               "\"><colgroup><col><col style=\"width:80px;\"></colgroup>"
                               "<thead><tr><th id=\"" +
                               cell(0, 0) + "\" colspan=\"2\"><span id=\"" + table_->elementAt(0, 0)->widget(0)->id() +
                               "\">a</span></th>";
  EXPECT_EQ(html.substr(0, expected.size()), expected);
  EXPECT_NE(html.find("</thead><tbody><tr class=\"info\"><th id=\"" + cell(1, 0) + "\">"), std::string::npos);
  EXPECT_NE(html.find("<td id=\"" + cell(1, 1) + "\">"), std::string::npos);
  EXPECT_TRUE(html.ends_with("</td></tr></tbody></table>"));
}

}  // namespace
}  // namespace webui
