#pragma once
// How the data-entry form reads one job field's description: the kind of control it gets
// and the roles it may have (XSD item or group, web-group heading, list field).

class varn_user_field_info;

class varn_inputform_field {
 public:
  enum class Kind { enumeration, checkbox, date, numeric, masterkey, text };

  static Kind KindOf(const varn_user_field_info& field);
  static bool IsXsdItem(const varn_user_field_info& field);
  static bool IsXsdGroup(const varn_user_field_info& field);
  // A group that a document type may show or hide.
  static bool IsOptionalXsdGroup(const varn_user_field_info& field);
  static bool IsWebGroupHeading(const varn_user_field_info& field);
  static bool IsListField(const varn_user_field_info& field);
  // A heading or an XSD group: a row of its own, without label and control columns.
  static bool IsGroupRow(const varn_user_field_info& field);
};
