#pragma once
// The checks of one index field value by the field's type and properties: required, date by
// the field's date pattern ("date_format", default "dd/MM/yyyy"), amount, integer, number,
// check-box texts and the field's regular expression ("validation_regexp").

#include <string>

class varn_user_field_info;

// The message for an invalid value, or "" when it is valid.
std::string CheckFieldValue(const varn_user_field_info& field, const std::string& value);
