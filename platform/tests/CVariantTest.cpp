/*
 * Checks which conversions CVariant allows and which type tag it gives a stored value. To wraps a
 * conversion in a function that returns text, so one table can hold cases of different target
 * types and compare them all as strings.
 */
#include <gtest/gtest.h>
#include <platform/CVariant.h>

#include <cmath>
#include <functional>

namespace {

using platform::CVariant;

// Each case converts one value to one type and tells what comes out, "none" when refused.
struct Case {
  const char* what;
  std::function<std::string()> convert;
  std::string expected;
};

template <class T>
std::function<std::string()> To(CVariant value) {
  // The value is captured by copy because the conversion runs later, in the loop, where a failure
  // carries the case's name.
  return [value] {
    std::optional<T> out = value.As<T>();
    if (!out) return std::string("none");
    // Numbers print through to_string, which gives a double six decimals: -3 becomes "-3.000000".
    if constexpr (std::is_arithmetic_v<T>)
      return std::to_string(*out);
    else
      return std::string(*out);
  };
}

TEST(CVariant, ConvertsNumbersThatFitAndTextOnlyToText) {
  // The limits are those of the target: 70000 is above 32767, and 140733498807928 needs more than
  // 32 bits.
  const Case cases[] = {
      {"long to short", To<int16_t>(CVariant(int32_t{7})), "7"},
      {"long too big for short", To<int16_t>(CVariant(int32_t{70000})), "none"},
      {"double rounds half to even", To<int16_t>(CVariant(2.5)), "2"},
      {"double rounds to nearest", To<int32_t>(CVariant(3.6)), "4"},
      {"NaN is no integer", To<int32_t>(CVariant(std::nan(""))), "none"},
      {"text is no number", To<int16_t>(CVariant("5")), "none"},
      {"empty is no number", To<double>(CVariant()), "none"},
      {"pointer-wide value keeps its bits", To<int64_t>(CVariant(int64_t{0x7FFF12345678})), "140733498807928"},
      {"pointer-wide value does not fit a long", To<int32_t>(CVariant(int64_t{0x7FFF12345678})), "none"},
      {"double too big for float", To<float>(CVariant(1e300)), "none"},
      {"short to double", To<double>(CVariant(int16_t{-3})), "-3.000000"},
      {"text to text", To<std::string_view>(CVariant("abc")), "abc"},
      {"number is no text", To<std::string>(CVariant(1)), "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.convert(), c.expected);
  }
}

TEST(CVariant, TypeFollowsTheStoredValue) {
  EXPECT_EQ(CVariant().Type(), platform::VT_EMPTY);
  EXPECT_EQ(CVariant(int16_t{1}).Type(), platform::VT_I2);
  // The argument's C++ type decides the tag, not its size: 1 is stored as VT_I2, VT_I4 or VT_I8.
  EXPECT_EQ(CVariant(1).Type(), platform::VT_I4);
  EXPECT_EQ(CVariant(int64_t{1}).Type(), platform::VT_I8);
  EXPECT_EQ(CVariant(1.0f).Type(), platform::VT_R4);
  EXPECT_EQ(CVariant(1.0).Type(), platform::VT_R8);
  EXPECT_EQ(CVariant("x").Type(), platform::VT_BSTR);
}

}  // namespace
