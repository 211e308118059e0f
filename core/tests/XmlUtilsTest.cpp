/*
 * Exercises an XML helper on small documents held in memory: quoting values for XPath, reading
 * schemas under one prefix, reporting parse errors, and building a document and reading it back.
 * The last test checks a plain string function that labels how often a schema element may occur.
 * The tests make their own documents and share no state, so they can run in any order.
 */
#include <core/files/Cqel_xmlutils.h>
#include <core/job/qmk_datatemplate.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gathers the names into a list so that one comparison checks number, order and content of the
// nodes found.
std::vector<std::string> Names(const Cqel_xmlutils& xml, const std::string& xpath) {
  std::vector<std::string> names;
  for (const pugi::xpath_node& node : xml.SelectNodes(xpath)) names.push_back(xml.NodeAttribValue(node.node(), "name"));
  return names;
}

TEST(XmlUtilsTest, XpathLiteralsQuoteEveryValueSoThatNoneChangesTheQuery) {
  struct Case {
    std::string value;
    std::string literal;
  };
  // XPath 1.0 has no escape inside a literal, so the quote is chosen by what the value lacks. With
  // both kinds present it is cut at each apostrophe and joined by concat: a'b"c becomes 'a', "'"
  // and 'b"c'.
  const std::vector<Case> cases = {
      {"Party", "'Party'"},
      {"", "''"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"a'b\"c", "concat('a', \"'\", 'b\"c')"},
      {"'] | //*[@name='", "\"'] | //*[@name='\""},
      {"'\"'", "concat('', \"'\", '\"', \"'\", '')"},
  };
  Cqel_xmlutils xml;
  ASSERT_TRUE(xml.loadXML("<r><e name=\"x\"/></r>"));
  for (const Case& c : cases) {
    EXPECT_EQ(Cqel_xmlutils::GetXpathStringForAttributeValue(c.value), c.literal) << c.value;
    // As an attribute value in a document, the literal finds exactly that value.
    Cqel_xmlutils doc;
    doc.InitXMLDoc();
    // An empty node as parent stands for the document, so "r" becomes its root.
    pugi::xml_node root = doc.AddChildNodeToXML({}, "r", "", "");
    doc.NodeSetAttribValue(doc.AddChildNodeToXML(root, "e", "", ""), "name", c.value);
    // A literal that matched too much would select this element as well and give 2.
    doc.NodeSetAttribValue(doc.AddChildNodeToXML(root, "e", "", ""), "name", "other");
    EXPECT_EQ(doc.SelectNodes("//e[@name=" + c.literal + "]").size(), 1u) << c.value;
  }
}

TEST(XmlUtilsTest, AnyPrefixOfTheSchemaNamespaceIsReadAsXs) {
  const std::vector<std::string> schemas = {
      R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:element name="A"/>
         <xs:simpleType name="S"/></xs:schema>)",
      R"(<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"><xsd:element name="A"/>
         <xsd:simpleType name="S"/></xsd:schema>)",
      R"(<schema xmlns="http://www.w3.org/2001/XMLSchema" xmlns:o="urn:other"><element name="A"/>
         <o:element name="B"/><simpleType name="S"/></schema>)",
  };
  for (const std::string& text : schemas) {
    Cqel_xmlutils xml;
    ASSERT_TRUE(xml.loadXML(text));
    // Has to come before the queries: pugixml compares prefixed names as they are written and does
    // not resolve namespaces.
    xml.MapSchemaPrefix();
    EXPECT_EQ(Names(xml, "//xs:element"), std::vector<std::string>{"A"}) << text;
    EXPECT_EQ(Names(xml, "//xs:simpleType"), std::vector<std::string>{"S"}) << text;
  }
  // An element of another namespace keeps its name, even under the prefix "xs".
  Cqel_xmlutils other;
  ASSERT_TRUE(other.loadXML(R"(<xs:schema xmlns:xs="urn:not-schema"><xs:element name="A"/></xs:schema>)"));
  other.MapSchemaPrefix();
  EXPECT_EQ(Names(other, "//xs:element"), std::vector<std::string>{"A"});
  EXPECT_EQ(std::string(other.GetDoc()->document_element().name()), "xs:schema");
}

TEST(XmlUtilsTest, MalformedTextLoadsNothingAndSaysWhy) {
  Cqel_xmlutils xml;
  EXPECT_FALSE(xml.loadXML("<a><b></a>"));
  EXPECT_EQ(xml.GetDoc(), nullptr);
  EXPECT_FALSE(xml.GetLastParseError().empty());
  EXPECT_TRUE(xml.SelectNodes("//a").empty());
  EXPECT_FALSE(xml.SelectNode("//a"));
  // The same object can be used again after a failed load, and a good load clears the old error.
  ASSERT_TRUE(xml.loadXML("<a/>"));
  EXPECT_TRUE(xml.GetLastParseError().empty());
  // An XPath that does not compile selects nothing.
  EXPECT_TRUE(xml.SelectNodes("//a[").empty());
}

TEST(XmlUtilsTest, ADocumentIsBuiltNodeByNodeAndReadBack) {
  Cqel_xmlutils xml;
  xml.InitXMLDoc();
  pugi::xml_node view = xml.AddChildNodeToXML({}, "varn_view", "", "");
  xml.NodeSetAttribValue(view, "name", "Mine & <yours>");
  xml.AddChildNodeToXML(view, "period", "", "7");
  // A second object parses the written text, so the checks below cover the escaping of & and < and
  // not just the tree in memory.
  Cqel_xmlutils back;
  ASSERT_TRUE(back.loadXML(xml.xml()));
  ASSERT_TRUE(back.GoNode("/varn_view/period"));
  EXPECT_EQ(back.NodeValue(back.CurrentNode()), "7");
  ASSERT_TRUE(back.GoNode("/varn_view"));
  // Here an empty node stands for the current one, which GoNode has just set.
  EXPECT_EQ(back.NodeAttribValue({}, "name"), "Mine & <yours>");
  EXPECT_EQ(back.NodeAttribValue({}, "missing", "none"), "none");
  EXPECT_FALSE(back.GoNode("/nothing"));
}

TEST(XmlUtilsTest, MultiplicityOfASequenceElement) {
  struct Case {
    const char* min;
    const char* max;
    const char* label;
  };
  // The minimum decides first: "0" gives "*" and a count from 1 up gives "1+". Anything else, such
  // as "", "x", "-3" or "01", leaves it to the maximum, where "unbounded" gives "*" and the rest
  // "1".
  const Case cases[] = {
      {"0", "", "*"},  {"0", "1", "*"},          {"0", "unbounded", "*"}, {"1", "", "1+"}, {"1", "1", "1+"},
      {"2", "", "1+"}, {"12", "3", "1+"},        {"", "unbounded", "*"},  {"", "", "1"},   {"", "5", "1"},
      {"x", "", "1"},  {"-3", "unbounded", "*"}, {"01", "", "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qmk_datatemplate::xsd_multiplicity(c.min, c.max), c.label) << c.min << " / " << c.max;
}

}  // namespace
