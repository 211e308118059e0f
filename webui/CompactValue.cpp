/*
 * Switches one raw buffer between text bytes and a live std::any, with kind_ telling which it
 * holds. Each change of kind goes through reset(), so that a held std::any is destroyed before its
 * bytes are reused.
 */
#include "CompactValue.h"

#include <cstring>
#include <new>
#include <string>

namespace webui {

std::any* CompactValue::other() const { return std::launder(reinterpret_cast<std::any*>(storage_)); }

std::any CompactValue::value() const {
  switch (kind_) {
    case Kind::Text:
      return std::string(reinterpret_cast<const char*>(storage_), size_);
    case Kind::Other:
      return *other();
    case Kind::None:
      break;
  }
  return {};
}

void CompactValue::set(const std::any& value) {
  const std::string* text = std::any_cast<std::string>(&value);
  if (text && text->size() <= kTextCapacity) {
    reset();
    std::memcpy(storage_, text->data(), text->size());
    // The bytes have no terminator, so value() relies on this length; 22 still fits.
    size_ = static_cast<unsigned char>(text->size());
    kind_ = Kind::Text;
  } else if (kind_ == Kind::Other) {
    *other() = value;
  } else {
    reset();
    new (storage_) std::any(value);
    kind_ = Kind::Other;
  }
}

void CompactValue::reset() {
  if (kind_ == Kind::Other) other()->~any();
  kind_ = Kind::None;
  size_ = 0;
}

}  // namespace webui
