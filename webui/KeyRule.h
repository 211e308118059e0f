#pragma once
// Keys whose browser default a key handler takes over (F5 reloading, Ctrl+arrows
// scrolling). The glue prevents the default of a key-down matching a rule of the focused
// element or an ancestor, or a rule of the application's global keys
// (WApplication::globalKeys()); every other key, typing included, keeps its default. Tab
// and Shift+Tab always keep theirs: the browser moves the focus at once, the server learns
// of it from the focus event, and a focus its handler sets applies only if the person has
// not moved on meanwhile.

#include "WKeyEvent.h"

#include <string>
#include <vector>

namespace webui {

class WWidget;

struct KeyRule {
  int first;  // browser key codes first..last
  int last;
  WFlags<KeyboardModifier> required;   // all of these held
  WFlags<KeyboardModifier> forbidden;  // none of these held
};

// The rules as the glue reads them: "first-last:required:forbidden", space-separated.
std::string keyRulesText(const std::vector<KeyRule>& rules);
// Sets (or, with no rules, clears) the keys whose default is prevented inside the widget.
void preventDefaultKeys(WWidget& widget, const std::vector<KeyRule>& rules);

}  // namespace webui
