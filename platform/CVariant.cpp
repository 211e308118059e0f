/*
 * Converts a variant's stored value to the type a caller asks for, answering nullopt when it does
 * not fit. Numbers convert among each other with range checks, while text converts only to text
 * and is never parsed, so "12" is not an integer. The dispatch table turns a nullopt into a type
 * mismatch.
 */
#include "CVariant.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Indexed by value_.index(), so the order must match the alternatives of the variant.
constexpr VARTYPE kTypes[] = {VT_EMPTY, VT_I2, VT_I4, VT_I8, VT_R4, VT_R8, VT_BSTR};

// Any number as a double, for the conversions below; nullopt for empty and text.
template <class Value>
std::optional<double> AsNumber(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::optional<double> {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_arithmetic_v<V>) return static_cast<double>(v);
        return std::nullopt;
      },
      value);
}

template <class Int, class Value>
std::optional<Int> AsInteger(const Value& value) {
  // Compared as integers, because a double cannot hold each integer beyond 2^53 exactly.
  if (const auto* exact = std::get_if<int64_t>(&value)) {
    if (*exact < std::numeric_limits<Int>::min() || *exact > std::numeric_limits<Int>::max()) return std::nullopt;
    return static_cast<Int>(*exact);
  }
  std::optional<double> number = AsNumber(value);
  // Converting NaN or an infinity to an integer is undefined.
  if (!number || !std::isfinite(*number)) return std::nullopt;
  // In the default rounding mode halves go to the even neighbour, so 2.5 gives 2. For int16_t,
  // 32767.4 gives 32767, but 32767.5 becomes 32768 and is refused.
  double rounded = std::nearbyint(*number);
  // The upper bound is exclusive: max() of a 64-bit integer is not exact as a double.
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded >= -static_cast<double>(std::numeric_limits<Int>::min()))
    return std::nullopt;
  return static_cast<Int>(rounded);
}

}  // namespace

VARTYPE CVariant::Type() const { return kTypes[value_.index()]; }

template <>
std::optional<int16_t> CVariant::As<int16_t>() const {
  return AsInteger<int16_t>(value_);
}

template <>
std::optional<int32_t> CVariant::As<int32_t>() const {
  return AsInteger<int32_t>(value_);
}

template <>
std::optional<int64_t> CVariant::As<int64_t>() const {
  return AsInteger<int64_t>(value_);
}

template <>
std::optional<double> CVariant::As<double>() const {
  return AsNumber(value_);
}

template <>
std::optional<float> CVariant::As<float>() const {
  std::optional<double> number = AsNumber(value_);
  // Infinities and NaN pass, since float has them too.
  if (!number || (std::isfinite(*number) && std::fabs(*number) > FLT_MAX)) return std::nullopt;
  return static_cast<float>(*number);
}

template <>
std::optional<std::string_view> CVariant::As<std::string_view>() const {
  // The view points into this variant, so it must not outlive the stored text.
  if (const auto* text = std::get_if<std::string>(&value_)) return std::string_view(*text);
  return std::nullopt;
}

template <>
std::optional<std::string> CVariant::As<std::string>() const {
  if (const auto* text = std::get_if<std::string>(&value_)) return *text;
  return std::nullopt;
}

}  // namespace platform
