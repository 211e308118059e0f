/*
 * Turns key rules into one attribute value, "first-last:required:forbidden" per rule, which the
 * page's script can read without asking the server.
 */
#include "KeyRule.h"

#include "WWidget.h"

namespace webui {

std::string keyRulesText(const std::vector<KeyRule>& rules) {
  std::string text;
  for (const KeyRule& rule : rules) {
    // Added before the second rule onwards, so the text has no stray space at its ends.
    if (!text.empty()) text += ' ';
    text += std::to_string(rule.first) + "-" + std::to_string(rule.last) + ":" + std::to_string(rule.required.value()) +
            ":" + std::to_string(rule.forbidden.value());
  }
  return text;
}

void preventDefaultKeys(WWidget& widget, const std::vector<KeyRule>& rules) {
  widget.setAttributeValue("data-keyprevent", keyRulesText(rules));
}

}  // namespace webui
