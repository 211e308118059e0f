/*
 * Translates between option names with text values and SANE's numbered, typed options. Each access
 * first resolves the name with Find, then uses the descriptor's type, size and constraint to
 * choose the conversion. NumberText and ParseWord are the two directions for single words, while
 * strings pass through buffers sized from the descriptor. No index is kept between calls, because
 * setting one option can change which others are active.
 */
#include "SaneOptions.h"

#include <cmath>
#include <sstream>

namespace {

// Fixed-point words carry 16 fraction bits: 19693568 becomes "300.5". The stream writes at most
// six significant digits, so finer fractions are rounded in the text.
std::string NumberText(const SANE_Option_Descriptor& option, SANE_Word word) {
  if (option.type != SANE_TYPE_FIXED) return std::to_string(word);
  std::ostringstream text;
  text << SANE_UNFIX(word);
  return text.str();
}

std::optional<SANE_Word> ParseWord(const SANE_Option_Descriptor& option, const std::string& text) {
  if (option.type == SANE_TYPE_BOOL) {
    if (text == "1" || text == "true") return SANE_TRUE;
    if (text == "0" || text == "false") return SANE_FALSE;
    return std::nullopt;
  }
  std::istringstream in(text);
  double value = 0;
  // The number must reach the very end of the text: "300" passes, while "300dpi" and "300 " are
  // refused.
  if (!(in >> value) || !in.eof()) return std::nullopt;
  if (option.type == SANE_TYPE_FIXED) return SANE_FIX(value);
  // Integer options take the nearest whole number, so "299.6" becomes 300.
  return static_cast<SANE_Word>(std::lround(value));
}

}  // namespace

SANE_Int SaneOptions::Find(const std::string& name) const {
  // Option 0 holds the option count in SANE, so the search starts at 1 and 0 is free to mean "not
  // found". A null descriptor marks the end. Inactive options are passed over, so a name can be
  // missing now and be found after another setting changes.
  for (SANE_Int index = 1;; ++index) {
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle_, index);
    if (!option) return 0;
    if (option->name && name == option->name && SANE_OPTION_IS_ACTIVE(option->cap)) return index;
  }
}

std::optional<std::string> SaneOptions::Get(const std::string& name) const {
  SANE_Int index = Find(name);
  if (index <= 0) return std::nullopt;
  const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle_, index);
  if (option->type == SANE_TYPE_STRING) {
    // The extra byte keeps the text terminated even when the device fills all of option->size; the
    // copy returned below is cut at the first zero byte.
    std::string value(static_cast<size_t>(option->size) + 1, '\0');
    if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
      return std::nullopt;
    return std::string(value.c_str());
  }
  if (option->type != SANE_TYPE_BOOL && option->type != SANE_TYPE_INT && option->type != SANE_TYPE_FIXED)
    return std::nullopt;
  // Lists of words (gamma tables) are not values these settings keep.
  if (option->size != static_cast<SANE_Int>(sizeof(SANE_Word))) return std::nullopt;
  SANE_Word word = 0;
  if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
    return std::nullopt;
  return NumberText(*option, word);
}

SANE_Status SaneOptions::Set(const std::string& name, const std::string& value) {
  SANE_Int index = Find(name);
  if (index <= 0) return SANE_STATUS_UNSUPPORTED;
  const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle_, index);
  if (!SANE_OPTION_IS_SETTABLE(option->cap)) return SANE_STATUS_UNSUPPORTED;
  if (option->type == SANE_TYPE_STRING) {
    std::string buffer = value;
    // The device may read up to option->size bytes, so a short text is padded with zeros to that
    // size. For size 16, "Gray" is sent in a 16-byte buffer; a longer text still keeps its
    // terminator.
    buffer.resize(std::max<size_t>(static_cast<size_t>(option->size), value.size() + 1), '\0');
    return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
  }
  if (option->size != static_cast<SANE_Int>(sizeof(SANE_Word))) return SANE_STATUS_UNSUPPORTED;
  std::optional<SANE_Word> word = ParseWord(*option, value);
  if (!word) return SANE_STATUS_INVAL;
  return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, &*word, nullptr);
}

std::vector<std::string> SaneOptions::Choices(const std::string& name) const {
  std::vector<std::string> choices;
  SANE_Int index = Find(name);
  if (index <= 0) return choices;
  const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle_, index);
  switch (option->constraint_type) {
    case SANE_CONSTRAINT_STRING_LIST:
      // The string list ends with a null pointer and carries no count.
      for (const SANE_String_Const* each = option->constraint.string_list; *each; ++each) choices.emplace_back(*each);
      break;
    case SANE_CONSTRAINT_WORD_LIST:
      // Word 0 of the list is the count and the values follow it: {3, 100, 200, 300} gives "100",
      // "200" and "300".
      for (SANE_Int i = 1; i <= option->constraint.word_list[0]; ++i)
        choices.push_back(NumberText(*option, option->constraint.word_list[i]));
      break;
    case SANE_CONSTRAINT_RANGE:
      choices = {NumberText(*option, option->constraint.range->min), NumberText(*option, option->constraint.range->max),
                 NumberText(*option, option->constraint.range->quant)};
      break;
    default:
      break;
  }
  return choices;
}

bool SaneOptions::IsRange(const std::string& name) const {
  SANE_Int index = Find(name);
  return index > 0 && sane_get_option_descriptor(handle_, index)->constraint_type == SANE_CONSTRAINT_RANGE;
}
