#pragma once
// A value held in 24 bytes, for data that a model keeps once per cell: a text of up to
// 22 bytes is held in place, any other value (a longer text too) as a std::any.

#include <any>
#include <cstddef>

namespace webui {

class CompactValue {
 public:
  CompactValue() = default;
  ~CompactValue() { reset(); }
  CompactValue(const CompactValue&) = delete;
  CompactValue& operator=(const CompactValue&) = delete;

  bool hasValue() const { return kind_ != Kind::None; }
  // A text is given back as a std::string, as it was set.
  std::any value() const;
  void set(const std::any& value);
  void reset();

 private:
  enum class Kind : unsigned char { None, Text, Other };
  static constexpr std::size_t kTextCapacity = 22;
  static_assert(kTextCapacity >= sizeof(std::any));

  std::any* other() const;

  alignas(std::any) mutable unsigned char storage_[kTextCapacity];
  unsigned char size_ = 0;
  Kind kind_ = Kind::None;
};

}  // namespace webui
