// The capture-table modules of libvarn_xaccgrid.so as the panel and the canvas use them:
// created by ProgID, linked through a real viewer bridge, drawing, editing and reading a table
// on a page of known words, and keeping a document's rows in its data file.

#include "XgridModuleFixture.h"

#include <common/CSettingsFile.h>
#include <core/files/AtomicFile.h>
#include <core/ocr/XgridDefinition.h>
#include <core/ocr/XgridReading.h>
#include <platform/CPluginLibrary.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Reads table 1 back from the job folder, so a test compares what was stored and not what the
// module holds in memory. A failed read is recorded without stopping the test, and the caller then
// gets whatever Read left in the table.
XgridTable Definition(const std::string& job_folder) {
  XgridTable table;
  std::string error;
  EXPECT_TRUE(XgridDefinition::Read(XgridDefinition::PathIn(job_folder, 1), table, error)) << error;
  return table;
}

// The cell texts of a data file in file order, with both indexes from 0: Values(path)[1][0] is the
// first cell of the second row. Row keys, item ids and zones are dropped, so a test that needs
// those has to look at the file's text.
std::vector<std::vector<std::string>> Values(const std::string& data_path) {
  std::vector<XgridRow> rows;
  std::string error;
  EXPECT_TRUE(XgridReading::ReadDataFile(data_path, rows, error)) << error;
  std::vector<std::vector<std::string>> values;
  for (const XgridRow& row : rows) {
    values.emplace_back();
    for (const XgridCell& cell : row.cells) values.back().push_back(cell.value);
  }
  return values;
}

using Rows = std::vector<std::vector<std::string>>;

}  // namespace

TEST_F(XgridModuleFixture, EachTableIsCreatedByItsProgIdAndLinksItself) {
  for (int table = 1; table <= kZuriGridTables; ++table) {
    SCOPED_TRACE(table);
    auto module = Module(table);
    ASSERT_TRUE(module);
    // Tables count from 1 and the array from 0, so table 1 is compared with entry 0.
    EXPECT_EQ(Send("xgrid_getmoduleid").action.reply, kZuriGridProgIds[table - 1]);
    std::string linked;
    // The bridge is asked separately, so a module that reported an id of its own without linking
    // would not pass.
    bridge_->GetLinkedGuid(linked);
    EXPECT_EQ(Send("xgrid_getinstanceguid").action.reply, linked);
    EXPECT_EQ(Send("xgrid_getalias").action.reply, "Tabla " + std::to_string(table));
    std::string definition;
    module->GetDefinitionFile(job_folder_, definition);
    EXPECT_EQ(definition, job_folder_ + "/capture_tables/table" + std::to_string(table) + ".xml");
    module->Close();
  }
  // The loader gets the same folder from which the next test opens the library, so it is the
  // number 5 that must make this fail.
  EXPECT_FALSE(CreateZuriGridPanel(5, Loader(VARN_PROGRAMS_DIR)));
  // The panel brings a module up to date before it registers it: the bridge's link is that module's.
  module_->SetPageInfo(1, 1);
  EXPECT_EQ(Send("xgrid_getmoduleid").action.reply, "varn_xaccgridPanel.1");
  // A handled count of 1 says that the module took the action and 0 that it did not know or
  // refused it; the tests below rely on this difference.
  EXPECT_EQ(Send("xgrid_setalias", "Lineas").handled, 1u);
  EXPECT_EQ(Send("xgrid_getalias").action.reply, "Lineas");
  EXPECT_EQ(Send("set_indexmode", "mode_index").handled, 1u);
  EXPECT_EQ(Send("xgrid_unknown_action").handled, 0u);
}

// Both creations use the same empty program folder. The first has neither a library nor a
// registration to go by and must fail; the second comes after the registration and must succeed,
// so the registration alone makes the difference.
TEST_F(XgridModuleFixture, ModulesComeOnlyFromTheRegistrationOrBesideTheProgram) {
  const std::string elsewhere = folder_.Path() + "/program";
  fs::create_directories(elsewhere);
  auto missing = CreateZuriGridPanel(1, Loader(elsewhere));
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("does not exist"), std::string::npos) << missing.error;

  ::setenv("VARN_USER_SETTINGS", (folder_.Path() + "/user.ini").c_str(), 1);
  std::string error;
  // Opened by its full path, because this library object is needed to write the registration that
  // the creation by ProgID depends on.
  auto library = platform::CPluginLibrary::Open(std::string(VARN_PROGRAMS_DIR) + "/" + kZuriGridLibrary, error);
  ASSERT_TRUE(library) << error;
  ASSERT_EQ(library->Install(true, "user"), platform::S_OK);
  ::unsetenv("VARN_USER_SETTINGS");
  // Loaded into a new settings object after the installation, so the values checked are those that
  // reached the file.
  CSettingsFile user(folder_.Path() + "/user.ini");
  ASSERT_TRUE(user.Load());
  // The registration holds the class id in braces while the constant has none, so they are added
  // for the comparison.
  EXPECT_EQ(user.GetValue("Software\\Classes\\varn_xaccgridPanel.3\\CLSID", "")->data,
            "{" + std::string(CLSID_varn_xaccgridPanel3) + "}");
  auto registered = CreateZuriGridPanel(3, Loader(elsewhere));
  EXPECT_TRUE(registered) << registered.error;
}

TEST_F(XgridModuleFixture, ADrawnTableIsSavedAndDrawnWithTheLinesItWouldRead) {
  // The last two numbers are width and height in millimetres, not a second corner: this is a
  // rectangle of 1 by 1 mm at (20, 45). It must be refused before anything is stored, which the
  // missing definition file shows.
  EXPECT_EQ(SendAt("xgrid_create", 20, 45, 1, 1).handled, 0u) << "a rectangle too small for a table";
  EXPECT_FALSE(fs::exists(XgridDefinition::PathIn(job_folder_, 1)));
  DrawTwoColumnTable();
  const XgridTable table = Definition(job_folder_);
  EXPECT_FLOAT_EQ(table.left, 20);
  EXPECT_FLOAT_EQ(table.bottom, 85);
  EXPECT_FLOAT_EQ(table.header, 8);
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0].name, "Columna 1");
  EXPECT_EQ(table.columns[1].name, "Columna 2");

  // The arguments are the page and the number of pages, as the page rule further down needs both.
  const Sent drawn = Send("xgrid_webdraw", "1", "1");
  ASSERT_EQ(drawn.handled, 1u);
  EXPECT_EQ(drawn.action.reply, "Tabla 1");
  ASSERT_EQ(drawn.action.draw_items.size(), 1u);
  const varn_linkmodule_draw_item& item = drawn.action.draw_items[0];
  EXPECT_EQ(item.id, "xgrid1");
  // 200 dpi: 20 mm = 157 px, 45 mm = 354 px, 140 mm = 1102 px, 85 mm = 669 px, 8 mm = 63 px.
  EXPECT_EQ(std::vector<int>({item.x, item.y, item.width, item.height, item.header_height}),
            std::vector<int>({157, 354, 945, 315, 63}));
  ASSERT_EQ(item.columns.size(), 2u);
  EXPECT_EQ(item.columns[0].id, "C1");
  // Column edges count from the table's left side, not from the page's: the inner edge at 100 mm
  // is 787 px on the page, and 787 - 157 = 630. The last column ends at the table's width, 1102 -
  // 157 = 945.
  EXPECT_EQ(item.columns[0].right, 630);
  EXPECT_EQ(item.columns[1].right, 945);
  // The header line and the total below the area are not rows; nothing read yet, so not filled.
  ASSERT_EQ(item.rows.size(), 3u);
  // Rows, unlike columns, are in page pixels: 500 to 530 is the height of the first line's words,
  // the same top and bottom that selecting one of its cells gives.
  EXPECT_EQ(std::vector<int>({item.rows[0].top, item.rows[0].bottom, item.rows[0].filled}),
            std::vector<int>({500, 530, 0}));

  // A page the table's page rule leaves out draws nothing.
  std::string text = DefinitionText();
  // The 13 is the length of the text replaced, page_rule="3" with its quotes; another rule in the
  // fixture's table would need another length.
  text.replace(text.find("page_rule=\"3\""), 13, "page_rule=\"-2\"");
  WriteFileAtomically(XgridDefinition::PathIn(job_folder_, 1), text);
  // The file was changed behind the module's back, so this also needs the module to go by the
  // stored definition when it draws. With the rule "-2", page 1 of 2 is left out and page 2 of 2
  // is drawn.
  EXPECT_TRUE(Send("xgrid_webdraw", "1", "2").action.draw_items.empty());
  EXPECT_EQ(Send("xgrid_webdraw", "2", "2").action.draw_items.size(), 1u);

  EXPECT_EQ(Send("xgrid_deletegrids").handled, 1u);
  EXPECT_FALSE(fs::exists(XgridDefinition::PathIn(job_folder_, 1)));
  // Page 2 of 2 was drawn just before the deletion, so the empty answer comes from the missing
  // table and not from the page rule.
  EXPECT_TRUE(Send("xgrid_webdraw", "2", "2").action.draw_items.empty());
}

TEST_F(XgridModuleFixture, ReadingTakesALineAsARowAndTheColumnEdgesAsCells) {
  EXPECT_EQ(Send("xgrid_read").handled, 0u) << "no table drawn yet";
  DrawTwoColumnTable();
  std::string text = DefinitionText();
  // The search from the end finds the last column's type, so the first column stays a string. Both
  // texts are 13 characters long.
  text.replace(text.rfind("type=\"string\""), 13, "type=\"amount\"");
  WriteFileAtomically(XgridDefinition::PathIn(job_folder_, 1), text);
  ASSERT_EQ(Send("xgrid_read").handled, 1u);
  std::string data;
  ASSERT_EQ(module_->GetDataFile(reinterpret_cast<std::intptr_t>(document_), data), platform::S_OK);
  EXPECT_EQ(data, DataPath());
  // The amount type brings the page's numbers to a plain form: "12,50" becomes "12.50", and
  // "1.234,50" loses its thousands point and becomes "1234.50". In the tests that leave the column
  // a string the same cells keep the page's writing.
  EXPECT_EQ(Values(data), (Rows{{"Tornillos", "12.50"}, {"Tuercas", "3.75"}, {"Arandelas", "1234.50"}}));
  // The number of rows is also kept as text in a field of the document whose name ends in the
  // table's number.
  EXPECT_EQ(document_->get_FieldValue("xgrid_rows_1"), "3");
  // Rows that were read are drawn filled.
  const Sent drawn = Send("xgrid_webdraw", "1", "1");
  ASSERT_EQ(drawn.action.draw_items.size(), 1u);
  ASSERT_EQ(drawn.action.draw_items[0].rows.size(), 3u);
  EXPECT_EQ(drawn.action.draw_items[0].rows[2].filled, 1);
}

TEST_F(XgridModuleFixture, EdgesAndColumnsMoveAndKeepTheirSettings) {
  DrawTwoColumnTable();
  std::string text = DefinitionText();
  // Besides the type this plants a default value in the definition. No case below touches either,
  // so both must survive each rewriting of the file.
  text.replace(text.rfind("type=\"string\""), 13, "type=\"amount\" field_default=\"0\"");
  WriteFileAtomically(XgridDefinition::PathIn(job_folder_, 1), text);

  const Sent column = SendAt("xgrid_getcolumn", 0, 0, 0, 0, 0, "C1");
  ASSERT_EQ(column.handled, 1u);
  ASSERT_NE(column.action.param, 0);
  EXPECT_EQ(reinterpret_cast<varn_linkmodule_column*>(column.action.param)->field_name, "Columna 1");
  // The address of the column record, passed as an integer, is how a column move says which
  // column's right edge it means. It is used again in the cases after several other moves, so the
  // record has to stay in place while the table changes.
  const std::intptr_t first = column.action.param;

  // The cases build on each other: each starts from the table the one before left, so they cannot
  // be reordered or removed alone. The repeated moves to 50 and 15 bring the table back after a
  // clamped one. Header is a height: a line at y = 50 under a top of 45 gives 5. The last case
  // shifts everything by the move of the corner, from (15, 40) to (25, 50), so the right side goes
  // from 150 to 160 and the inner edge from 149 to 159.
  struct Case {
    const char* code;
    float x, y;
    std::intptr_t param;
    float left, top, right, bottom, header, edge;  // edge: the first column's right
  } cases[] = {
      {"xgrid_headmove", 0, 50, 0, 20, 45, 140, 85, 5, 100},
      {"xgrid_headmove", 0, 200, 0, 20, 45, 140, 85, 39, 100},  // at most the body less 1 mm
      {"xgrid_headmove", 0, 50, 0, 20, 45, 140, 85, 5, 100},
      {"xgrid_footmove", 0, 95, 0, 20, 45, 140, 95, 5, 100},
      {"xgrid_topmove", 0, 40, 0, 20, 40, 140, 95, 5, 100},
      {"xgrid_leftmove", 15, 0, 0, 15, 40, 140, 95, 5, 100},
      {"xgrid_leftmove", 120, 0, 0, 99, 40, 140, 95, 5, 100},  // never past the first column's edge
      {"xgrid_leftmove", 15, 0, 0, 15, 40, 140, 95, 5, 100},
      {"xgrid_rightmove", 150, 0, 0, 15, 40, 150, 95, 5, 100},
      {"xgrid_col_move", 90, 0, first, 15, 40, 150, 95, 5, 90},
      {"xgrid_col_move", 200, 0, first, 15, 40, 150, 95, 5, 149},  // clamped inside the next column
      {"xgrid_move", 25, 50, 0, 25, 50, 160, 105, 5, 159},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(SendAt(c.code, c.x, c.y, 0, 0, c.param).handled, 1u);
    // Read from the file after each action, so a move that changed the module's own copy without
    // storing it would be noticed.
    const XgridTable table = Definition(job_folder_);
    EXPECT_FLOAT_EQ(table.left, c.left);
    EXPECT_FLOAT_EQ(table.top, c.top);
    EXPECT_FLOAT_EQ(table.right, c.right);
    EXPECT_FLOAT_EQ(table.bottom, c.bottom);
    EXPECT_FLOAT_EQ(table.header, c.header);
    ASSERT_EQ(table.columns.size(), 2u);
    // The columns must go on covering the table without a gap or overlap: the outer edges follow
    // the table's sides, and the inner edge is the same number in both columns.
    EXPECT_FLOAT_EQ(table.columns[0].left, c.left);
    EXPECT_FLOAT_EQ(table.columns[0].right, c.edge);
    EXPECT_FLOAT_EQ(table.columns[1].left, c.edge);
    EXPECT_FLOAT_EQ(table.columns[1].right, c.right);
    EXPECT_EQ(table.columns[1].type, "amount");
  }
  // Looked for in the raw text, after twelve rewritings, to show that the attribute itself is
  // still written.
  EXPECT_NE(DefinitionText().find("field_default=\"0\""), std::string::npos);
  EXPECT_EQ(SendAt("xgrid_col_move", 90, 0, 12345).handled, 0u) << "not a column record of the module";
  EXPECT_EQ(SendAt("xgrid_move", 0, 0, 0, 0, 0).handled, 1u);
  varn_linkmodule_action other;
  other.code = "xgrid_headmove";
  // The module is table 1 and answers to "xgrid1". An action that names another table must be left
  // unhandled.
  other.object_id = "xgrid2";
  EXPECT_EQ(Send(other).handled, 0u) << "another table's action";
}

TEST_F(XgridModuleFixture, ColumnsSplitAndDelete) {
  DrawTwoColumnTable();
  // The position has to lie inside the column named: "C1" runs from 20 to 100 mm, "C2" from 100 to
  // 140.
  EXPECT_EQ(SendAt("xgrid_splitcolumn", 130, 60, 0, 0, 0, "C1").handled, 0u) << "130 mm is not in the first column";
  // Splitting at 120 leaves 100 to 120 to the old column and gives 120 to 140 to a new one on its
  // right.
  EXPECT_EQ(SendAt("xgrid_splitcolumn", 120, 60, 0, 0, 0, "C2").handled, 1u);
  XgridTable table = Definition(job_folder_);
  ASSERT_EQ(table.columns.size(), 3u);
  EXPECT_EQ(table.columns[2].name, "Columna 3");
  EXPECT_FLOAT_EQ(table.columns[1].right, 120);
  EXPECT_FLOAT_EQ(table.columns[2].left, 120);

  // This index counts from 0, so "2" is the third column, while the ids used elsewhere count from
  // "C1".
  const Sent by_index = Send("xgrid_getcolumn_by_idx", "2");
  ASSERT_EQ(by_index.handled, 1u);
  EXPECT_EQ(reinterpret_cast<varn_linkmodule_column*>(by_index.action.param)->field_name, "Columna 3");
  // A number past the end gives an empty record address, which a caller has to test before using
  // it; a text that is no number is not handled at all.
  EXPECT_EQ(Send("xgrid_getcolumn_by_idx", "3").action.param, 0) << "past the last column";
  EXPECT_EQ(Send("xgrid_getcolumn_by_idx", "x").handled, 0u);

  // The removed column's width goes to its left neighbour; the first column's to the next one.
  EXPECT_EQ(SendAt("xgrid_deletecolumn", 0, 0, 0, 0, 0, "C2").handled, 1u);
  table = Definition(job_folder_);
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[1].name, "Columna 3");
  EXPECT_FLOAT_EQ(table.columns[0].right, 120);
  // Ids go by place and not by name: after this the one column left is still called "Columna 3"
  // but answers to "C1", as the later split of "C1" needs.
  EXPECT_EQ(SendAt("xgrid_deletecolumn", 0, 0, 0, 0, 0, "C1").handled, 1u);
  table = Definition(job_folder_);
  ASSERT_EQ(table.columns.size(), 1u);
  // With no neighbour on its left, the removed column's space goes to the right one, which now
  // starts at the table's left side.
  EXPECT_FLOAT_EQ(table.columns[0].left, 20);
  EXPECT_EQ(SendAt("xgrid_deletecolumn", 0, 0, 0, 0, 0, "C1").handled, 0u) << "the last column stays";
  EXPECT_EQ(SendAt("xgrid_deletecolumn", 0, 0, 0, 0, 0, "C7").handled, 0u);
  EXPECT_EQ(SendAt("xgrid_rowsregen", 0, 0).handled, 1u);

  // Drawing again over an existing table lays its columns out over the new width.
  EXPECT_EQ(SendAt("xgrid_splitcolumn", 80, 60, 0, 0, 0, "C1").handled, 1u);
  EXPECT_EQ(SendAt("xgrid_create", 10, 45, 60, 40).action.reply, "xgrid1");
  table = Definition(job_folder_);
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_FLOAT_EQ(table.columns[0].right, 40);
  EXPECT_EQ(table.columns[1].name, "Columna 2");
}

TEST_F(XgridModuleFixture, CellsAreSelectedWithTheirZoneAndChangedInTheDataFile) {
  DrawTwoColumnTable();
  ASSERT_EQ(Send("xgrid_read").handled, 1u);
  // The cell's zone is the box of its words on the page.
  const Sent selected = Send("xgrid_set_selection", "1", "2", "12,50");
  EXPECT_EQ(selected.handled, 1u);
  EXPECT_EQ(selected.action.reply, "reszone,1,900,500,980,530");
  EXPECT_EQ(Send("xgrid_set_selection", "3", "1", "Arandelas").action.reply, "reszone,1,200,620,360,650");
  // A pair of -1 takes the selection back and is handled with an empty reply, whereas a row that
  // does not exist is not handled.
  const Sent cleared = Send("xgrid_set_selection", "-1", "-1");
  EXPECT_EQ(cleared.handled, 1u);
  EXPECT_EQ(cleared.action.reply, "");
  EXPECT_EQ(Send("xgrid_set_selection", "9", "1").handled, 0u) << "no such row";

  // The edited cell (row key, item id) takes the value; the grid's row and column otherwise.
  EXPECT_EQ(Send("xgrid_set_edited", "2", "2").handled, 1u);
  Sent changed = Send("xgrid_set_newvalue", "1", "1", "4,10");
  EXPECT_EQ(changed.handled, 1u);
  // The reply says whether the data changed: "1" for a new value, "0" for a value the cell already
  // has or a row that is not there.
  EXPECT_EQ(changed.action.reply, "1");
  EXPECT_EQ(Values(DataPath())[1], (std::vector<std::string>{"Tuercas", "4,10"}));
  EXPECT_EQ(Send("xgrid_set_newvalue", "1", "1", "4,10").action.reply, "0") << "row 1 column 1 holds it already";
  EXPECT_EQ(Send("xgrid_set_newvalue", "0", "0", "Clavos").action.reply, "1");
  EXPECT_EQ(Values(DataPath())[0][0], "Clavos");
  EXPECT_EQ(Send("xgrid_set_newvalue", "7", "0", "x").action.reply, "0");
  EXPECT_EQ(Send("xgrid_savedata").handled, 1u);
  EXPECT_EQ(Send("xgrid_checkbalance").handled, 1u);
}

TEST_F(XgridModuleFixture, RowsAreInsertedAndRemovedWhereTheGridSays) {
  DrawTwoColumnTable();
  ASSERT_EQ(Send("xgrid_read").handled, 1u);
  // Row actions carry the row in the number parameter, counted from 0 as in the grid.
  const auto Row = [&](const char* code, std::intptr_t row) {
    varn_linkmodule_action sent;
    sent.code = code;
    sent.param = row;
    return Send(sent).handled;
  };
  // The plain insert appends whatever row it is given. The list then grows step by step: an empty
  // row at the end, one before row 0, and one after row 1, which by then is "Tornillos". Row 99
  // does not exist and adds nothing.
  EXPECT_EQ(Row("xgrid_insert_row", 0), 1u);
  EXPECT_EQ(Row("xgrid_insert_row_before", 0), 1u);
  EXPECT_EQ(Row("xgrid_insert_row_after", 1), 1u);
  EXPECT_EQ(Row("xgrid_insert_row_before", 99), 0u);
  EXPECT_EQ(
      Values(DataPath()),
      (Rows{{"", ""}, {"Tornillos", "12,50"}, {"", ""}, {"Tuercas", "3,75"}, {"Arandelas", "1.234,50"}, {"", ""}}));
  // Rows removed highest first, as the panel sends them.
  EXPECT_EQ(Row("xgrid_remove_row", 5), 1u);
  EXPECT_EQ(Row("xgrid_remove_row", 2), 1u);
  EXPECT_EQ(Row("xgrid_remove_row", 0), 1u);
  // Three rows are left, numbered 0 to 2, so 3 is already past the end.
  EXPECT_EQ(Row("xgrid_remove_row", 3), 0u);
  EXPECT_EQ(Values(DataPath()), (Rows{{"Tornillos", "12,50"}, {"Tuercas", "3,75"}, {"Arandelas", "1.234,50"}}));
  // The row keys follow the rows.
  EXPECT_NE(ReadWholeFile(DataPath()).find("value=\"Arandelas\" irow=\"3\" itemid=\"1\""), std::string::npos);
}

TEST_F(XgridModuleFixture, ADocumentWithoutRowsGetsItsDataFileFromTheFirstInsert) {
  DrawTwoColumnTable();
  EXPECT_FALSE(fs::exists(DataPath()));
  // The same action is sent three times, and what changes is the state it meets: no data file yet,
  // a file that cannot be read, and no document.
  varn_linkmodule_action insert;
  insert.code = "xgrid_insert_row";
  EXPECT_EQ(Send(insert).handled, 1u);
  // The new row has one empty cell for each of the table's two columns.
  EXPECT_EQ(Values(DataPath()), (Rows{{"", ""}}));
  // A data file that does not read is never overwritten.
  WriteFileAtomically(DataPath(), "<xaccdata><rows>");
  short result = 0;
  module_->LoadData("", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Send(insert).handled, 0u);
  EXPECT_EQ(ReadWholeFile(DataPath()), "<xaccdata><rows>");
  // No document: no rows to change.
  module_->SetDocument(0);
  EXPECT_EQ(Send(insert).handled, 0u);
}

namespace {

// An action on one column of table 1: the first argument is the column's id, such as "C2", and the
// second depends on the action, for example a folder or the switch's new state.
varn_linkmodule_action ColumnAction(const std::string& code, const std::string& argument1,
                                    const std::string& argument2 = "") {
  varn_linkmodule_action action;
  action.object_id = "xgrid1";
  action.code = code;
  action.argument1 = argument1;
  action.argument2 = argument2;
  return action;
}

// Here the column goes by its name, as "Importe", and not by an id. The order is document type,
// column, key and value; when reading, the value is the default text to give back.
varn_linkmodule_action OverrideAction(const std::string& code, const std::string& type, const std::string& column,
                                      const std::string& key, const std::string& value) {
  varn_linkmodule_action action;
  action.code = code;
  action.argument1 = type, action.argument2 = column, action.argument3 = key, action.argument4 = value;
  return action;
}

// Reads x, y, width and height and stops after the fourth number, so the first place is taken from
// a "plain;fitted" pair without cutting it. A number that cannot be read stays 0.
cv::Rect RectOf(const std::string& text) {
  cv::Rect r;
  std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.width, &r.height);
  return r;
}

}  // namespace

// A column's cells on the page shown are cut into the caller's folder, each as drawn and
// fitted to its ink, with both places on the page.
TEST_F(XgridModuleFixture, AColumnsCellCropsAreCutFromThePageShown) {
  DrawTwoColumnTable();
  // Rows come before columns in OpenCV: 2339 high by 1654 wide is an A4 page at 200 dpi. The page
  // is white so that the rectangle is the one piece of ink to fit a crop to.
  cv::Mat page(2339, 1654, CV_8UC1, cv::Scalar(255));
  cv::rectangle(page, cv::Rect(900, 505, 80, 20), cv::Scalar(0), cv::FILLED);  // ink in the first cell of "C2"
  const std::string image = document_->get_item(0)->get_ImageFile();
  ASSERT_TRUE(cv::imwrite(image, page));
  const std::string crops = folder_.Path() + "/crops";
  // The folder has to exist beforehand; the missing folder tried at the end of the test is
  // refused.
  fs::create_directories(crops);

  Sent sent = Send(ColumnAction("xgrid_column_adv_OCR_prepare_crops", "C2", crops));
  ASSERT_EQ(sent.handled, 1u);
  ASSERT_EQ(sent.action.reply_items.size(), 3u) << "a crop per line the table reads";
  ASSERT_EQ(sent.action.reply_items2.size(), 3u);
  std::vector<std::string> places;
  // One line of the reply belongs to each crop. The last line has no line break after it, so the
  // end of the text closes it, and the step to next + 1 then ends the loop. A trailing break would
  // give an extra empty piece and fail the count below.
  for (size_t at = 0, next; at <= sent.action.reply.size(); at = next + 1) {
    next = sent.action.reply.find('\n', at);
    if (next == std::string::npos) next = sent.action.reply.size();
    places.push_back(sent.action.reply.substr(at, next - at));
  }
  ASSERT_EQ(places.size(), 3u);
  for (size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(fs::exists(sent.action.reply_items[c]));
    EXPECT_TRUE(fs::exists(sent.action.reply_items2[c]));
    EXPECT_EQ(fs::path(sent.action.reply_items[c]).parent_path(), fs::path(crops));
    const cv::Rect plain = RectOf(places[c]);
    EXPECT_EQ(plain.x, 787);  // 100 mm at 200 dpi
    // The column runs from 100 to 140 mm, 787 to 1102 px, which makes 315.
    EXPECT_EQ(plain.width, 315);
    EXPECT_EQ(cv::imread(sent.action.reply_items[c], cv::IMREAD_GRAYSCALE).size(), plain.size());
  }
  // The fitted place follows the semicolon. The ink starts at 900 and is 80 wide, so about 2 px of
  // margin on each side gives 898 and 84; the tolerance leaves room for a slightly different
  // margin.
  const cv::Rect fitted = RectOf(places[0].substr(places[0].find(';') + 1));
  EXPECT_NEAR(fitted.x, 898, 2);
  EXPECT_NEAR(fitted.width, 84, 2);
  EXPECT_EQ(cv::imread(sent.action.reply_items2[0], cv::IMREAD_GRAYSCALE).size(), fitted.size());

  EXPECT_EQ(Send(ColumnAction("xgrid_column_adv_OCR_prepare_crops", "C2", crops + "/none")).handled, 0u);
  EXPECT_EQ(Send(ColumnAction("xgrid_column_adv_OCR_prepare_crops", "C9", crops)).handled, 0u);
}

// The advanced OCR switch, the OCR settings and the column's settings that the dialogs change
// in a column record are kept in the definition and come back in a new module.
TEST_F(XgridModuleFixture, AColumnsOcrAndSettingsAreKeptInTheDefinition) {
  DrawTwoColumnTable();
  // Asks for the record anew each time, because the test replaces the module halfway and an
  // address kept from the old one would no longer be valid.
  auto column = [&] {
    return reinterpret_cast<varn_linkmodule_column*>(Send(ColumnAction("xgrid_getcolumn", "C2")).action.param);
  };
  ASSERT_TRUE(column());
  EXPECT_EQ(column()->advanced_ocr, 0);
  EXPECT_EQ(column()->ocr.engine, "Tesseract (free)");
  ASSERT_EQ(Send(ColumnAction("xgrid_column_adv_OCR", "C2", "1")).handled, 1u);
  EXPECT_EQ(column()->advanced_ocr, 1);
  // These lines write straight into the module's own record, as the dialogs do; the regeneration
  // further down is what stores them in the definition.
  column()->ocr.davezar = "1";
  column()->ocr.engine = "MarkDetection";
  column()->ocr.negativeformat = 3;
  column()->settings.remove_string = "EUR";
  column()->settings.type = "amount";
  ASSERT_EQ(SendAt("xgrid_rowsregen", 0, 0).handled, 1u);
  EXPECT_EQ(Definition(job_folder_).columns[1].remove_string, "EUR");

  module_->Close();
  // A second module for the same table knows nothing of the first one's records, so what it
  // returns has to come from storage.
  module_ = Module(1);
  ASSERT_TRUE(column());
  EXPECT_EQ(column()->advanced_ocr, 1);
  EXPECT_EQ(column()->ocr.davezar, "1");
  EXPECT_EQ(column()->ocr.engine, "MarkDetection");
  EXPECT_EQ(column()->ocr.negativeformat, 3);
  EXPECT_EQ(column()->settings.type, "amount");
  ASSERT_EQ(Send(ColumnAction("xgrid_column_adv_OCR", "C2", "0")).handled, 1u);
  EXPECT_EQ(column()->advanced_ocr, 0);
  EXPECT_EQ(Send(ColumnAction("xgrid_column_adv_OCR", "C5", "1")).handled, 0u);
}

// A column's setting per document type: the default text while the type has none, the stored
// one after a change, and "<default>" takes it back.
TEST_F(XgridModuleFixture, TypeOverridesAreKeptPerTypeColumnAndKey) {
  const std::string type = "6F1C2E7A-0B7D-4C55-9E51-0A4C8B3E2D10";
  // The text "<default>" is sent along as the answer for a key without an override. The value
  // comes back in the second reply text, not in the first.
  auto get = [&](const std::string& t, const std::string& key) {
    Sent sent = Send(OverrideAction("xgrid_GetTypeField_Override", t, "Importe", key, "<default>"));
    EXPECT_EQ(sent.handled, 1u);
    EXPECT_EQ(sent.action.param, 1);
    return sent.action.reply2;
  };
  EXPECT_EQ(get(type, "description"), "<default>");
  ASSERT_EQ(Send(OverrideAction("xgrid_SetTypeField_Override", type, "Importe", "description", "Precio")).handled, 1u);
  ASSERT_EQ(Send(OverrideAction("xgrid_SetTypeField_Override", type, "Importe", "type", "number")).handled, 1u);
  EXPECT_EQ(get(type, "description"), "Precio");
  EXPECT_EQ(get(type, "type"), "number");
  EXPECT_EQ(get("", "description"), "<default>") << "another type";
  module_->Close();
  module_ = Module(1);
  EXPECT_EQ(get(type, "description"), "Precio") << "kept in the job's folder";
  ASSERT_EQ(Send(OverrideAction("xgrid_SetTypeField_Override", type, "Importe", "description", "<default>")).handled,
            1u);
  EXPECT_EQ(get(type, "description"), "<default>");
  // Taking back the description must leave the other key of the same column as it was.
  EXPECT_EQ(get(type, "type"), "number");
  EXPECT_EQ(Send(OverrideAction("xgrid_SetTypeField_Override", type, "", "description", "x")).handled, 0u);
}

// A reading with a column's advanced OCR on gives that column's cells from their crops by the
// column's settings (here a mark: the cell with ink "X", the others "-"); the other columns
// keep the page's words.
TEST_F(XgridModuleFixture, AnAdvancedOcrColumnIsReadFromItsCells) {
  DrawTwoColumnTable();
  cv::Mat page(2339, 1654, CV_8UC1, cv::Scalar(255));
  cv::rectangle(page, cv::Rect(900, 505, 80, 20), cv::Scalar(0), cv::FILLED);  // ink in the first cell of "C2"
  ASSERT_TRUE(cv::imwrite(document_->get_item(0)->get_ImageFile(), page));
  auto* column = reinterpret_cast<varn_linkmodule_column*>(Send(ColumnAction("xgrid_getcolumn", "C2")).action.param);
  ASSERT_TRUE(column);
  column->ocr.engine = "MarkDetection";
  column->ocr.checktrue = "X";
  column->ocr.checkfalse = "-";
  // Stores the mark settings while the switch is still off, so the next reading gives the page's
  // words to compare with.
  ASSERT_EQ(SendAt("xgrid_rowsregen", 0, 0).handled, 1u);
  ASSERT_EQ(Send("xgrid_read").handled, 1u);
  const Rows words = Values(DataPath());
  ASSERT_EQ(Send(ColumnAction("xgrid_column_adv_OCR", "C2", "1")).handled, 1u);
  ASSERT_EQ(Send("xgrid_read").handled, 1u);
  const Rows read = Values(DataPath());
  ASSERT_EQ(read.size(), 3u);
  ASSERT_EQ(words.size(), 3u);
  for (size_t r = 0; r < read.size(); ++r) {
    SCOPED_TRACE(r);
    ASSERT_EQ(read[r].size(), 2u);
    EXPECT_EQ(read[r][0], words[r][0]);
    // The ink lies between 505 and 525, inside the first row's 500 to 530, so that row alone
    // counts as marked.
    EXPECT_EQ(read[r][1], r == 0 ? "X" : "-");
  }
}

// "xgrid_rowsregen" stores what the menus and dialogs changed in the column records; the rows
// are read again only when a setting they are cut by changed, so a description change keeps
// a value typed into the grid.
TEST_F(XgridModuleFixture, TheRegenerationReadsTheRowsAgainOnlyWhenTheirCutChanged) {
  DrawTwoColumnTable();
  ASSERT_EQ(Send("xgrid_read").handled, 1u);
  // A value that is not on the page serves as a marker: as long as it is there, the rows were not
  // read again.
  ASSERT_EQ(Send("xgrid_set_newvalue", "0", "0", "Clavos").action.reply, "1");
  auto* column = reinterpret_cast<varn_linkmodule_column*>(Send(ColumnAction("xgrid_getcolumn", "C2")).action.param);
  ASSERT_TRUE(column);
  column->settings.description = "Precio";
  ASSERT_EQ(SendAt("xgrid_rowsregen", 0, 0).handled, 1u);
  EXPECT_NE(DefinitionText().find("description=\"Precio\""), std::string::npos) << DefinitionText();
  EXPECT_EQ(Values(DataPath())[0][0], "Clavos") << "the typed value is kept";

  // The record obtained before the first regeneration is used again here, so regenerating must not
  // replace it. These three settings decide how rows are cut, and the limit of 2 makes a new
  // reading visible against the three lines on the page.
  column->fixed_rows = 1;
  column->fixed_row_size = 10;
  column->rows_to_read = 2;
  ASSERT_EQ(SendAt("xgrid_rowsregen", 0, 0).handled, 1u);
  const Rows read = Values(DataPath());
  ASSERT_EQ(read.size(), 2u) << "two fixed rows read";
  EXPECT_NE(read[0][0], "Clavos");
}
