#pragma once
// The value a capture zone gives from the text read in it, by the zone's capture properties:
// the line captured, the strings removed, the regular expression, the kind of value with its
// date, decimal and negative formats, and whether spaces and line breaks stay.

#include <string>

class C_Varnex_Shared_Type_DataField;

// The kind codes of "Davezar" ("" reads as "6", any text).
namespace zone_kind {
constexpr const char* kDate = "0";
constexpr const char* kAmount = "1";
constexpr const char* kNumber = "2";
constexpr const char* kTaxId = "3";
constexpr const char* kListValue = "4";
constexpr const char* kMask = "5";
constexpr const char* kAnyText = "6";
constexpr const char* kAmountPoint = "7";
constexpr const char* kAmountComma = "8";
constexpr const char* kAmount2 = "9";
constexpr const char* kAmount3 = "10";
constexpr const char* kAmount4 = "11";
}  // namespace zone_kind

// The value of the field from `read_text` (lines joined by "\n"); empty when the kind or the
// expression finds nothing.
std::string CaptureZoneValue(const std::string& read_text, const C_Varnex_Shared_Type_DataField& field);
// The characters an engine may return for the zone's "Charset" ("hand:" dropped; empty for
// "*" or none).
std::string ZoneCharacterSet(const C_Varnex_Shared_Type_DataField& field);
