#pragma once
// One column record of a capture table, as an `xaccfield` element of the table definition
// (XgridDefinition.h gives the file) describes it:
//   <xaccfield name="Importe" description="…" type="amount" field_default="…" visible="1"
//              readonly="0" decimals="2" left="…" right="…"/>
// A missing attribute reads as empty, except visible ("1"), readonly ("0") and type ("string").
// Records made from a data-template field carry the integer marker 1 and no element.

#include <cstdint>
#include <string>

#include <pugixml.hpp>

class Cqel_xmlutils;

class Cxaccfield {
 public:
  Cxaccfield();
  virtual ~Cxaccfield();

  // Reads the element's attributes into the record.
  void fromXmlNode(const Cqel_xmlutils& xml, pugi::xml_node node);

  // Filled by the table itself ("page": the row's page, "balance": the running balance): the
  // cells are not typed by the operator.
  bool IsFieldAuto() const { return type == "page" || type == "balance"; }
  // Read from the page image: not automatic and without a default value that fills it.
  bool IsFieldFromImage() const { return !IsFieldAuto() && default_value.empty(); }
  bool IsReadOnly() const { return readonly == "1"; }

  std::string name;
  std::string description;
  // "string", "number", "amount", "date", "optionlist", "balance", "page", "nominalcode", "custom".
  std::string type = "string";
  std::string default_value;  // "%text": a constant
  std::string visible = "1";
  std::string readonly = "0";
  std::string decimals;
  float left = 0, right = 0;  // millimetres on the page
  std::int32_t marker = 0;    // 1: made from a data-template field
};
