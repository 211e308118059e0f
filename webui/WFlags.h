/*
 * Keeps a combination of enum values as one integer of the enum's underlying type, so scoped enums
 * can be combined without casts at the call site. The class works on the raw bits, and the free
 * operators at the end start a set from two plain enum values.
 */
#pragma once
// A set of enum flags, as Wt's WFlags: combine with |, test with test().

#include "WGlobal.h"

#include <type_traits>

namespace webui {

template <class E>
class WFlags {
 public:
  using Bits = std::underlying_type_t<E>;
  constexpr WFlags() = default;
  constexpr WFlags(E flag) : bits_(static_cast<Bits>(flag)) {}
  static constexpr WFlags fromValue(Bits bits) { return fromBits(bits); }

  // True when at least one bit is shared, so a flag of value 0 never tests as set.
  constexpr bool test(E flag) const { return (bits_ & static_cast<Bits>(flag)) != 0; }
  constexpr WFlags& set(E flag, bool on = true) {
    // Switching off masks only that flag's bits: 0x5 without 0x4 leaves 0x1.
    bits_ = on ? (bits_ | static_cast<Bits>(flag)) : (bits_ & ~static_cast<Bits>(flag));
    return *this;
  }
  constexpr WFlags& clear(E flag) { return set(flag, false); }
  constexpr WFlags operator|(WFlags other) const { return fromBits(bits_ | other.bits_); }
  constexpr WFlags operator|(E flag) const { return *this | WFlags(flag); }
  constexpr WFlags& operator|=(WFlags other) {
    bits_ |= other.bits_;
    return *this;
  }
  constexpr bool operator==(const WFlags&) const = default;
  constexpr Bits value() const { return bits_; }
  constexpr bool empty() const { return bits_ == 0; }

 private:
  static constexpr WFlags fromBits(Bits bits) {
    WFlags flags;
    flags.bits_ = bits;
    return flags;
  }
  Bits bits_ = 0;
};

inline constexpr WFlags<ItemFlag> operator|(ItemFlag a, ItemFlag b) { return WFlags<ItemFlag>(a) | b; }
inline constexpr WFlags<EditTrigger> operator|(EditTrigger a, EditTrigger b) { return WFlags<EditTrigger>(a) | b; }
inline constexpr WFlags<Side> operator|(Side a, Side b) { return WFlags<Side>(a) | b; }
// Gives 0x1 | 0x2 | 0x4 | 0x8 = 0xF; CenterX and CenterY stay out.
inline constexpr WFlags<Side> AllSides = Side::Top | Side::Bottom | Side::Left | Side::Right;
inline constexpr WFlags<AlignmentFlag> operator|(AlignmentFlag a, AlignmentFlag b) {
  return WFlags<AlignmentFlag>(a) | b;
}

}  // namespace webui
