#include "Cxaccfield.h"

#include "files/Cqel_xmlutils.h"
#include "job/varn_user_field_info.h"

#include <initializer_list>
#include <utility>

void Cxaccfield::fromXmlNode(const Cqel_xmlutils& xml, pugi::xml_node node) {
  const std::initializer_list<std::pair<const char*, std::string*>> attributes = {
      {"name", &name},
      {"description", &description},
      {"type", &type},
      {"field_default", &default_value},
      {"visible", &visible},
      {"readonly", &readonly},
      {"decimals", &decimals},
      {"custom_function", &custom_function},
      {"custom_parameters", &custom_parameters},
      {"remove_string", &remove_string},
      {"delete_carriagereturn", &delete_carriagereturn},
      {"deleterow_regexpNotFound", &deleterow_regexpNotFound},
      {"deleterow_regexpFound", &deleterow_regexpFound}};
  for (const auto& [attribute, field] : attributes) *field = xml.NodeAttribValue(node, attribute, *field);
  if (type.empty()) type = "string";
}

bool Cxaccfield::IsFieldAuto() const { return type == "page" || type == "balance"; }

bool Cxaccfield::IsFieldFromImage() const { return !IsFieldAuto() && default_value.empty(); }

Cxaccfield::TypeOfXsd Cxaccfield::TypeOfXsdBase(const std::string& xsd_base_type) {
  static const std::pair<const char*, TypeOfXsd> kTable[] = {{"xs:number", {"number", ""}},
                                                             {"xs:double", {"amount", "2"}},
                                                             {"DoubleSixDecimalType", {"amount", "6"}},
                                                             {"DoubleFourDecimalType", {"amount", "4"}},
                                                             {"DoubleTwoDecimalType", {"amount", "2"}},
                                                             {"xs:date", {"date", ""}}};
  for (const auto& [base, type] : kTable)
    if (xsd_base_type == base) return type;
  return {"string", ""};
}

Cxaccfield Cxaccfield::FromTemplateField(const varn_user_field_info& field) {
  Cxaccfield record;
  record.name = field.GetDisplayName();
  record.marker = 1;
  const std::string default_value = field.GetDefaultValue();
  if (!default_value.empty()) record.default_value = "%" + default_value;
  if (field.GetTemplateVisibility() == "false") record.visible = "0";
  record.readonly = "0";
  const TypeOfXsd type = TypeOfXsdBase(field.GetXsdBaseType());
  record.type = type.type;
  if (!type.decimals.empty()) record.decimals = type.decimals;
  return record;
}
