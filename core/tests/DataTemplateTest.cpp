#include "CoreTestDatabase.h"

#include <core/db/qmk_recordset.h>
#include <core/job/qmk_datatemplate.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Invoice">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="Customer" type="PartyType">
          <xs:annotation><xs:documentation>Who pays</xs:documentation></xs:annotation>
        </xs:element>
        <xs:element name="Currency" type="CurrencyCode"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
  <xs:complexType name="PartyType">
    <xs:annotation><xs:documentation>A party</xs:documentation></xs:annotation>
    <xs:sequence><xs:element name="PartyName" type="xs:string"/></xs:sequence>
  </xs:complexType>
  <xs:simpleType name="CurrencyCode">
    <xs:restriction base="xs:string">
      <xs:enumeration value="EUR">
        <xs:annotation><xs:documentation xml:lang="en">Euro</xs:documentation>
        <xs:documentation xml:lang="es">Euro (es)</xs:documentation></xs:annotation>
      </xs:enumeration>
      <xs:enumeration value="USD">
        <xs:annotation><xs:documentation xml:lang="en">US dollar</xs:documentation></xs:annotation>
      </xs:enumeration>
      <xs:enumeration value="GBP"/>
    </xs:restriction>
  </xs:simpleType>
</xs:schema>)";

class DataTemplateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    program_ = database_->folder() + "/program";
    std::filesystem::create_directories(program_ + "/qmv/xsd_templates");
    Write("invoice.xsd", kSchema);
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(program_ + "/qmv/xsd_templates/" + name, std::ios::binary) << text;
  }

  std::unique_ptr<qmk_datatemplate> Created(const std::string& name, const std::string& xsd = "invoice.xsd") {
    auto created = std::make_unique<qmk_datatemplate>(*client_, program_);
    created->name = name;
    created->description = "d";
    created->xsd_file = xsd;
    EXPECT_TRUE(created->save()) << created->GetLastError();
    auto loaded = std::make_unique<qmk_datatemplate>(*client_, program_);
    EXPECT_TRUE(loaded->load(created->id));
    EXPECT_TRUE(loaded->load_xsd()) << loaded->GetLastError();
    return loaded;
  }

  long long Rows(const std::string& where = "1 = 1") {
    qmk_recordset rs(*client_);
    EXPECT_TRUE(rs.do_select("SELECT COUNT(*) AS n FROM qmv_data_templates_props WHERE " + where));
    return std::stoll(rs.get_val_string("n"));
  }

  // An instance with two of its properties.
  void Instance(qmk_datatemplate& t, const std::string& element, const std::string& id, const std::string& parent,
                const std::string& type, int order) {
    ASSERT_TRUE(t.set_param(element, id, parent, "value", "v-" + id, type, order, 3));
    ASSERT_TRUE(t.set_param(element, id, parent, "mandatory", "true", type, order, 3));
  }

  std::string program_;
};

TEST_P(DataTemplateTest, SaveRefusesABlankNameAndSchemasOutsideTheFolderOrUnreadable) {
  Write("broken.xsd", "<xs:schema");
  std::filesystem::create_directories(program_ + "/other");
  std::ofstream(program_ + "/other/invoice.xsd") << kSchema;
  struct Case {
    std::string name;
    std::string xsd;
  };
  const std::vector<Case> refused = {
      {" ", "invoice.xsd"}, {"A", ""},           {"A", "missing.xsd"}, {"A", "../../other/invoice.xsd"},
      {"A", "/etc/passwd"}, {"A", "broken.xsd"},
  };
  for (const Case& c : refused) {
    qmk_datatemplate t(*client_, program_);
    t.name = c.name;
    t.xsd_file = c.xsd;
    EXPECT_EQ(t.save(), 0) << c.xsd;
    EXPECT_FALSE(t.GetLastError().empty()) << c.xsd;
  }
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT COUNT(*) AS n FROM qmv_data_templates"));
  EXPECT_EQ(rs.get_val_string("n"), "0");
  EXPECT_EQ(qmk_datatemplate::SchemaFiles(program_), (std::vector<std::string>{"broken.xsd", "invoice.xsd"}));
}

TEST_P(DataTemplateTest, ATemplateIsStoredLoadedWithBracesOrNotAndItsSchemaRead) {
  auto t = Created("Facturas");
  EXPECT_EQ(t->name, "Facturas");
  EXPECT_EQ(t->xsd_file, "invoice.xsd");
  EXPECT_FALSE(t->created.empty());
  qmk_datatemplate braced(*client_, program_);
  EXPECT_TRUE(braced.load("{" + t->id + "}"));
  EXPECT_EQ(braced.id, t->id);
  EXPECT_FALSE(qmk_datatemplate(*client_, program_).load("no-such-id"));

  EXPECT_EQ(t->xsd_type_simplexcomplex("PartyType"), "complexType");
  EXPECT_EQ(t->xsd_type_simplexcomplex("CurrencyCode"), "simpleType");
  EXPECT_EQ(t->xsd_type_simplexcomplex("xs:string"), "");
  EXPECT_EQ(t->xsd_type_simplexcomplex("x' or '1'='1"), "");
  EXPECT_EQ(t->xsd_node_view_order("Invoice", ""), 1);
  EXPECT_EQ(t->xsd_node_view_order("Currency", "CurrencyCode"), 3);
  EXPECT_EQ(t->xsd_node_view_order("Nothing", ""), 0);
  EXPECT_EQ(t->xsd_element_documentation("Customer", "PartyType"), "Who pays");
  EXPECT_EQ(t->xsd_element_documentation("PartyName", "PartyType"), "A party");
  EXPECT_EQ(t->xsd_element_documentation("Currency", "CurrencyCode"), "");

  std::vector<std::string> values, labels;
  EXPECT_EQ(t->xsd_simpletype_enumeration("CurrencyCode", "sp", values, labels), 3);
  EXPECT_EQ(values, (std::vector<std::string>{"EUR", "USD", "GBP"}));
  EXPECT_EQ(labels, (std::vector<std::string>{"Euro (es)", "US dollar", ""}));
  EXPECT_EQ(t->xsd_simpletype_enumeration("CurrencyCode", "en", values, labels), 3);
  EXPECT_EQ(labels, (std::vector<std::string>{"Euro", "US dollar", ""}));
  EXPECT_EQ(t->xsd_simpletype_enumeration("PartyType", "en", values, labels), 0);
}

TEST_P(DataTemplateTest, ASchemaFileThatWentAwayOrBrokeIsNotLoaded) {
  auto t = Created("Facturas");
  Write("invoice.xsd", "<xs:schema><unclosed>");
  qmk_datatemplate broken(*client_, program_);
  ASSERT_TRUE(broken.load(t->id));
  EXPECT_EQ(broken.load_xsd(), 0);
  EXPECT_EQ(broken.get_xsd().GetDoc(), nullptr);
  std::filesystem::remove(program_ + "/qmv/xsd_templates/invoice.xsd");
  EXPECT_EQ(broken.load_xsd(), 0);
  EXPECT_FALSE(broken.GetLastError().empty());
  EXPECT_EQ(broken.xsd_type_simplexcomplex("PartyType"), "");
}

TEST_P(DataTemplateTest, PropertiesAreStoredPerInstanceAndCountedPerNode) {
  auto t = Created("Facturas");
  Instance(*t, "Customer", "C1", "", "PartyType", 1);
  Instance(*t, "Customer", "C2", "", "PartyType", 2);
  Instance(*t, "PartyName", "P1", "C1", "xs:string", 1);
  Instance(*t, "Line", "L1", "", "", 4);
  EXPECT_EQ(t->xsd_node_instance_count("Customer", "PartyType", ""), 2);
  EXPECT_EQ(t->xsd_node_max_instance("Customer", "PartyType", ""), 2);
  EXPECT_EQ(t->xsd_node_instance_count("PartyName", "xs:string", "C1"), 1);
  EXPECT_EQ(t->xsd_node_instance_count("PartyName", "xs:string", "C2"), 0);
  EXPECT_EQ(t->xsd_node_max_instance("PartyName", "xs:string", "C2"), 0);
  EXPECT_EQ(t->xsd_node_instance_count("Line", "", ""), 1);
  EXPECT_EQ(Rows("basetype IS NULL AND parent_instance IS NULL"), 2);

  std::string element, type, value;
  EXPECT_EQ(t->get_param("value", "P1", element, type, value, "def", 0), 1);
  EXPECT_EQ(value, "v-P1");
  EXPECT_EQ(element, "PartyName");
  EXPECT_EQ(t->get_param("calcvalue", "P1", element, type, value, "def", 0), 0);
  EXPECT_EQ(value, "def");
  std::string parent, order;
  EXPECT_TRUE(t->get_xsd_item_parent_instance_order("P1", parent, order));
  EXPECT_EQ(parent, "C1");
  EXPECT_EQ(order, "1");
  EXPECT_FALSE(t->get_xsd_item_parent_instance_order("nothing", parent, order));

  // A second write replaces the value; the view order -1 keeps the stored one.
  ASSERT_TRUE(t->set_param("PartyName", "P1", "C1", "value", "it's \"new\"", "xs:string", 1, -1));
  ASSERT_TRUE(t->set_param("PartyName", "P1", "C1", "calcvalue", "", "xs:string", 1, -1));
  EXPECT_EQ(t->get_param("value", "P1", element, type, value, "", 0), 1);
  EXPECT_EQ(value, "it's \"new\"");
  EXPECT_EQ(Rows("instance = 'P1'"), 3);
  EXPECT_EQ(Rows("instance = 'P1' AND view_order = 3"), 3);

  // Another template's instances are its own.
  auto other = Created("Otra");
  EXPECT_EQ(other->xsd_node_instance_count("Customer", "PartyType", ""), 0);
  EXPECT_EQ(other->get_param("value", "P1", element, type, value, "none", 0), 0);
}

TEST_P(DataTemplateTest, DeletingAnInstanceTakesItsNestedInstancesAndATemplateAllItsRows) {
  auto t = Created("Facturas");
  Instance(*t, "Customer", "C1", "", "PartyType", 1);
  Instance(*t, "PartyName", "P1", "C1", "xs:string", 1);
  Instance(*t, "Deep", "D1", "P1", "xs:string", 1);
  Instance(*t, "Customer", "C2", "", "PartyType", 2);
  Instance(*t, "PartyName", "P2", "C2", "xs:string", 1);
  auto other = Created("Otra");
  Instance(*other, "Customer", "X1", "", "PartyType", 1);

  EXPECT_EQ(t->xsd_node_delete_instance("C1"), 3);
  EXPECT_EQ(Rows("instance IN ('C1', 'P1', 'D1')"), 0);
  EXPECT_EQ(Rows("instance IN ('C2', 'P2')"), 4);
  EXPECT_EQ(t->xsd_node_delete_instance("C1"), 0);

  EXPECT_TRUE(t->xsd_delete_template());
  EXPECT_EQ(Rows(), 2);
  EXPECT_FALSE(qmk_datatemplate(*client_, program_).load(t->id));
  EXPECT_TRUE(qmk_datatemplate(*client_, program_).load(other->id));
}

CORE_INSTANTIATE_ENGINES(DataTemplateTest);

}  // namespace

// The tree starts at the schema's root element: a global declaration no element refers to,
// whatever the named types declared before it hold.
TEST(DataTemplateRoot, TheGlobalElementNoOneRefersToElseTheFirstGlobalOne) {
  const std::string head = R"(<?xml version="1.0"?><xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" )"
                           R"(xmlns:tns="urn:t">)";
  struct Case {
    const char* name;
    std::string body;
    const char* root;
  } cases[] = {
      {"named types first", R"(<xs:complexType name="ConceptoType"><xs:sequence>
         <xs:element name="Concepto" type="xs:string"/></xs:sequence></xs:complexType>
         <xs:element name="Factura" type="ConceptoType"/>)",
       "Factura"},
      {"referred globals", R"(<xs:element name="Linea" type="xs:string"/>
         <xs:element name="Factura"><xs:complexType><xs:sequence><xs:element ref="tns:Linea"/>
         </xs:sequence></xs:complexType></xs:element>)",
       "Factura"},
      {"every global referred: the first", R"(<xs:element name="A"><xs:complexType><xs:sequence>
         <xs:element ref="B"/></xs:sequence></xs:complexType></xs:element><xs:element name="B">
         <xs:complexType><xs:sequence><xs:element ref="A" minOccurs="0"/></xs:sequence></xs:complexType>
         </xs:element>)",
       "A"},
      {"one global", R"(<xs:element name="Invoice"><xs:complexType><xs:sequence>
         <xs:element name="Customer" type="xs:string"/></xs:sequence></xs:complexType></xs:element>)",
       "Invoice"},
      {"no global element", R"(<xs:complexType name="T"><xs:sequence><xs:element name="Inner" type="xs:string"/>
         </xs:sequence></xs:complexType>)",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cqel_xmlutils xsd;
    ASSERT_TRUE(xsd.loadXML(head + c.body + "</xs:schema>"));
    xsd.MapSchemaPrefix();
    EXPECT_EQ(xsd.NodeAttribValue(qmk_datatemplate::xsd_root_element(xsd), "name"), c.root);
  }
}
