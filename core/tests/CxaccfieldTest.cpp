// Capture-table column records as a table definition describes them.

#include <core/files/Cqel_xmlutils.h>
#include <core/xls/Cxaccfield.h>
#include <gtest/gtest.h>

TEST(CxaccfieldTest, ReadsItsElementAndKnowsItsKind) {
  Cqel_xmlutils xml;
  ASSERT_TRUE(xml.loadXML(
      "<xaccgrid><xaccfields>"
      "<xaccfield name=\"Importe\" description=\"Total line\" type=\"amount\" field_default=\"%0\" visible=\"0\""
      " readonly=\"1\" decimals=\"2\" left=\"140.5\" right=\"195\"/>"
      "<xaccfield name=\"Concepto\"/><xaccfield name=\"Pagina\" type=\"page\"/><xaccfield name=\"Saldo\" "
      "type=\"balance\"/></xaccfields></xaccgrid>"));
  const pugi::xpath_node_set nodes = xml.SelectNodes("//xaccgrid/xaccfields/xaccfield");
  ASSERT_EQ(nodes.size(), 4u);
  Cxaccfield full, bare, page, balance;
  full.fromXmlNode(xml, nodes[0].node());
  bare.fromXmlNode(xml, nodes[1].node());
  page.fromXmlNode(xml, nodes[2].node());
  balance.fromXmlNode(xml, nodes[3].node());
  EXPECT_EQ(full.name, "Importe");
  EXPECT_EQ(full.description, "Total line");
  EXPECT_EQ(full.type, "amount");
  EXPECT_EQ(full.default_value, "%0");
  EXPECT_EQ(full.visible, "0");
  EXPECT_TRUE(full.IsReadOnly());
  EXPECT_EQ(full.decimals, "2");
  EXPECT_FLOAT_EQ(full.left, 140.5f);
  EXPECT_FLOAT_EQ(full.right, 195.0f);
  EXPECT_FALSE(full.IsFieldFromImage()) << "a default fills it";
  // Missing attributes: a visible, typed-in text column read from the page.
  EXPECT_EQ(bare.type, "string");
  EXPECT_EQ(bare.visible, "1");
  EXPECT_FALSE(bare.IsReadOnly());
  EXPECT_FALSE(bare.IsFieldAuto());
  EXPECT_TRUE(bare.IsFieldFromImage());
  EXPECT_EQ(bare.marker, 0);
  EXPECT_TRUE(page.IsFieldAuto());
  EXPECT_TRUE(balance.IsFieldAuto());
  EXPECT_FALSE(balance.IsFieldFromImage());
}

// The settings a column dialog changes go back into the element; the others stay.
TEST(CxaccfieldTest, WritesTheDialogsSettingsBackIntoItsElement) {
  Cqel_xmlutils xml;
  ASSERT_TRUE(
      xml.loadXML("<xaccgrid><xaccfields><xaccfield name=\"Importe\" left=\"140\" right=\"195\""
                  " remove_string=\"EUR\" delete_carriagereturn=\"0\" lookup=\"x\"/></xaccfields></xaccgrid>"));
  pugi::xml_node node = xml.SelectNodes("//xaccfield")[0].node();
  Cxaccfield field;
  field.fromXmlNode(xml, node);
  EXPECT_EQ(field.remove_string, "EUR");
  EXPECT_EQ(field.delete_carriagereturn, "0");
  field.type = "custom";
  field.custom_function = "CopyColumn(ColumnName)";
  field.custom_parameters = "Concepto";
  field.deleterow_regexpFound = "^$";
  field.delete_carriagereturn = "1";
  field.toXmlNode(node);
  Cxaccfield again;
  again.fromXmlNode(xml, node);
  EXPECT_EQ(again.type, "custom");
  EXPECT_EQ(again.custom_function, "CopyColumn(ColumnName)");
  EXPECT_EQ(again.custom_parameters, "Concepto");
  EXPECT_EQ(again.deleterow_regexpFound, "^$");
  EXPECT_EQ(again.delete_carriagereturn, "1");
  EXPECT_EQ(again.remove_string, "EUR");
  EXPECT_EQ(std::string(node.attribute("lookup").value()), "x");
  EXPECT_FLOAT_EQ(again.right, 195.0f);
  Cxaccfield bare;
  EXPECT_EQ(bare.delete_carriagereturn, "1");
}
