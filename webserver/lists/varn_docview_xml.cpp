/*
 * Converts a document view definition to XML text and applies such text back onto a definition
 * that already holds the catalogue's columns. Applying runs in a fixed order: column settings
 * first, then the lists, because the displayed columns are filtered by the visible switch just
 * read. After that the labels are rebuilt and two particular columns are added if the text did not
 * mention them. The set of names met while reading the column settings carries that last piece of
 * knowledge from one step to the next.
 */
#include "varn_docview_xml.h"

#include <core/files/Cqel_xmlutils.h>

#include <algorithm>
#include <set>

namespace {

// Both constants are compared as whole strings with the catalogue's dbname, alias part included,
// so they must change together with the catalogue's spelling.
constexpr const char* kEntityColumn = "[qmv_batches_status].entity_id";
constexpr const char* kOwnerColumn = "[qmv_users_2].name AS batch_owner_name";

// Reads a whole-number text and gives 0 for anything else: "12" gives 12, while "12px", an empty
// text and a number too large for int give 0.
int IntOf(const std::string& text) {
  try {
    size_t used = 0;
    const int value = std::stoi(text, &used);
    // stoi stops at the first character it cannot use, so for "12px" it reports 2 used of 4 and
    // the value is refused.
    return used == text.size() ? value : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

void SetInt(Cqel_xmlutils& xml, pugi::xml_node node, const char* name, int value) {
  xml.NodeSetAttribValue(node, name, std::to_string(value));
}

// The position is capped at the list's length, so position 7 in a list of 3 appends instead of
// running past the end.
void InsertAt(std::vector<std::string>& list, size_t position, const std::string& dbname) {
  list.insert(list.begin() + static_cast<long>(std::min(position, list.size())), dbname);
}

// Copies the stored settings onto catalogue columns and collects every column name met in `named`.
// A column the text does not name keeps the settings it came with.
void ApplyFields(const Cqel_xmlutils& xml, varn_docview_definition& definition, std::set<std::string>& named) {
  for (const pugi::xpath_node& item : xml.SelectNodes("//varn_view/view_fields/view_field")) {
    const pugi::xml_node node = item.node();
    const std::string dbname = xml.NodeAttribValue(node, "view_fields_dbname");
    // The name is recorded before the catalogue lookup, and a failed insert means an earlier node
    // has already settled this column.
    if (!named.insert(dbname).second) continue;
    view_field* field = definition.Find(dbname);
    if (!field) continue;
    // Just these four settings are taken from the text; type and flags are written out too, but
    // the catalogue's own values stay in force here.
    field->viewname = xml.NodeAttribValue(node, "view_fields_viewname");
    field->visible = IntOf(xml.NodeAttribValue(node, "view_fields_visible"));
    field->combo_search = IntOf(xml.NodeAttribValue(node, "view_fields_combo_search"));
    field->quick_search = IntOf(xml.NodeAttribValue(node, "view_fields_quick_search"));
  }
}

// Each list is emptied before it is refilled, so a section absent from the text leaves its list
// empty rather than at its earlier contents.
void ApplyLists(const Cqel_xmlutils& xml, varn_docview_definition& definition) {
  definition.orderview_fields.clear();
  for (const pugi::xpath_node& item : xml.SelectNodes("//varn_view/orderview_fields/orderview_field")) {
    const std::string dbname = xml.NodeAttribValue(item.node(), "view_fields_dbname");
    const view_field* field = definition.Find(dbname);
    // Needs ApplyFields to have run: `visible` must already hold the stored switch, or columns
    // would be dropped or kept by the catalogue's default.
    if (field && field->visible) definition.orderview_fields.push_back(dbname);
  }
  definition.sort_fields.clear();
  for (const pugi::xpath_node& item : xml.SelectNodes("//varn_view/sort_fields/sort_field")) {
    const std::string dbname = xml.NodeAttribValue(item.node(), "view_fields_dbname");
    // Unlike a displayed column, a sort column need not be visible.
    if (definition.Find(dbname))
      definition.sort_fields.push_back({dbname, IntOf(xml.NodeAttribValue(item.node(), "type"))});
  }
  // Keyed by column position; when an index is repeated, the later size replaces the earlier one.
  definition.map_column_sizes.clear();
  for (const pugi::xpath_node& item : xml.SelectNodes("//varn_view/map_column_sizes/column_size"))
    definition.map_column_sizes[IntOf(xml.NodeAttribValue(item.node(), "index"))] =
        IntOf(xml.NodeAttribValue(item.node(), "size"));
  definition.def_filters.clear();
  for (const pugi::xpath_node& item : xml.SelectNodes("//varn_view/def_filters/def_filter")) {
    def_filter filter{xml.NodeAttribValue(item.node(), "dbname"), xml.NodeAttribValue(item.node(), "cond"),
                      xml.NodeAttribValue(item.node(), "value"), xml.NodeAttribValue(item.node(), "andor")};
    if (!definition.Find(filter.dbname)) continue;
    // The comparison is case-sensitive, so "or" in lower case also becomes "AND".
    if (filter.andor != "AND" && filter.andor != "OR") filter.andor = "AND";
    definition.def_filters.push_back(std::move(filter));
  }
}

}  // namespace

std::string varn_docview_to_xml(const varn_docview_definition& definition) {
  Cqel_xmlutils xml;
  xml.InitXMLDoc();
  pugi::xml_node root = xml.AddChildNodeToXML(pugi::xml_node(), "varn_view", "", "");
  pugi::xml_node fields = xml.AddChildNodeToXML(root, "view_fields", "", "");
  for (const view_field& field : definition.view_fields) {
    pugi::xml_node node = xml.AddChildNodeToXML(fields, "view_field", "", "");
    xml.NodeSetAttribValue(node, "view_fields_dbname", field.dbname);
    xml.NodeSetAttribValue(node, "view_fields_viewname", field.viewname);
    SetInt(xml, node, "view_fields_visible", field.visible);
    SetInt(xml, node, "view_fields_combo_search", field.combo_search);
    SetInt(xml, node, "view_fields_quick_search", field.quick_search);
    SetInt(xml, node, "view_fields_type", field.type);
    xml.NodeSetAttribValue(node, "view_fields_flags", field.flags);
  }
  pugi::xml_node order = xml.AddChildNodeToXML(root, "orderview_fields", "", "");
  // Nodes are written in list order, which is how the order of the displayed columns is kept; the
  // sort fields and filters below rely on the same.
  for (const std::string& dbname : definition.orderview_fields)
    xml.NodeSetAttribValue(xml.AddChildNodeToXML(order, "orderview_field", "", ""), "view_fields_dbname", dbname);
  pugi::xml_node sorts = xml.AddChildNodeToXML(root, "sort_fields", "", "");
  for (const sort_field& sort : definition.sort_fields) {
    pugi::xml_node node = xml.AddChildNodeToXML(sorts, "sort_field", "", "");
    xml.NodeSetAttribValue(node, "view_fields_dbname", sort.dbname);
    SetInt(xml, node, "type", sort.type);
  }
  pugi::xml_node sizes = xml.AddChildNodeToXML(root, "map_column_sizes", "", "");
  for (const auto& [index, size] : definition.map_column_sizes) {
    pugi::xml_node node = xml.AddChildNodeToXML(sizes, "column_size", "", "");
    SetInt(xml, node, "index", index);
    SetInt(xml, node, "size", size);
  }
  pugi::xml_node filters = xml.AddChildNodeToXML(root, "def_filters", "", "");
  for (const def_filter& filter : definition.def_filters) {
    pugi::xml_node node = xml.AddChildNodeToXML(filters, "def_filter", "", "");
    xml.NodeSetAttribValue(node, "dbname", filter.dbname);
    xml.NodeSetAttribValue(node, "cond", filter.cond);
    xml.NodeSetAttribValue(node, "value", filter.value);
    xml.NodeSetAttribValue(node, "andor", filter.andor);
  }
  return xml.xml();
}

bool varn_docview_apply_xml(const std::string& text, varn_docview_definition& definition, std::string& error) {
  Cqel_xmlutils xml;
  // Parsing comes before any change, so a failure returns with the caller's definition as it was.
  if (!xml.loadXML(text)) {
    error = xml.GetLastParseError();
    return false;
  }
  std::set<std::string> named;
  ApplyFields(xml, definition, named);
  ApplyLists(xml, definition);
  // Has to follow ApplyFields, which may have replaced the columns' viewnames.
  definition.RebuildLabels();
  // A column the text names, even as hidden, is left to the user's stored choice. The entity
  // column goes in first, so the owner's position counts it: with 3 displayed columns, entity
  // lands at index 1, the list grows to 4, and owner, capped from 7 to 4, goes last.
  if (!named.count(kEntityColumn) && definition.Find(kEntityColumn))
    InsertAt(definition.orderview_fields, 1, kEntityColumn);
  if (!named.count(kOwnerColumn) && definition.Find(kOwnerColumn))
    InsertAt(definition.orderview_fields, 7, kOwnerColumn);
  return true;
}
