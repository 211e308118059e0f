#pragma once
// One column record of a capture table, as an `xaccfield` element of the table definition
// (XgridDefinition.h gives the file) describes it:
//   <xaccfield name="Importe" description="…" type="amount" field_default="…" visible="1"
//              readonly="0" decimals="2" left="…" right="…" custom_function="…"
//              custom_parameters="…" remove_string="…" delete_carriagereturn="1"
//              deleterow_regexpNotFound="…" deleterow_regexpFound="…"/>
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
  // Writes the settings a column dialog changes (description, type, default, read-only, the
  // custom function with its parameters, strings to remove, carriage-return removal and the
  // delete-row expressions) into the element; its name, place and other attributes stay.
  void toXmlNode(pugi::xml_node node) const;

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
  // A "custom" column's function (a template such as "CopyColumn(ColumnName)") and its
  // parameters; the capture-table module carries them out.
  std::string custom_function, custom_parameters;
  std::string remove_string;                // texts removed from the cell, "|" between them
  std::string delete_carriagereturn = "1";  // "1": line breaks in the cell are removed
  std::string deleterow_regexpNotFound;     // a row whose cell does not match is dropped
  std::string deleterow_regexpFound;        // a row whose cell matches is dropped
  float left = 0, right = 0;                // millimetres on the page
  std::int32_t marker = 0;                  // 1: made from a data-template field
};
