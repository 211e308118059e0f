/*
 * Converts a view's state to XML text and back, with one table pairing each list member with its
 * element names, so both directions walk the same panels in the same order. Writing builds the
 * root, the period and then the panels. Reading refuses oversized text before parsing it, resets
 * the state and fills in what it finds by path; a missing element is not an error.
 */
#include "qmk_report_view_doc.h"

#include <core/files/Cqel_xmlutils.h>

namespace {

// The panels' elements and their items' names, in document order.
struct ListElement {
  qmk_report_view_state::List qmk_report_view_state::*list;
  const char* element;
  const char* item;
  bool named;  // the items carry their display name
};
constexpr ListElement kLists[] = {
    {&qmk_report_view_state::users, "users", "user", true},
    {&qmk_report_view_state::jobs, "jobs", "job", true},
    {&qmk_report_view_state::obj_types, "obj_types", "obj_type", true},
    {&qmk_report_view_state::activities, "activities", "activity", false},
};

void WriteList(Cqel_xmlutils& xml, pugi::xml_node root, const qmk_report_view_state::List& list,
               const ListElement& element) {
  pugi::xml_node panel = xml.AddChildNodeToXML(root, element.element, "", "");
  xml.NodeSetAttribValue(panel, "type", list.all ? "all" : "selected");
  // A panel with everything ticked is written without items, even if the list still holds some.
  if (list.all) return;
  for (const auto& [key, name] : list.items) {
    pugi::xml_node item = xml.AddChildNodeToXML(panel, element.item, "", key);
    if (element.named) xml.NodeSetAttribValue(item, "name", name);
  }
}

void ReadList(const Cqel_xmlutils& xml, qmk_report_view_state::List& list, const ListElement& element) {
  const std::string path = std::string("//varn_view/") + element.element;
  const pugi::xml_node panel = xml.SelectNode(path);
  // The reset sets `present` back to true, so the next line must follow it to record a missing
  // panel.
  list = {};
  list.present = static_cast<bool>(panel);
  if (!panel) return;
  list.all = xml.NodeAttribValue(panel, "type", "0") == "all";
  if (list.all) return;
  for (const pugi::xpath_node& item : xml.SelectNodes(path + "/" + element.item))
    list.items.emplace_back(xml.NodeValue(item.node()), xml.NodeAttribValue(item.node(), "name"));
}

}  // namespace

std::string qmk_report_view_doc::ToXML(const qmk_report_view_state& state) {
  Cqel_xmlutils xml;
  xml.InitXMLDoc();
  pugi::xml_node root = xml.AddChildNodeToXML(pugi::xml_node(), "varn_view", "", "");
  pugi::xml_node period = xml.AddChildNodeToXML(root, "period", "", "");
  if (!state.period.empty()) xml.NodeSetAttribValue(period, "type", state.period);
  // Dates left in the state under another period are not written, so they do not survive a round
  // trip.
  if (state.period == "between") {
    xml.NodeSetAttribValue(period, "between_date1", state.between_date1);
    xml.NodeSetAttribValue(period, "between_date2", state.between_date2);
  }
  for (const ListElement& element : kLists) WriteList(xml, root, state.*element.list, element);
  return xml.xml();
}

bool qmk_report_view_doc::FromXML(const std::string& text, qmk_report_view_state& state, std::string& error) {
  if (text.size() > kMaxBytes) {
    error = "The view is larger than " + std::to_string(kMaxBytes) + " bytes";
    return false;
  }
  Cqel_xmlutils xml;
  if (!xml.loadXML(text)) {
    error = xml.GetLastParseError();
    return false;
  }
  // Cleared only once the text has parsed: after a refusal the caller's state is unchanged, and
  // after success nothing of the earlier view remains.
  state = {};
  // The reads below pass an empty node and rely on the position this call sets.
  if (xml.GoNode("//varn_view/period")) {
    state.period = xml.NodeAttribValue(pugi::xml_node(), "type", "0");
    state.between_date1 = xml.NodeAttribValue(pugi::xml_node(), "between_date1");
    state.between_date2 = xml.NodeAttribValue(pugi::xml_node(), "between_date2");
  }
  for (const ListElement& element : kLists) ReadList(xml, state.*element.list, element);
  return true;
}
