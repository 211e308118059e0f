// What the canvas's table, column and reference-trigger menus ask of a capture-table module:
// trigger links, the page rule, the reading settings the menus edit in a column record, the
// expression rows must meet, the field a column goes to, deleting and duplicating the table.

#include "XgridModuleFixture.h"

#include <core/ocr/XgridDefinition.h>
#include <core/xls/Cxaccfield.h>

#include <filesystem>

namespace {

// The answer carries the record's address in `param`. Writing through the pointer edits the record
// itself, and a zero `param` gives null, which callers assert against.
varn_linkmodule_column* Record(const varn_linkmodule_action& answer) {
  return reinterpret_cast<varn_linkmodule_column*>(answer.param);
}

}  // namespace

// Each button stores a text that contains its own setting code, so a link that landed in another
// button's place would read back wrong.
TEST_F(XgridModuleFixture, TriggerLinksAreSetReadAndRemovedPerButton) {
  EXPECT_EQ(Send("xgrid_get_stop_trigger").handled, 0u) << "no table yet";
  DrawTwoColumnTable();
  const std::pair<const char*, const char*> buttons[] = {
      {"xgrid_get_start_upper_trigger", "xgrid_start_upper_trigger"},
      {"xgrid_get_start_left_trigger", "xgrid_start_left_trigger"},
      {"xgrid_get_stop_trigger", "xgrid_stop_trigger"},
      {"xgrid_get_upperlimit_trigger", "xgrid_set_upperlimit_trigger"},
      {"xgrid_get_lowerlimit_trigger", "xgrid_set_lowerlimit_trigger"},
  };
  for (const auto& [get, set] : buttons) {
    SCOPED_TRACE(set);
    // With a table but no link the question is handled and the reply empty, unlike the unhandled
    // question before the table was drawn.
    const Sent none = SendAt(get, 0, 0);
    EXPECT_EQ(none.handled, 1u);
    EXPECT_EQ(none.action.reply, "");
    EXPECT_EQ(SendAt(set, 0, 0, 0, 0, 0, std::string("Linea ") + set).handled, 1u);
    EXPECT_EQ(SendAt(get, 0, 0).action.reply, std::string("Linea ") + set);
  }
  // Each link is its own; the workspace's picking codes set the limits too; empty removes.
  EXPECT_EQ(SendAt("xgrid_upperlimit_trigger", 0, 0, 0, 0, 0, "Cabecera").handled, 1u);
  // The loop stored this link through "xgrid_set_upperlimit_trigger"; the code without "set_" must
  // replace that same link.
  EXPECT_EQ(SendAt("xgrid_get_upperlimit_trigger", 0, 0).action.reply, "Cabecera");
  EXPECT_EQ(SendAt("xgrid_stop_trigger", 0, 0, 0, 0, 0, "").handled, 1u);
  EXPECT_EQ(SendAt("xgrid_get_stop_trigger", 0, 0).action.reply, "");
  // Still the loop's text, so changing the upper limit and removing the stop link left this one
  // alone.
  EXPECT_EQ(SendAt("xgrid_get_start_left_trigger", 0, 0).action.reply, "Linea xgrid_start_left_trigger");
  EXPECT_NE(DefinitionText().find("upperlimit_trigger=\"Cabecera\""), std::string::npos) << DefinitionText();
  // Built by hand because SendAt names xgrid1 in each action.
  varn_linkmodule_action other;
  other.code = "xgrid_get_stop_trigger";
  other.object_id = "xgrid2";
  EXPECT_EQ(Send(other).handled, 0u) << "another table's question";
}

// The rule is checked twice: as the module answers it and as the definition file stores it.
TEST_F(XgridModuleFixture, ThePageRuleIsAnsweredAndSet) {
  DrawTwoColumnTable();
  EXPECT_EQ(SendAt("xgrid_get_i_page", 0, 0).action.reply, "3");
  // Pairs of a rule and the expected result: 0, -2 and 7 are accepted, 8 is refused.
  const std::pair<std::intptr_t, unsigned int> cases[] = {{0, 1}, {-2, 1}, {7, 1}, {8, 0}};
  for (const auto& [rule, handled] : cases) {
    SCOPED_TRACE(rule);
    EXPECT_EQ(SendAt("xgrid_readpage", 0, 0, 0, 0, rule).handled, handled);
  }
  // The refused 8 came last, so 7 here shows that a refusal keeps the rule set before it.
  EXPECT_EQ(SendAt("xgrid_get_i_page", 0, 0).action.reply, "7");
  // The loop's -2 was overwritten by 7. It is sent again so that a negative rule is the one read
  // from the file.
  SendAt("xgrid_readpage", 0, 0, 0, 0, -2);
  XgridTable table;
  std::string error;
  ASSERT_TRUE(XgridDefinition::Read(XgridDefinition::PathIn(job_folder_, 1), table, error)) << error;
  EXPECT_EQ(table.page_rule, -2);
}

TEST_F(XgridModuleFixture, ColumnRecordsEditedInPlaceAreKeptByTheRegeneration) {
  DrawTwoColumnTable();
  // The settings below are plain writes to this record, with no action sent for each. The
  // regeneration request is what must bring them into the definition.
  varn_linkmodule_column* first = Record(SendAt("xgrid_getcolumn", 0, 0, 0, 0, 0, "C1").action);
  ASSERT_TRUE(first);
  first->split_by_values = 1;
  first->split_at_line_breaks = 1;
  first->row_separation = 2.5;
  first->fixed_rows = 1;
  first->fixed_row_size = 6.25f;
  first->rows_to_read = 4;
  first->master_line = "^\\d+ ";
  first->split_position = 1;
  ASSERT_EQ(SendAt("xgrid_rowsregen", 0, 0).handled, 1u);
  const std::string text = DefinitionText();
  // The two separate sizes are expected with four decimals: 2.5 as "2.5000" and 6.25 as "6.2500".
  // Both are exact in binary, so rounding cannot disturb the text.
  for (const char* stored :
       {"split_by_values=\"1\"", "split_line_breaks=\"1\"", "row_separation=\"2.5000\"", "fixed_rows=\"1\"",
        "fixed_row_size=\"6.2500\"", "rows_to_read=\"4\"", "master_line=\"^\\d+ \"", "split_position=\"1\""})
    EXPECT_NE(text.find(stored), std::string::npos) << stored << " in " << text;
  // The same record comes back, and a new module reads the settings from the definition.
  EXPECT_EQ(Record(SendAt("xgrid_getcolumn", 0, 0, 0, 0, 0, "C1").action), first);
  // `first` came from the module closed here, so the checks below use a record asked of the new
  // one, whose settings can only come from what was stored.
  module_->Close();
  module_ = Module(1);
  varn_linkmodule_column* read = Record(SendAt("xgrid_getcolumn", 0, 0, 0, 0, 0, "C1").action);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->split_by_values, 1);
  EXPECT_DOUBLE_EQ(read->row_separation, 2.5);
  EXPECT_EQ(read->rows_to_read, 4);
  EXPECT_EQ(read->master_line, "^\\d+ ");
  // Stopping the split on values clears it on every column.
  Record(SendAt("xgrid_getcolumn", 0, 0, 0, 0, 0, "C2").action)->split_by_values = 1;
  ASSERT_EQ(SendAt("xgrid_resetmaster", 0, 0).handled, 1u);
  // C1 had the setting from the definition and C2 from the write above. `read` is not fetched
  // again, so the reset must change the existing record.
  EXPECT_EQ(read->split_by_values, 0);
  EXPECT_EQ(DefinitionText().find("split_by_values=\"1\""), std::string::npos);
}

TEST_F(XgridModuleFixture, TheExpressionRowsMustMeetIsTheTables) {
  DrawTwoColumnTable();
  Sent config = SendAt("xgrid_get_regexpcfg", 0, 0);
  ASSERT_EQ(config.handled, 1u);
  EXPECT_EQ(config.action.reply, "");
  // Joining the three flags checks them at once: "000" is all off.
  EXPECT_EQ(config.action.argument1 + config.action.argument2 + config.action.argument3, "000");
  varn_linkmodule_action set;
  set.code = "xgrid_set_regexpcfg";
  set.object_id = "xgrid1";
  set.argument1 = "^[0-9]{4}$";
  set.argument2 = "1";
  set.argument3 = "0";
  set.argument4 = "2";  // any nonzero flag is on
  ASSERT_EQ(Send(set).handled, 1u);
  config = SendAt("xgrid_get_regexpcfg", 0, 0);
  EXPECT_EQ(config.action.reply, "^[0-9]{4}$");
  // The question returns the expression in the reply, so the flags move down one place: arguments
  // 2 to 4 were set as 1, 0, 2 and come back in arguments 1 to 3 as 1, 0, 1.
  EXPECT_EQ(config.action.argument1 + config.action.argument2 + config.action.argument3, "101");
}

TEST_F(XgridModuleFixture, AColumnIsSentToAFieldOrReadsNothing) {
  DrawTwoColumnTable();
  varn_linkmodule_column* second = Record(SendAt("xgrid_getcolumn", 0, 0, 0, 0, 0, "C2").action);
  // The pointer is tested before its member. `table_fields` lists a field for each of the two
  // columns, so C2 is at index 1.
  ASSERT_TRUE(second && second->table_fields);
  ASSERT_EQ(second->table_fields->size(), 2u);
  EXPECT_EQ((*second->table_fields)[1]->name, second->field_name);
  varn_linkmodule_action send;
  send.code = "xgrid_columnsendto";
  send.object_id = "xgrid1";
  send.argument1 = "C2";
  send.argument2 = "Importe";
  ASSERT_EQ(Send(send).handled, 1u);
  EXPECT_EQ(second->field_name, "Importe");
  // The new name must show both in the column's record and in the table's field list, through the
  // pointers obtained before the action.
  EXPECT_EQ((*second->table_fields)[1]->name, "Importe");
  send.argument2 = "";
  ASSERT_EQ(Send(send).handled, 1u);
  EXPECT_EQ(second->field_name, "") << "its values are not read";
  // The table has only C1 and C2, so an unknown column is refused.
  send.argument1 = "C9";
  EXPECT_EQ(Send(send).handled, 0u);
}

TEST_F(XgridModuleFixture, TheTableIsDuplicatedToAFreeTableAndDeleted) {
  DrawTwoColumnTable();
  ASSERT_EQ(SendAt("xgrid_DuplicateTable", 0, 0).handled, 1u);
  // Table 1 is in use, so the first copy is expected in table 2.
  const std::string copy = XgridDefinition::PathIn(job_folder_, 2);
  ASSERT_TRUE(std::filesystem::exists(copy));
  XgridTable table;
  std::string error;
  ASSERT_TRUE(XgridDefinition::Read(copy, table, error)) << error;
  EXPECT_EQ(table.columns.size(), 2u);
  // These two copies fill tables 3 and 4. With the original and the first copy that makes four, so
  // the next request has nowhere to go.
  ASSERT_EQ(SendAt("xgrid_DuplicateTable", 0, 0).handled, 1u);
  ASSERT_EQ(SendAt("xgrid_DuplicateTable", 0, 0).handled, 1u);
  EXPECT_EQ(SendAt("xgrid_DuplicateTable", 0, 0).handled, 0u) << "the four tables are taken";

  // Asked before the deletion, while table 1 still has a definition to read rows with.
  EXPECT_EQ(SendAt("xgrid_regenauto", 0, 0).handled, 1u) << "the document's rows read again";
  ASSERT_EQ(SendAt("xgrid_delete", 0, 0).handled, 1u);
  EXPECT_FALSE(std::filesystem::exists(XgridDefinition::PathIn(job_folder_, 1)));
  EXPECT_TRUE(std::filesystem::exists(copy)) << "the copy stays";
}
