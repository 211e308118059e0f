#pragma once
// The workspace's command rules that need no screen: what a key released on the page does
// and how a user button shows its definition.

#include <string>
#include <vector>

struct varn_user_button;

namespace qmk_indexview_command_rules {

// What a key does on the workspace (Enter and Tab belong to the form).
enum class KeyAction {
  none,  // not a key of the workspace
  stop,  // a key of the workspace that does nothing (Enter, Ctrl with the keypad's plus or minus)
  page_previous,
  page_next,
  page_first,
  page_last,
  scroll_left,
  scroll_right,
  scroll_up,
  scroll_down,
  document_previous,
  document_next,
  zoom_all,
  zoom_width,
  zoom_sector,  // the sector is KeySector's
  zone_mode,
  text_mode,
  itag_mode,
  reset_and_reprocess,
};
// The first row of the key table that the browser key code and the held modifiers match;
// modifiers a row does not test do not matter.
KeyAction ActionOfKey(int key_code, bool ctrl, bool shift);
// The canvas sector ("7", "8", "4", "5", "1", "2") of a keypad digit, "" for other keys.
std::string KeySector(int key_code);
// The canvas's scroll code (1 up, 2 down, 4 left, 8 right) of a scroll action, else 0.
int ScrollCode(KeyAction action);
// Keys whose browser default (help, search, reload, scrolling, word moves) the workspace
// takes over: every key of the table that acts, as (code, needs Ctrl, needs Shift).
struct PreventedKey {
  int code;
  bool ctrl;
  bool shift;
};
std::vector<PreventedKey> PreventedKeys();

// A user button's tooltip: its tooltip text, then " [key text]" when it has one.
std::string UserButtonTooltip(const varn_user_button& button);
// Its style class: the definition's, or "btn-default" when that is empty.
std::string UserButtonStyle(const varn_user_button& button);
// The style classes a refresh takes off a user button before it applies the definition's.
const std::vector<std::string>& UserButtonStyles();

}  // namespace qmk_indexview_command_rules
