// The database link's rules without a database: the key text, the roles and the entity's typing.

#include <webserver/fields/qmv_xdblink.h>
#include <webserver/fields/qmv_xdblinksform_text.h>

#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <gtest/gtest.h>

namespace {

// The three predicates are checked apart because they do not coincide: "LookupKey/MapUpdate" is a
// key but not locked, and "MapField" is inserted without being a key. Matching is exact, so
// "lookupkey" in lower case, an unknown role and an empty one are false for all three.
TEST(XdbLinkTest, RolesTable) {
  struct Case {
    const char* role;
    bool key, locked, inserted;
  } cases[] = {{"UpdateKey", true, true, true},     {"LookupKey", true, true, true},
               {"LookupKey/Map", true, true, true}, {"LookupKey/MapUpdate", true, false, true},
               {"MapField", false, false, true},    {"", false, false, false},
               {"lookupkey", false, false, false},  {"Otro", false, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(qmv_xdblink_roles::IsKey(c.role), c.key) << c.role;
    EXPECT_EQ(qmv_xdblink_roles::IsLocked(c.role), c.locked) << c.role;
    EXPECT_EQ(qmv_xdblink_roles::IsInserted(c.role), c.inserted) << c.role;
  }
}

// The column type decides how the entity id is passed on: "7" becomes the integer 7 for type 3 but
// stays text for type 135. In rows where matches is false, kind and integer are fillers that the
// loop does not read.
TEST(XdbLinkTest, EntityParameterTyping) {
  struct Case {
    int column_type;
    const char* id;
    bool matches;
    OutsideValue::Kind kind;
    int integer;
  } cases[] = {{3, "7", true, OutsideValue::Kind::Integer, 7},
               {131, "42", true, OutsideValue::Kind::Integer, 42},
               {3, "-3", true, OutsideValue::Kind::Integer, -3},
               // Not whole numbers never reach another entity's rows (not 7, not 0).
               {3, "7x", false, OutsideValue::Kind::Null, 0},
               {3, "abc", false, OutsideValue::Kind::Null, 0},
               {3, "", false, OutsideValue::Kind::Null, 0},
               {3, "99999999999", false, OutsideValue::Kind::Null, 0},
               {202, "7x", true, OutsideValue::Kind::Text, 0},
               {200, "ACME", true, OutsideValue::Kind::Text, 0},
               {135, "7", true, OutsideValue::Kind::Text, 0}};
  for (const Case& c : cases) {
    // No value means that the id cannot be expressed in the column's type. "7x" must be refused
    // whole rather than cut to 7, and "99999999999" is refused because it exceeds a 32-bit
    // integer.
    std::optional<OutsideValue> value = qmv_xdblink_entity_value(c.column_type, c.id);
    // A fatal check, so that a missing value is not dereferenced below when one was expected.
    ASSERT_EQ(value.has_value(), c.matches) << c.column_type << " " << c.id;
    if (!value) continue;
    EXPECT_EQ(value->kind, c.kind) << c.id;
    if (c.kind == OutsideValue::Kind::Integer) EXPECT_EQ(value->integer, c.integer);
    if (c.kind == OutsideValue::Kind::Text) EXPECT_EQ(value->text, c.id);
  }
}

// Arguments fill the "%s" marks from left to right, and a mark without an argument becomes empty.
// Other percent signs pass through, so "100% %d" comes back unchanged and its argument goes
// unused.
TEST(XdbLinkTest, TextFormat) {
  EXPECT_EQ(qmv_xdblinksform_format("No hay resultado para %s(%s)", {"Prov", "NIF=B1"}),
            "No hay resultado para Prov(NIF=B1)");
  EXPECT_EQ(qmv_xdblinksform_format("[%s] %s", {"", ""}), "[] ");
  EXPECT_EQ(qmv_xdblinksform_format("%s and %s", {"one"}), "one and ");
  EXPECT_EQ(qmv_xdblinksform_format("100% %d", {"x"}), "100% %d");
}

// A job with two links: "Proveedores" keyed by NIF (and the entity) and "Clientes" keyed by
// Codigo; the first link's list comes twice under one name in the third position.
class XdbLinkJobTest : public ::testing::Test {
 protected:
  // A field's role pairs are matched to links by position in db_links: the pair at index 1 belongs
  // to "Clientes". Empty pairs hold a place, and a shorter list, such as that of "Ciudad", means
  // no role for the later links.
  void SetUp() override {
    job.db_links = {{"Proveedores", "", "erp", "", "proveedores", {{"batch_entity", "LookupKey", "Entity"}}},
                    {"Clientes", "", "erp", "ventas", "clientes", {{"Otro", "MapField", "Notas"}}},
                    {"Proveedores", "", "erp", "", "proveedores_old", {}}};
    Add("NIF", {{"LookupKey", "NIF"}, {"", ""}, {"UpdateKey", "NIF"}});
    Add("Nombre", {{"LookupKey/MapUpdate", "Nombre_Completo"}, {"MapField", "Nombre"}});
    Add("Ciudad", {{"MapField", "Ciudad"}});
    Add("Codigo", {{"", ""}, {"UpdateKey", "Codigo"}});
    Add("Notas", {{"Otro", "Notas"}, {"LookupKey", "Notas"}});
  }
  void Add(const char* name, std::vector<std::pair<std::string, std::string>> roles) {
    job.AddUserField(name, varn_user_field_info::type_text)->dblink_roles = std::move(roles);
  }

  varn_client client;
  C_Varnex_Job job{client, 0};
};

// Reduces the fields to their names so that the expectations can compare content and order.
std::vector<std::string> Names(const std::vector<const varn_user_field_info*>& fields) {
  std::vector<std::string> names;
  for (const auto* field : fields) names.push_back(field->GetName());
  return names;
}

TEST_F(XdbLinkJobTest, KeyFieldsRolesAndEntityPerLink) {
  auto first = qmv_xdblink::Find(job, "Proveedores");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->index(), 0u);
  // "Nombre" counts as a key through "LookupKey/MapUpdate", while "Ciudad" is a plain "MapField"
  // and appears only in the inserted list below.
  EXPECT_EQ(Names(first->key_fields()), (std::vector<std::string>{"NIF", "Nombre"}));
  EXPECT_EQ(Names(first->FieldsWhere(&qmv_xdblink_roles::IsInserted)),
            (std::vector<std::string>{"NIF", "Nombre", "Ciudad"}));
  // The entity column comes from the link's extra field "batch_entity", not from an index field;
  // "Clientes" has no such entry and gives an empty name.
  EXPECT_EQ(first->entity_column(), "Entity");
  EXPECT_EQ(first->RoleOfColumn("Nombre_Completo", true), "LookupKey/MapUpdate");
  EXPECT_EQ(first->RoleOfColumn("Entity", true), "LookupKey");
  EXPECT_EQ(first->RoleOfColumn("Nada", true), "");

  auto second = qmv_xdblink::Find(job, "Clientes");
  ASSERT_TRUE(second);
  EXPECT_EQ(Names(second->key_fields()), (std::vector<std::string>{"Codigo", "Notas"}));
  EXPECT_EQ(second->entity_column(), "");
  // The form's view lets the extra field win; the modify asks the index fields first.
  EXPECT_EQ(second->RoleOfColumn("Notas", true), "MapField");
  EXPECT_EQ(second->RoleOfColumn("Notas", false), "LookupKey");

  // The third argument is the position to start from: 1 passes over the first "Proveedores" and
  // finds the one at index 2, while 3 lies past the end and finds nothing. Link names are compared
  // with case.
  auto again = qmv_xdblink::Find(job, "Proveedores", first->index() + 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->index(), 2u);
  // "Ciudad" has no pair for the third link; "Nombre" neither.
  EXPECT_EQ(Names(again->key_fields()), (std::vector<std::string>{"NIF"}));
  EXPECT_FALSE(qmv_xdblink::Find(job, "Proveedores", 3));
  EXPECT_FALSE(qmv_xdblink::Find(job, "proveedores"));
}

// KeyConditions fills two lists side by side: the conditions for the statement and the texts for
// the message. The entity's text is appended by hand here, so parts holds two entries while
// conditions holds one.
TEST_F(XdbLinkJobTest, KeyTextOfTheDocument) {
  varn_item document(nullptr, 1, "doc");
  document.set_FieldValue("NIF", "B1", 0);
  auto link = qmv_xdblink::Find(job, "Proveedores");
  std::vector<std::string> parts;
  std::vector<qmv_xdblink_condition> conditions = link->KeyConditions(document, parts);
  parts.push_back(qmv_xdblink_entity_text("7"));
  // The example: an empty key field takes no part.
  EXPECT_EQ(qmv_xdblink_key_text(parts), "NIF=B1 AND Entity =7");
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_EQ(conditions[0].column, "NIF");
  EXPECT_EQ(conditions[0].value.text, "B1");
  // Unlike the key text, this one lists the empty key field too, as "Nombre=", and leaves the
  // entity out.
  EXPECT_EQ(link->AllKeysText(document), "NIF=B1 AND Nombre=");

  document.set_FieldValue("Nombre", "ACME", 0);
  // The list belongs to the caller and still holds the earlier texts, so it is emptied before
  // being filled again; the entity's text goes with them and is missing from the next expectation.
  parts.clear();
  EXPECT_EQ(link->KeyConditions(document, parts).size(), 2u);
  EXPECT_EQ(qmv_xdblink_key_text(parts), "NIF=B1 AND Nombre=ACME");
  EXPECT_EQ(qmv_xdblink_key_text({}), "");
}

}  // namespace
