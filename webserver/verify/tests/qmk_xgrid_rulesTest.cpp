/*
 * Checks the rules of an editable grid as plain functions: which key moves the cell editor, where
 * a move ends, how stored values are shown and how column settings are written and read. No widget
 * or session is built. KeyMove and ClampCell belong together: the first works out a cell without
 * knowing the table's size, the second brings it into range.
 */
#include <webserver/verify/qmk_xgrid_rules.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using qmk_xgrid_rules::Cell;
using qmk_xgrid_rules::Move;

TEST(XgridRulesTest, KeysThatMoveTheCellEditor) {
  struct Case {
    const char* name;
    int key;
    bool ctrl;
    // Row, column and direction, where direction is 0 for left, 1 for right, 2 for up and 3 for
    // down, the same codes NextCell takes. No value means the key does not leave the cell.
    std::optional<Move> move;  // from row 3, column 2
  };
  const Case cases[] = {
      {"up", 38, false, Move{2, 2, 2}},
      {"down", 40, false, Move{4, 2, 3}},
      {"ctrl+left", 37, true, Move{3, 1, 0}},
      {"ctrl+right", 39, true, Move{3, 3, 1}},
      {"tab", 9, false, Move{3, 3, 1}},
      {"ctrl+tab", 9, true, Move{3, 3, 1}},
      {"left alone moves the caret", 37, false, std::nullopt},
      {"right alone moves the caret", 39, false, std::nullopt},
      {"a typed letter", 65, false, std::nullopt},
      {"enter", 13, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call is given no table size, so near an edge the answer may lie outside the table;
    // ClampCell deals with that.
    EXPECT_EQ(qmk_xgrid_rules::KeyMove(c.key, c.ctrl, 3, 2), c.move);
  }
}

TEST(XgridRulesTest, WhereAMoveWithoutAChangeLands) {
  // Five rows; model columns 0 (the row header, not editable) to 3, column 3 not editable.
  const auto editable = [](int, int column) { return column == 1 || column == 2; };
  struct Case {
    const char* name;
    int direction, row, column;
    std::optional<Cell> target;
  };
  const Case cases[] = {
      {"down", 3, 1, 1, Cell{2, 1}},
      {"down in the last row stays", 3, 4, 1, Cell{4, 1}},
      {"up", 2, 1, 2, Cell{0, 2}},
      {"up in the first row stays", 2, 0, 2, Cell{0, 2}},
      {"right to an editable cell", 1, 2, 1, Cell{2, 2}},
      {"right before a read-only cell stays", 1, 2, 2, Cell{2, 2}},
      {"right at the end of the last row: nowhere", 1, 4, 2, std::nullopt},
      {"left to an editable cell", 0, 2, 2, Cell{2, 1}},
      {"left before the row header stays", 0, 2, 1, Cell{2, 1}},
      {"left in the first row's first cell: nowhere", 0, 0, 1, std::nullopt},
      {"no cell", 3, -1, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Staying and landing nowhere are different answers. Going right from column 2 meets read-only
    // column 3: in row 2 the result is the starting cell, but in row 4, the last of 5, it is no
    // cell at all.
    EXPECT_EQ(qmk_xgrid_rules::NextCell(c.direction, c.row, c.column, 5, 4, editable), c.target);
  }
}

TEST(XgridRulesTest, AKeyboardMoveTargetIsClampedIntoTheTable) {
  EXPECT_EQ(qmk_xgrid_rules::ClampCell(5, 2, 5, 4), (Cell{4, 2})) << "Down from the last row";
  EXPECT_EQ(qmk_xgrid_rules::ClampCell(-1, 2, 5, 4), (Cell{0, 2})) << "Up from the first row";
  EXPECT_EQ(qmk_xgrid_rules::ClampCell(3, 4, 5, 4), (Cell{3, 3})) << "Tab in the last column";
  EXPECT_EQ(qmk_xgrid_rules::ClampCell(0, 0, 0, 4), std::nullopt) << "no rows";
}

TEST(XgridRulesTest, TheZoneAModuleGivesForACell) {
  using qmk_xgrid_rules::Zone;
  // Text after the fifth number is dropped and absent numbers read as 0, so "reszone,3,7" becomes
  // 3, 7, 0, 0, 0.
  EXPECT_EQ(qmk_xgrid_rules::ParseZoneReply("reszone,2,10,20,110,60"), (Zone{2, 10, 20, 110, 60}));
  EXPECT_EQ(qmk_xgrid_rules::ParseZoneReply("reszone,2,10,20,110,60,Importe"), (Zone{2, 10, 20, 110, 60}));
  EXPECT_EQ(qmk_xgrid_rules::ParseZoneReply("reszone"), (Zone{0, 0, 0, 0, 0}));
  EXPECT_EQ(qmk_xgrid_rules::ParseZoneReply("reszone,3,7"), (Zone{3, 7, 0, 0, 0}));
  // Without the leading word there is no zone, which has to stay distinct from the all-zero zone
  // of a bare "reszone".
  EXPECT_EQ(qmk_xgrid_rules::ParseZoneReply("1"), std::nullopt);
  EXPECT_EQ(qmk_xgrid_rules::ParseZoneReply(""), std::nullopt);
}

TEST(XgridRulesTest, StoredValuesAsTheGridShowsThem) {
  struct Case {
    const char* type;
    const char* value;
    const char* shown;
  };
  // A bad amount falls back to 0.00 but a bad date to an empty text: 2023 has no 29 February, and
  // there is no month 13. The string and balance rows pass through unchanged.
  const Case cases[] = {
      {"amount", "12.5", "12.50"},
      {"amount", "not a number", "0.00"},
      {"amount", "-3", "-3.00"},
      {"date", "20240229", "29/02/2024"},
      {"date", "20230229", ""},
      {"date", "20241301", ""},
      {"date", "", ""},
      {"date", "2024", ""},
      {"string", "12.5", "12.5"},
      {"balance", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    EXPECT_EQ(qmk_xgrid_rules::ShownValue(c.type, c.value, "dd/MM/yyyy"), c.shown);
  }
  EXPECT_TRUE(qmk_xgrid_rules::IsBalanced("0"));
  EXPECT_TRUE(qmk_xgrid_rules::IsBalanced("0.00"));
  EXPECT_FALSE(qmk_xgrid_rules::IsBalanced("-0.01"));
}

TEST(XgridRulesTest, ColumnTypesOfDataTemplateFields) {
  struct Case {
    const char* xsd;
    const char* type;
    const char* decimals;
  };
  const Case cases[] = {{"xs:number", "number", ""},
                        {"xs:double", "amount", "2"},
                        {"DoubleSixDecimalType", "amount", "6"},
                        {"DoubleFourDecimalType", "amount", "4"},
                        {"DoubleTwoDecimalType", "amount", "2"},
                        {"xs:date", "date", ""},
                        {"xs:string", "string", ""},
                        {"", "string", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xsd);
    const auto type = qmk_xgrid_rules::ColumnTypeOfXsd(c.xsd);
    EXPECT_EQ(type.type, c.type);
    EXPECT_EQ(type.decimals, c.decimals);
  }
}

TEST(XgridRulesTest, ColumnWidthSettingsAndLockedStatuses) {
  EXPECT_EQ(qmk_xgrid_rules::WidthKey(4, "JOB-1", 3), "qmk_xgrid_panel_JOB-1_x4_3");
  EXPECT_EQ(qmk_xgrid_rules::WidthText(143), "143.0000");
  // Text written by WidthText has to read back as the same pixels; an empty setting gives the
  // default of 200.
  EXPECT_EQ(qmk_xgrid_rules::WidthPixels("143.0000"), 143);
  EXPECT_EQ(qmk_xgrid_rules::WidthPixels(""), 200);
  // Row index 0 is shown as number 1, padded to four digits.
  EXPECT_EQ(qmk_xgrid_rules::RowNumber(0), "0001");
  for (const char* status : {"exported", "system_indexed", "user_indexed"})
    EXPECT_TRUE(qmk_xgrid_rules::IsLockedStatus(status)) << status;
  for (const char* status : {"", "toindex", "indexed_error"})
    EXPECT_FALSE(qmk_xgrid_rules::IsLockedStatus(status)) << status;
}

}  // namespace
