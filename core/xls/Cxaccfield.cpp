/*
 * Copies a column record between its members and the attributes of an `xaccfield` element. Reading
 * covers more than writing: toXmlNode updates only the dialog's settings in an element that
 * already exists, so a record read, edited and written back keeps the element's remaining
 * attributes. The marker takes no part in either direction.
 */
#include "Cxaccfield.h"

#include "../files/Cqel_xmlutils.h"

#include <utility>

Cxaccfield::Cxaccfield() = default;
Cxaccfield::~Cxaccfield() = default;

void Cxaccfield::fromXmlNode(const Cqel_xmlutils& xml, pugi::xml_node node) {
  // Pairs each attribute with the member it fills, for those that read as empty when missing. The
  // names are not all the same: "field_default" goes to default_value.
  const std::pair<const char*, std::string*> texts[] = {{"name", &name},
                                                        {"description", &description},
                                                        {"field_default", &default_value},
                                                        {"decimals", &decimals},
                                                        {"custom_function", &custom_function},
                                                        {"custom_parameters", &custom_parameters},
                                                        {"remove_string", &remove_string},
                                                        {"deleterow_regexpNotFound", &deleterow_regexpNotFound},
                                                        {"deleterow_regexpFound", &deleterow_regexpFound}};
  for (const auto& [attribute, field] : texts) *field = xml.NodeAttribValue(node, attribute);
  // This and the next three have a fallback equal to the member's initial value, so an element
  // without them reads like a new record. Line breaks are therefore removed unless the attribute
  // says otherwise.
  delete_carriagereturn = xml.NodeAttribValue(node, "delete_carriagereturn", "1");
  type = xml.NodeAttribValue(node, "type", "string");
  visible = xml.NodeAttribValue(node, "visible", "1");
  readonly = xml.NodeAttribValue(node, "readonly", "0");
  // pugixml gives 0 for a missing attribute or one that does not start with a number.
  left = node.attribute("left").as_float();
  right = node.attribute("right").as_float();
}

void Cxaccfield::toXmlNode(pugi::xml_node node) const {
  // name, visible, decimals, left and right are absent on purpose of the contract in the header:
  // changing them in the record does not change the element. A new dialog setting has to be added
  // here and in fromXmlNode.
  const std::pair<const char*, const std::string*> texts[] = {{"description", &description},
                                                              {"type", &type},
                                                              {"field_default", &default_value},
                                                              {"readonly", &readonly},
                                                              {"custom_function", &custom_function},
                                                              {"custom_parameters", &custom_parameters},
                                                              {"remove_string", &remove_string},
                                                              {"delete_carriagereturn", &delete_carriagereturn},
                                                              {"deleterow_regexpNotFound", &deleterow_regexpNotFound},
                                                              {"deleterow_regexpFound", &deleterow_regexpFound}};
  for (const auto& [name, value] : texts) {
    pugi::xml_attribute attribute = node.attribute(name);
    // Appending without looking first would give the element a second attribute of the same name,
    // which is not well-formed XML.
    if (!attribute) attribute = node.append_attribute(name);
    // Empty values are written too, so clearing a setting overwrites the old text. Fallbacks
    // become explicit: an element without `type` is read as "string" and gets type="string" here.
    attribute.set_value(value->c_str());
  }
}
