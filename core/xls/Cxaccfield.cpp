#include "Cxaccfield.h"

#include "../files/Cqel_xmlutils.h"

#include <utility>

Cxaccfield::Cxaccfield() = default;
Cxaccfield::~Cxaccfield() = default;

void Cxaccfield::fromXmlNode(const Cqel_xmlutils& xml, pugi::xml_node node) {
  const std::pair<const char*, std::string*> texts[] = {
      {"name", &name}, {"description", &description}, {"field_default", &default_value}, {"decimals", &decimals}};
  for (const auto& [attribute, field] : texts) *field = xml.NodeAttribValue(node, attribute);
  type = xml.NodeAttribValue(node, "type", "string");
  visible = xml.NodeAttribValue(node, "visible", "1");
  readonly = xml.NodeAttribValue(node, "readonly", "0");
  left = node.attribute("left").as_float();
  right = node.attribute("right").as_float();
}
