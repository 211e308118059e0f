/*
 * Checks one field value in a fixed order and stops at the first failure: emptiness, then the form
 * its type asks for, then the field's own expression. The result is the Spanish message for the
 * user, and an empty string stands for success throughout, so each new check must keep that
 * convention.
 */
#include "FieldValidation.h"

#include "job/varn_user_field_info.h"

#include <common/DateUtils.h>
#include <common/RegExpMatch.h>

#include <cctype>

namespace {

// Optional sign, digits with optional "." or "," thousands groups and one decimal part.
bool IsNumber(const std::string& text, bool allow_decimals) {
  size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  int digits = 0, marks = 0;
  for (; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c)) {
      ++digits;
    } else if ((c == '.' || c == ',') && allow_decimals) {
      ++marks;
    } else {
      return false;
    }
  }
  // At least one digit is needed and a mark may not come last: "-1.234,56" passes, "12," and "-"
  // fail.
  return digits > 0 && (marks == 0 || (text.back() != '.' && text.back() != ','));
}

// Types without a case of their own pass here and are held only by the expression. A check-box
// value must equal one of its two texts exactly.
std::string CheckByType(const varn_user_field_info& field, const std::string& value) {
  switch (field.GetFieldType()) {
    case varn_user_field_info::type_date:
      return ParseDate(value, field.get_property("date_format", "dd/MM/yyyy")).IsValid() ? "" : "La fecha no es válida";
    case varn_user_field_info::type_amount:
      return IsNumber(value, true) ? "" : "El importe no es válido";
    case varn_user_field_info::type_integer:
      return IsNumber(value, false) ? "" : "El número no es válido";
    case varn_user_field_info::type_number:
      return IsNumber(value, true) ? "" : "El número no es válido";
    case varn_user_field_info::type_checkbox:
      return value == field.GetCheckedText() || value == field.GetUncheckedText() ? "" : "Valor no permitido";
    default:
      return "";
  }
}

}  // namespace

std::string CheckFieldValue(const varn_user_field_info& field, const std::string& value) {
  // Settled before the type checks, which would refuse an empty date or number even in an optional
  // field.
  if (value.empty()) return field.is_required() ? "El campo es obligatorio" : "";
  std::string message = CheckByType(field, value);
  if (!message.empty()) return message;
  std::string expression = field.get_property("validation_regexp");
  if (!expression.empty() && !RegExpMatch(expression, value)) return "El valor no cumple el formato del campo";
  return "";
}
