/*
 * Answers which role a job field plays on the form and which kind of control suits it, from the
 * field's type and properties alone. The functions keep no state: IsGroupRow separates full-width
 * boxes from rows with a label and a control, and KindOf picks the control.
 */
#include "varn_inputform_field.h"

#include "varn_inputform.h"

#include <core/job/varn_user_field_info.h>

bool varn_inputform_field::IsXsdItem(const varn_user_field_info& field) { return field.is_xsd_item(); }

bool varn_inputform_field::IsXsdGroup(const varn_user_field_info& field) { return field.is_xsd_group(); }

bool varn_inputform_field::IsOptionalXsdGroup(const varn_user_field_info& field) {
  // Tests the property alone, so the answer means something only for a field already known to be
  // an XSD group.
  return field.get_property(varn_inputform::kXsdVisibility) == "visible_bydoctype";
}

bool varn_inputform_field::IsWebGroupHeading(const varn_user_field_info& field) {
  return field.get_property(varn_inputform::kWebGroupHeading) == "true";
}

bool varn_inputform_field::IsListField(const varn_user_field_info& field) {
  return field.GetFieldType() == varn_user_field_info::type_list || !field.GetListName().empty();
}

bool varn_inputform_field::IsGroupRow(const varn_user_field_info& field) {
  return IsXsdGroup(field) || IsWebGroupHeading(field);
}

varn_inputform_field::Kind varn_inputform_field::KindOf(const varn_user_field_info& field) {
  // Enumeration texts win over the field type: an XSD date item with texts is an enumeration,
  // while one without them reaches the date case below.
  if (IsXsdItem(field) && !field.get_property(varn_inputform::kXsdEnumTexts).empty()) return Kind::enumeration;
  switch (field.GetFieldType()) {
    case varn_user_field_info::type_checkbox:
      return Kind::checkbox;
    case varn_user_field_info::type_date:
      return Kind::date;
    case varn_user_field_info::type_amount:
    case varn_user_field_info::type_integer:
    case varn_user_field_info::type_number:
      return Kind::numeric;
    case varn_user_field_info::type_masterkey:
      return Kind::masterkey;
    default:
      return Kind::text;
  }
}
