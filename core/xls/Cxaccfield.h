#pragma once
// One column of a capture table as its definition file describes it (an `xaccfield` element of
// "//xaccgrid/xaccfields/xaccfield", XgridDefinition.h), or as a field of the job's data
// template bound to the table gives it. The capture-table panel shows one grid column per
// record and the column settings edit it in place.

#include <pugixml.hpp>

#include <string>

class Cqel_xmlutils;
class varn_user_field_info;

class Cxaccfield {
 public:
  Cxaccfield() = default;
  virtual ~Cxaccfield() = default;

  // Reads the element's attributes (below); a missing one keeps the field's default.
  void fromXmlNode(const Cqel_xmlutils& xml, pugi::xml_node node);
  // Automatic columns are filled by the table itself ("page": the row's page, "balance": the
  // running balance) and are never typed into.
  bool IsFieldAuto() const;
  // Read from the page image: not automatic and without a default value that fills it.
  bool IsFieldFromImage() const;

  // The record of a data-template field bound to the table (its input key "xgrid1" to
  // "xgrid4"): the display name, marker 1, "%" + its default value, visibility "0" when the
  // template says "false", not read-only, type and decimals by its XSD base type.
  static Cxaccfield FromTemplateField(const varn_user_field_info& field);
  // The type key and decimals of an XSD base type ("xs:double" → "amount", "2"); an empty
  // decimals text means the record's own stays.
  struct TypeOfXsd {
    std::string type, decimals;
  };
  static TypeOfXsd TypeOfXsdBase(const std::string& xsd_base_type);

  // Attributes: "name", "description", "type", "field_default", "visible", "readonly",
  // "decimals", "custom_function", "custom_parameters", "remove_string",
  // "delete_carriagereturn", "deleterow_regexpNotFound", "deleterow_regexpFound".
  std::string name;
  std::string description;
  std::string type = "string";  // "string", "number", "amount", "date", "optionlist", "balance", "page", …
  std::string default_value;
  std::string visible = "1";
  std::string readonly = "0";
  std::string decimals;
  std::string custom_function;
  std::string custom_parameters;
  std::string remove_string;
  std::string delete_carriagereturn = "0";
  std::string deleterow_regexpNotFound;
  std::string deleterow_regexpFound;
  int marker = 0;  // 1 on records that come from the data template
};
