// The capture-table panel's grid filled from a document's table data file: row numbers, shown
// values, unknown and repeated column names, editable cells and the balance icons.

#include <webserver/verify/qmk_xgrid_panel.h>
#include <webserver/verify/varn_xgrid_Model.h>

#include <core/xls/Cxaccfield.h>
#include <webui/ItemValue.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WEnvironment.h>

#include <gtest/gtest.h>
#include <tests/support/TempFolder.h>

#include <string>

namespace {

// Gives each test a panel with four columns set by hand, so only the rows come from a file. The
// view is created and added to the application before the columns go in, and the grid is made
// active once they are complete, before a test reads any rows.
class XgridPanelRowsTest : public ::testing::Test {
 protected:
  XgridPanelRowsTest() : app_(webui::WEnvironment()), panel_(nullptr, 0, 0) {
    app_.root()->addWidget(panel_.CreateView());
    table().columns_built = true;
    // In the model these columns start at 1, because column 0 holds the row number: Concepto is 1,
    // Importe 2, Saldo 3 and Ref 4.
    AddColumn("Concepto", "string", "0");
    AddColumn("Importe", "amount", "0");
    AddColumn("Saldo", "balance", "0");
    AddColumn("Ref", "string", "1");
    panel_.SetActiveGrid(table());
  }
  qmk_xgrid_table& table() { return panel_.table(1); }
  void AddColumn(const char* name, const char* type, const char* readonly) {
    auto column = std::make_unique<Cxaccfield>();
    column->name = name;
    column->type = type;
    column->readonly = readonly;
    // The table takes ownership of the column here, so the local pointer is empty afterwards.
    table().columns.push_back(std::move(column));
  }
  // Reads rows of (Concepto, Importe, Saldo) cells; `extra` goes into the first row.
  void Read(const std::string& rows) {
    // The rows are written to a real file in a temporary folder, so the tests run the panel's own
    // file reading as well as its filling of the grid.
    const std::string path =
        folder_.Write("0000000001.xgrid1.xml", "<?xml version=\"1.0\"?><xaccdata><rows>" + rows + "</rows></xaccdata>");
    panel_.ReadRows(table(), path);
  }
  // The values are pasted into the XML without escaping, so pass plain text only. Each cell
  // carries irow 7, which matches no row's real position, so a shown row number can't have been
  // taken from it.
  static std::string Row(const char* concept_value, const char* amount, const char* balance, const char* extra = "") {
    return std::string("<row><col colname=\"Concepto\" type=\"string\" value=\"") + concept_value +
           "\" irow=\"7\" itemid=\"1\"/><col colname=\"Importe\" type=\"amount\" value=\"" + amount +
           "\" irow=\"7\" itemid=\"2\"/><col colname=\"Saldo\" type=\"balance\" value=\"" + balance +
           "\" irow=\"7\" itemid=\"3\"/>" + extra + "</row>";
  }
  std::string Text(int row, int column, int role = webui::ItemDataRole::Display) const {
    return webui::asString(panel_.model->index(row, column).data(role));
  }

  // The order of the members matters: the application is built before the panel and its widgets
  // and destroyed after the panel.
  webui::WApplication app_;
  qmk_xgrid_panel panel_;
  TempFolder folder_;
};

TEST_F(XgridPanelRowsTest, RowsShowTheirNumbersValuesAndKeys) {
  // The first row also brings a column the table lacks and a second Concepto. No row has a Ref
  // cell, so that column must stay empty.
  Read(
      Row("Tornillos", "12.5", "5", "<col colname=\"Nadie\" value=\"x\"/><col colname=\"Concepto\" value=\"Luego\"/>") +
      Row("Tuercas", "doce", "3") + Row("Arandelas", "", "1"));
  ASSERT_EQ(panel_.model->rowCount(), 3);
  // The four columns of the table and the row number in front.
  ASSERT_EQ(panel_.model->columnCount(), 5);
  EXPECT_EQ(webui::asString(panel_.model->headerData(0)), "Id");
  EXPECT_EQ(webui::asString(panel_.model->headerData(2)), "Importe");
  // Row numbers follow the order in the file, from 1 and padded to four digits.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Text(row, 0), "000" + std::to_string(row + 1));
  EXPECT_EQ(Text(0, 0, webui::ItemDataRole::Decoration), "qmv/icons_o/16x16/graph_node.png");
  EXPECT_EQ(Text(0, 1), "Luego") << "a repeated column name: the later value";
  EXPECT_EQ(Text(0, 2), "12.50");
  EXPECT_EQ(Text(1, 2), "0.00") << "not a number";
  // The file's irow and itemid travel with the cell in two user roles, apart from the shown value.
  EXPECT_EQ(Text(0, 2, webui::ItemDataRole::User + 1), "7");
  EXPECT_EQ(Text(0, 2, webui::ItemDataRole::User + 2), "2");
  EXPECT_EQ(Text(0, 4), "") << "the unknown column left no trace";
  EXPECT_TRUE(panel_.model->index(0, 1).flags().test(webui::ItemFlag::Editable));
  EXPECT_FALSE(panel_.model->index(0, 0).flags().test(webui::ItemFlag::Editable)) << "the row number";
  EXPECT_FALSE(panel_.model->index(0, 3).flags().test(webui::ItemFlag::Editable)) << "a balance is computed";
  // The last row's balance of 1 marks every row of the column unbalanced.
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(Text(row, 3, webui::ItemDataRole::Decoration), "qmv/icons_o/16x16/error_red.png") << row;
}

TEST_F(XgridPanelRowsTest, ABalanceOfZeroInTheLastRowMarksEveryRowBalanced) {
  // The last row alone decides: the 4 in the first row would be unbalanced, yet the closing 0
  // gives both rows the green icon.
  Read(Row("A", "1", "4") + Row("B", "2", "0"));
  for (int row = 0; row < 2; ++row)
    EXPECT_EQ(Text(row, 3, webui::ItemDataRole::Decoration), "qmv/icons_o/16x16/check_green.png") << row;
}

TEST_F(XgridPanelRowsTest, AFileThatDoesNotReadLeavesTheHeadersOnly) {
  // ReadRows is called directly because Read would wrap the text into a complete document. The
  // headers come from the table's columns, not from the file, so all five remain when the XML is
  // cut short.
  panel_.ReadRows(table(), folder_.Write("broken.xml", "<xaccdata><rows>"));
  EXPECT_EQ(panel_.model->rowCount(), 0);
  EXPECT_EQ(panel_.model->columnCount(), 5);
}

}  // namespace
