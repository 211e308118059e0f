/*
 * Keeps data templates, each tied to a schema file, together with property rows for the instances
 * of the schema's elements. The database part works by id, which load or a first save sets; the
 * schema part reads xsd_, which load_xsd fills from the file named in xsd_file. So load comes
 * first, then load_xsd, then the lookups in the schema. Refusals go through Refuse, which leaves a
 * translated reason in last_error_ and gives 0.
 */
#include "qmk_datatemplate.h"

#include "../client/varn_client.h"
#include "../db/DbTransaction.h"
#include "../db/qmk_recordset.h"
#include "../log/CoreLog.h"

#include <common/FileListing.h>
#include <common/GuidString.h>
#include <common/PathUtils.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <stdexcept>

namespace {

constexpr const char* kProps = "qmv_data_templates_props";

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Brings both spellings of an id to one: "{AB}" and "AB" become "AB".
std::string WithoutBraces(std::string id) {
  std::erase(id, '{');
  std::erase(id, '}');
  return id;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  // The length runs from the first to the last character that isn't blank: for "  ab " these are 2
  // and 3, so 2 characters are taken.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void Select(qmk_recordset& rs, const std::string& sql) {
  // A failed query must not look like an empty result, so it is thrown and ends the work of the
  // calling method.
  if (!rs.do_select(sql)) throw std::runtime_error(rs.last_error());
}

// A text bound as NULL when empty (no type, no parent instance).
void AddOptional(qmk_recordset& rs, const std::string& name, const std::string& value) {
  // Rows without a type or parent hold NULL, which is why NodeAggregate looks for them with IS
  // NULL.
  if (value.empty())
    rs.add_param_null(name);
  else
    rs.add_param(name, value);
}

long AsLong(const std::string& text) {
  try {
    return text.empty() ? 0 : std::stol(text);
  } catch (const std::exception&) {
    // Text that is no number or doesn't fit a long counts as 0, like empty text.
    return 0;
  }
}

// The text of the documentation elements under `owner`'s annotation, joined by line breaks.
std::string Documentation(const Cqel_xmlutils& xsd, pugi::xml_node owner) {
  std::string text;
  for (const pugi::xpath_node& node : xsd.SelectNodes("./xs:annotation/xs:documentation", owner)) {
    const std::string part = Trimmed(xsd.NodeValue(node.node()));
    // Skipping empty parts avoids blank lines in the joined text.
    if (part.empty()) continue;
    if (!text.empty()) text += "\n";
    text += part;
  }
  return text;
}

// The label of an enumeration value: its documentation in the language, else its first one.
std::string EnumerationLabel(const Cqel_xmlutils& xsd, pugi::xml_node value, const std::string& lang2) {
  std::string first;
  bool any = false;
  for (const pugi::xpath_node& node : xsd.SelectNodes("./xs:annotation/xs:documentation", value)) {
    const std::string text = Trimmed(xsd.NodeValue(node.node()));
    // Only the language itself is compared, without the region: "en-US" becomes "en".
    std::string lang = xsd.NodeAttribValue(node.node(), "xml:lang").substr(0, 2);
    std::transform(lang.begin(), lang.end(), lang.begin(), ::tolower);
    const std::string wanted = qmk_datatemplate::LanguageCode(lang2);
    if (!wanted.empty() && lang == wanted) return text;
    // The flag, not an empty `first`, tells whether a documentation was seen, so an empty first
    // one remains the fallback.
    if (!any) first = text;
    any = true;
  }
  return first;
}

}  // namespace

qmk_datatemplate::qmk_datatemplate(varn_client& client, const std::string& program_folder)
    : client_(client), program_folder_(program_folder) {}

std::string qmk_datatemplate::SchemaFolder(const std::string& program_folder) {
  std::string folder = program_folder;
  AddPathSeparator(folder);
  return folder + "qmv/xsd_templates/";
}

std::vector<std::string> qmk_datatemplate::SchemaFiles(const std::string& program_folder) {
  std::vector<std::string> paths;
  // The list is read from the folder at each call, so a schema file added or removed counts at
  // once.
  ListFiles(SchemaFolder(program_folder) + "*.xsd", paths, false, 0, "", "");
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(GetFileNamePart(path));
  return names;
}

// The lower bound is tested first, so "unbounded" matters only when min_occurs is missing or is
// none of the numbers handled before. For example, ("0", "1") gives "*", ("", "unbounded") gives
// "*" and ("", "") gives "1".
std::string qmk_datatemplate::xsd_multiplicity(const std::string& min_occurs, const std::string& max_occurs) {
  if (min_occurs == "0") return "*";
  if (min_occurs == "1") return "1+";
  // An integer above 1, however long.
  const bool digits = !min_occurs.empty() && min_occurs.find_first_not_of("0123456789") == std::string::npos;
  const std::size_t first = min_occurs.find_first_not_of('0');
  // The number is judged by its digits after leading zeros, so its length can't overflow anything:
  // "007" leaves "7", which is above '1', and "12" leaves two digits; both give "1+". "01" leaves
  // a single '1' and goes on to the test of the upper bound.
  if (digits && first != std::string::npos && (min_occurs.size() - first > 1 || min_occurs[first] > '1')) return "1+";
  if (max_occurs == "unbounded") return "*";
  return "1";
}

std::string qmk_datatemplate::LanguageCode(const std::string& lang2) {
  std::string code = lang2.substr(0, 2);
  std::transform(code.begin(), code.end(), code.begin(), ::tolower);
  // "sp" is accepted for Spanish and mapped to the code "es", which xml:lang uses.
  return code == "sp" ? "es" : code;
}

int qmk_datatemplate::Refuse(const char* reason) {
  last_error_ = client_._loc(reason);
  return 0;
}

// Accepts a bare file name that the schema folder lists at this moment, spelled exactly the same.
// load_xsd and save both ask here before they build a path from xsd_file.
bool qmk_datatemplate::SchemaFileAllowed(const std::string& file) const {
  const std::vector<std::string> files = SchemaFiles(program_folder_);
  return !file.empty() && file.find_first_of("/\\") == std::string::npos &&
         std::find(files.begin(), files.end(), file) != files.end();
}

int qmk_datatemplate::load(const std::string& template_id) {
  return CoreGuard("qmk_datatemplate::load", last_error_, [&] {
    qmk_recordset rs(client_);
    const std::string bare = WithoutBraces(template_id);
    rs.add_param("a", bare);
    // The id may be stored with or without braces, so both forms are searched, whichever the
    // caller passes.
    rs.add_param("b", "{" + bare + "}");
    Select(rs, "SELECT id, name, description, xsd_file, created FROM qmv_data_templates WHERE id = ? OR id = ?");
    if (bare.empty() || rs.is_eof()) return Refuse("La plantilla no existe");
    // The id is taken over as stored, braces included, because the later statements compare it
    // exactly. The fields change only once a row was found.
    id = rs.get_val_string("id");
    name = rs.get_val_string("name");
    description = rs.get_val_string("description");
    xsd_file = rs.get_val_string("xsd_file");
    created = rs.get_val_string("created");
    return 1;
  });
}

int qmk_datatemplate::load_xsd() {
  last_error_.clear();
  // The old schema is dropped before the checks, so after a refusal the lookups don't answer from
  // the schema of another file.
  xsd_.Clear();
  if (!SchemaFileAllowed(xsd_file)) return Refuse("El esquema de la plantilla no está en la carpeta de esquemas");
  if (!xsd_.LoadFile(SchemaFolder(program_folder_) + xsd_file, kMaxSchemaBytes)) {
    last_error_ = client_._loc("El esquema de la plantilla no se puede leer") + ": " + xsd_.GetLastParseError();
    return 0;
  }
  // Has to follow the loading and precede the lookups, whose XPath expressions are written with
  // the prefix "xs:".
  xsd_.MapSchemaPrefix();
  return 1;
}

int qmk_datatemplate::save() {
  if (Blank(name)) return Refuse("El nombre de la plantilla está vacío");
  if (!SchemaFileAllowed(xsd_file)) return Refuse("El esquema de la plantilla no está en la carpeta de esquemas");
  // The schema is loaded into a local object just to see that it can be read; xsd_ keeps what
  // load_xsd put there.
  Cqel_xmlutils check;
  if (!check.LoadFile(SchemaFolder(program_folder_) + xsd_file, kMaxSchemaBytes)) {
    last_error_ = client_._loc("El esquema de la plantilla no se puede leer") + ": " + check.GetLastParseError();
    return 0;
  }
  return CoreGuard("qmk_datatemplate::save", last_error_, [&] {
    qmk_recordset rs(client_);
    rs.add_param("name", name);
    rs.add_param("description", description);
    rs.add_param("xsd", xsd_file);
    // An id means the template exists and is updated; without one a new row is inserted. The first
    // three values serve both statements, so each must list name, description and schema file
    // first and in this order.
    if (!id.empty()) {
      rs.add_param("id", id);
      if (rs.do_execute("UPDATE qmv_data_templates SET name = ?, description = ?, xsd_file = ? WHERE id = ?") != 1)
        return Refuse("La plantilla no existe");
      return 1;
    }
    const std::string new_id = NewGuidString();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    rs.add_param("id", new_id);
    rs.add_param("created", local);
    rs.execute_or_throw(
        "INSERT INTO qmv_data_templates (name, description, xsd_file, id, created) VALUES (?, ?, ?, ?, ?)");
    // Set after the insert has succeeded: if it fails, the object still has no id and another save
    // inserts again instead of updating a row that doesn't exist.
    id = new_id;
    return 1;
  });
}

int qmk_datatemplate::xsd_delete_template() {
  if (id.empty()) return Refuse("La plantilla no existe");
  return CoreGuard("qmk_datatemplate::xsd_delete_template", last_error_, [&] {
    // Both deletions share one transaction, so that no property rows remain without their
    // template. The object keeps its id afterwards, so a later save finds no row to update and is
    // refused.
    DbTransaction transaction(client_.db());
    qmk_recordset rs(client_);
    rs.add_param("id", id);
    rs.execute_or_throw("DELETE FROM qmv_data_templates_props WHERE id_template = ?");
    rs.add_param("id", id);
    rs.execute_or_throw("DELETE FROM qmv_data_templates WHERE id = ?");
    transaction.Commit();
    return 1;
  });
}

std::string qmk_datatemplate::xsd_type_simplexcomplex(const std::string& type) const {
  if (type.empty()) return "";
  const std::string literal = Cqel_xmlutils::GetXpathStringForAttributeValue(type);
  // Looks for a type declared in the schema under exactly this name. A built-in type such as
  // "xs:string" has no declaration there and gives "".
  for (const char* kind : {"simpleType", "complexType"})
    if (xsd_.SelectNode(std::string("//xs:") + kind + "[@name=" + literal + "]")) return kind;
  return "";
}

// Runs one aggregate over the property rows of an element with the given type and parent.
// `aggregate` is put into the SQL as it is, so it must be a fixed expression like those of the two
// callers below. A failure leaves the result at 0, the same as no rows.
long qmk_datatemplate::NodeAggregate(const char* aggregate, const std::string& element, const std::string& type,
                                     const std::string& parent) {
  long result = 0;
  CoreGuard("qmk_datatemplate::NodeAggregate", last_error_, [&] {
    qmk_recordset rs(client_);
    rs.add_param("t", id);
    rs.add_param("n", element);
    // A value is added only when its condition below has a question mark. Both places must test
    // the same thing, or the values would shift to the wrong marks.
    if (!type.empty()) rs.add_param("b", type);
    if (!parent.empty()) rs.add_param("p", parent);
    Select(rs, std::string("SELECT ") + aggregate + " AS result FROM " + kProps +
                   " WHERE id_template = ? AND nodebase = ? AND " +
                   (type.empty() ? "basetype IS NULL" : "basetype = ?") + " AND " +
                   (parent.empty() ? "parent_instance IS NULL" : "parent_instance = ?"));
    if (!rs.is_eof()) result = AsLong(rs.get_val_string("result"));
    return 1;
  });
  return result;
}

long qmk_datatemplate::xsd_node_instance_count(const std::string& element, const std::string& type,
                                               const std::string& parent) {
  // An instance has a row for each property, so the instances are counted, not the rows.
  return NodeAggregate("COUNT(DISTINCT instance)", element, type, parent);
}

long qmk_datatemplate::xsd_node_max_instance(const std::string& element, const std::string& type,
                                             const std::string& parent) {
  // This can exceed the count: when instances were numbered 1, 2 and 3 and the second is deleted,
  // the count is 2 but the highest number is still 3.
  return NodeAggregate("MAX(order_instance)", element, type, parent);
}

// The view order is the element's place, from 1, among all xs:element nodes of the schema in
// document order, at any depth. Nodes without a name, such as references, take up a place too. The
// first of several elements with the same name decides, and 0 means there is none.
long qmk_datatemplate::xsd_node_view_order(const std::string& element, const std::string& /*type*/) const {
  long position = 0;
  for (const pugi::xpath_node& node : xsd_.SelectNodes("//xs:element")) {
    ++position;
    if (xsd_.NodeAttribValue(node.node(), "name") == element) return position;
  }
  return 0;
}

int qmk_datatemplate::xsd_simpletype_enumeration(const std::string& type, const std::string& lang2,
                                                 std::vector<std::string>& values,
                                                 std::vector<std::string>& labels) const {
  values.clear();
  labels.clear();
  if (type.empty()) return 0;
  const pugi::xml_node simple =
      xsd_.SelectNode("//xs:simpleType[@name=" + Cqel_xmlutils::GetXpathStringForAttributeValue(type) + "]");
  if (!simple) return 0;
  // Both lists grow together, so labels[i] belongs to values[i], even when a value has no
  // documentation and its label is empty.
  for (const pugi::xpath_node& node : xsd_.SelectNodes(".//xs:enumeration", simple)) {
    values.push_back(xsd_.NodeAttribValue(node.node(), "value"));
    labels.push_back(EnumerationLabel(xsd_, node.node(), lang2));
  }
  return static_cast<int>(values.size());
}

// The element's own documentation has precedence; that of its type serves when the element is
// unknown or has no text.
std::string qmk_datatemplate::xsd_element_documentation(const std::string& element, const std::string& type) const {
  if (!element.empty()) {
    const pugi::xml_node node =
        xsd_.SelectNode("//xs:element[@name=" + Cqel_xmlutils::GetXpathStringForAttributeValue(element) + "]");
    const std::string text = node ? Documentation(xsd_, node) : "";
    if (!text.empty()) return text;
  }
  if (type.empty()) return "";
  const pugi::xml_node named = xsd_.SelectNode("//*[@name=" + Cqel_xmlutils::GetXpathStringForAttributeValue(type) +
                                               " and (self::xs:simpleType or self::xs:complexType)]");
  return named ? Documentation(xsd_, named) : "";
}

int qmk_datatemplate::StoredViewOrder(const std::string& instance) {
  qmk_recordset rs(client_);
  rs.add_param("t", id);
  rs.add_param("i", instance);
  // An instance's properties each carry a view order, so the highest is taken; an instance without
  // rows gives 0.
  Select(rs,
         std::string("SELECT MAX(view_order) AS result FROM ") + kProps + " WHERE id_template = ? AND instance = ?");
  return rs.is_eof() ? 0 : static_cast<int>(AsLong(rs.get_val_string("result")));
}

// Writes one property of an instance: the row is updated if it exists and inserted otherwise, in
// one transaction. A negative view_order means the one already stored for the instance is kept.
int qmk_datatemplate::set_param(const std::string& element, const std::string& instance, const std::string& parent,
                                const std::string& key, const std::string& value, const std::string& type, int order,
                                int view_order) {
  if (id.empty()) return Refuse("La plantilla no existe");
  if (instance.empty() || key.empty()) return Refuse("Falta la instancia o la propiedad");
  return CoreGuard("qmk_datatemplate::set_param", last_error_, [&] {
    DbTransaction transaction(client_.db());
    const int view = view_order >= 0 ? view_order : StoredViewOrder(instance);
    qmk_recordset rs(client_);
    // The values are added in the order of the question marks in the UPDATE; the INSERT has
    // another order and gets its own set further down.
    rs.add_param("n", element);
    AddOptional(rs, "b", type);
    AddOptional(rs, "p", parent);
    rs.add_param("o", order);
    rs.add_param("v", view);
    rs.add_param("value", value);
    rs.add_param("t", id);
    rs.add_param("i", instance);
    rs.add_param("k", key);
    const long long changed = rs.execute_or_throw(
        std::string("UPDATE ") + kProps +
        " SET nodebase = ?, basetype = ?, parent_instance = ?, order_instance = ?, view_order = ?, value = ?"
        " WHERE id_template = ? AND instance = ? AND property = ?");
    // No row changed means the instance doesn't have this property yet.
    if (changed == 0) {
      rs.add_param("t", id);
      rs.add_param("n", element);
      rs.add_param("i", instance);
      rs.add_param("o", order);
      AddOptional(rs, "b", type);
      AddOptional(rs, "p", parent);
      rs.add_param("k", key);
      rs.add_param("value", value);
      rs.add_param("v", view);
      rs.execute_or_throw(std::string("INSERT INTO ") + kProps +
                          " (id_template, nodebase, instance, order_instance, basetype, parent_instance, property,"
                          " value, view_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    transaction.Commit();
    return 1;
  });
}

int qmk_datatemplate::get_param(const std::string& key, const std::string& instance, std::string& element,
                                std::string& type, std::string& value, const std::string& default_value, int /*flag*/) {
  // Set first, so the caller has the default when the property is missing or the query fails. In
  // both cases element and type keep what the caller passed.
  value = default_value;
  return CoreGuard("qmk_datatemplate::get_param", last_error_, [&] {
    qmk_recordset rs(client_);
    rs.add_param("t", id);
    rs.add_param("i", instance);
    rs.add_param("k", key);
    Select(rs, std::string("SELECT nodebase, basetype, value FROM ") + kProps +
                   " WHERE id_template = ? AND instance = ? AND property = ?");
    if (rs.is_eof()) return 0;
    element = rs.get_val_string("nodebase");
    type = rs.get_val_string("basetype");
    value = rs.get_val_string("value");
    return 1;
  });
}

int qmk_datatemplate::get_xsd_item_parent_instance_order(const std::string& instance, std::string& parent,
                                                         std::string& order) {
  // Cleared first, so an unknown instance doesn't leave the caller with the parent and order of an
  // earlier call.
  parent.clear();
  order.clear();
  return CoreGuard("qmk_datatemplate::get_xsd_item_parent_instance_order", last_error_, [&] {
    qmk_recordset rs(client_);
    rs.add_param("t", id);
    rs.add_param("i", instance);
    Select(rs, std::string("SELECT parent_instance, order_instance FROM ") + kProps +
                   " WHERE id_template = ? AND instance = ?");
    if (rs.is_eof()) return 0;
    parent = rs.get_val_string("parent_instance");
    order = rs.get_val_string("order_instance");
    return 1;
  });
}

long qmk_datatemplate::xsd_node_delete_instance(const std::string& instance) {
  if (id.empty() || instance.empty()) return Refuse("Falta la instancia o la propiedad");
  long deleted = 0;
  CoreGuard("qmk_datatemplate::xsd_node_delete_instance", last_error_, [&] {
    DbTransaction transaction(client_.db());
    // The instance and, level by level, those nested under it.
    std::vector<std::string> doomed{instance};
    std::set<std::string> seen{instance};
    // The list grows while it is walked, so it is read by index; push_back may invalidate
    // iterators. If A holds B and C, and B holds D, it becomes A, B, C, D.
    for (std::size_t next = 0; next < doomed.size(); ++next) {
      qmk_recordset rs(client_);
      rs.add_param("t", id);
      rs.add_param("p", doomed[next]);
      Select(rs,
             std::string("SELECT DISTINCT instance FROM ") + kProps + " WHERE id_template = ? AND parent_instance = ?");
      for (; !rs.is_eof(); rs.move_next())
        if (seen.insert(rs.get_val_string("instance")).second) doomed.push_back(rs.get_val_string("instance"));
    }
    long count = 0;
    for (const std::string& gone : doomed) {
      qmk_recordset rs(client_);
      rs.add_param("t", id);
      rs.add_param("i", gone);
      // Counts the instances that had rows, not the rows: one with five properties adds 1.
      if (rs.execute_or_throw(std::string("DELETE FROM ") + kProps + " WHERE id_template = ? AND instance = ?") > 0)
        ++count;
    }
    transaction.Commit();
    // Handed over after the commit, so the method gives 0 when a step fails.
    deleted = count;
    return 1;
  });
  return deleted;
}

namespace {

// A QName's local part: "tns:Invoice" refers to "Invoice".
std::string LocalName(const std::string& qualified) {
  const std::size_t colon = qualified.find(':');
  return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

}  // namespace

// Finds the element a document starts with: the first global element that no other declaration
// refers to. If Invoice contains a reference to Line and both are global, Line is ruled out and
// Invoice is the root.
pugi::xml_node qmk_datatemplate::xsd_root_element(const Cqel_xmlutils& xsd) {
  std::set<std::string> referred;
  // References may carry a prefix while declared names don't, so the prefix is cut off before the
  // two are compared.
  for (const pugi::xpath_node& ref : xsd.SelectNodes("//xs:element[@ref]"))
    referred.insert(LocalName(xsd.NodeAttribValue(ref.node(), "ref")));
  const pugi::xpath_node_set globals = xsd.SelectNodes("/xs:schema/xs:element");
  for (const pugi::xpath_node& global : globals)
    if (!referred.count(xsd.NodeAttribValue(global.node(), "name"))) return global.node();
  // When every global element is referred to, as in schemas whose elements contain each other, the
  // first one is taken. A schema without global elements gives a null node, which the caller has
  // to expect.
  return globals.empty() ? pugi::xml_node() : globals.first().node();
}
