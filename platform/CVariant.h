#pragma once
// A late-bound argument or result: empty, a 16-, 32- or 64-bit integer, a float, a double or
// a text. As<T>() converts the way a late-bound call converts its arguments.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

enum VARTYPE : uint16_t {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_I8 = 20,
};

class CVariant {
 public:
  CVariant() = default;
  CVariant(int16_t value) : value_(value) {}
  CVariant(int32_t value) : value_(value) {}
  CVariant(int64_t value) : value_(value) {}
  CVariant(float value) : value_(value) {}
  CVariant(double value) : value_(value) {}
  CVariant(std::string value) : value_(std::move(value)) {}
  CVariant(std::string_view value) : value_(std::string(value)) {}
  CVariant(const char* value) : value_(std::string(value)) {}

  VARTYPE Type() const;

  // Numbers convert to any number type they fit in (to integers rounded to nearest, ties to
  // even); text converts only to text. nullopt when the value does not convert. A text view
  // points into this variant.
  template <class T>
  std::optional<T> As() const;

  bool operator==(const CVariant&) const = default;

 private:
  std::variant<std::monostate, int16_t, int32_t, int64_t, float, double, std::string> value_;
};

template <>
std::optional<int16_t> CVariant::As<int16_t>() const;
template <>
std::optional<int32_t> CVariant::As<int32_t>() const;
template <>
std::optional<int64_t> CVariant::As<int64_t>() const;
template <>
std::optional<float> CVariant::As<float>() const;
template <>
std::optional<double> CVariant::As<double>() const;
template <>
std::optional<std::string_view> CVariant::As<std::string_view>() const;
template <>
std::optional<std::string> CVariant::As<std::string>() const;

}  // namespace platform
