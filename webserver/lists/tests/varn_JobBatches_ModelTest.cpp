/*
 * Checks what the batch grid's model answers for each cell, role and key when its records are
 * appended directly, with no database behind it. Three records that differ in status, error count
 * and entity are enough to tell the icon and text rules apart. The lookups by key run in the order
 * of appending, and sorting and clearing come last because they change the row numbers.
 */
#include <webserver/lists/varn_JobBatches_Model.h>

#include <gtest/gtest.h>

#include <any>

namespace {

std::string Text(const std::any& value) { return value.has_value() ? std::any_cast<std::string>(value) : ""; }

// All records share one job, and only L2 has an entity, so the entity column can be tested both
// filled and empty.
varn_JobBatches_Record Record(const std::string& name, const std::string& status, int errors) {
  BatchGridRow row;
  row.job_name = "Facturas";
  row.job_id = "AAAA";
  row.batch_id = "B-" + name;
  row.batch_name = name;
  row.status = status;
  row.errors = errors;
  row.entity_id = name == "L2" ? "E1" : "";
  row.entity_name = name == "L2" ? "Norte" : "";
  row.created = std::tm{};
  // std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026. The hour,
  // minute and second have one digit to show that the model pads them: 9, 5 and 7 become 09:05:07.
  row.created->tm_year = 126;
  row.created->tm_mon = 11;
  row.created->tm_mday = 27;
  row.created->tm_hour = 9;
  row.created->tm_min = 5;
  row.created->tm_sec = 7;
  return varn_JobBatches_Record::FromRow(row);
}

// The grid's rows from records: texts, icons, the state tool tip, keys and ids by role.
TEST(varn_JobBatches_ModelTest, GivesTextsIconsAndKeysFromItsRecords) {
  varn_JobBatches_Model model([](const std::string& text) { return "[" + text + "]"; });
  model.Append({Record("L1", "processed", 0), Record("L2", "whatever", 2), Record("L3", "unknow", 0)});
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 11);
  EXPECT_EQ(Text(model.headerData(6)), "[Creado]");
  EXPECT_EQ(Text(model.data(model.index(0, 6))), "2026/12/27 09:05:07");
  EXPECT_EQ(Text(model.data(model.index(0, 7))), "") << "no date";
  EXPECT_EQ(Text(model.data(model.index(1, 2))), "E1(Norte)");
  EXPECT_EQ(Text(model.data(model.index(1, 4))), "2");
  struct Case {
    int row, column;
    const char* icon;
  };
  for (const Case& c : {Case{0, 0, "eye"}, Case{1, 0, "error"}, Case{2, 0, "question"}, Case{0, 1, "check"},
                        Case{1, 1, "error"}, Case{1, 2, "office_building2"}})
    EXPECT_EQ(Text(model.data(model.index(c.row, c.column), webui::ItemDataRole::Decoration)),
              std::string("qmv/icons_o/24x24/") + c.icon + ".png")
        << c.row << "," << c.column;
  // L1 has no entity, so its cell has no icon at all, not an empty icon name.
  EXPECT_FALSE(model.data(model.index(0, 2), webui::ItemDataRole::Decoration).has_value());
  EXPECT_EQ(Text(model.data(model.index(0, 0), webui::ItemDataRole::ToolTip)), "[Estado del lote: processed]");
  EXPECT_EQ(Text(model.data(model.index(1, 0), varn_JobBatches_Model::kKeyRole)), "Facturas@AAAA\\L2");
  EXPECT_EQ(Text(model.data(model.index(1, 0), varn_JobBatches_Model::kIdRole)), "B-L2");
  EXPECT_EQ(model.RowOf("Facturas@AAAA\\L3"), 2);
  // L2 was appended second, so finding it at row 0 shows that the sort reordered the records
  // themselves.
  model.SortRecords(8, true);
  EXPECT_EQ(model.Record(0).batch_name, "L2");
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
