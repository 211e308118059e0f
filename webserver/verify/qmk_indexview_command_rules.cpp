/*
 * Maps browser key codes to workspace actions through one ordered table and derives the button
 * texts and styles from a user button's definition. ActionOfKey and PreventedKeys read the same
 * table, so a key added there is both acted on and kept from the browser. KeySector and ScrollCode
 * then turn the key or the action into the argument the canvas needs. Nothing here keeps state
 * beyond constant lists built on first use.
 */
#include "qmk_indexview_command_rules.h"

#include <core/job/varn_user_button.h>

namespace qmk_indexview_command_rules {

namespace {

enum class Needs { nothing, ctrl, shift };

struct KeyRow {
  int code;
  Needs needs;
  KeyAction action;
};

// The table in its order: the first row whose key and tested modifier match decides.
const std::vector<KeyRow>& KeyTable() {
  // Rows with a modifier must stand before the plain row of the same key. Code 33 with Shift gives
  // page_previous; without Shift that row fails and the later one gives document_previous. In the
  // reverse order the plain row would match first and the Shift row would be unreachable.
  static const std::vector<KeyRow> rows = {
      {33, Needs::shift, KeyAction::page_previous},
      {34, Needs::shift, KeyAction::page_next},
      {36, Needs::ctrl, KeyAction::page_first},
      {35, Needs::ctrl, KeyAction::page_last},
      {37, Needs::ctrl, KeyAction::scroll_left},
      {39, Needs::ctrl, KeyAction::scroll_right},
      {38, Needs::ctrl, KeyAction::scroll_up},
      {40, Needs::ctrl, KeyAction::scroll_down},
      {107, Needs::ctrl, KeyAction::stop},
      {109, Needs::ctrl, KeyAction::stop},
      {33, Needs::nothing, KeyAction::document_previous},
      {34, Needs::nothing, KeyAction::document_next},
      {13, Needs::nothing, KeyAction::stop},
      {105, Needs::ctrl, KeyAction::zoom_all},
      {102, Needs::ctrl, KeyAction::zoom_width},
      {103, Needs::ctrl, KeyAction::zoom_sector},
      {104, Needs::ctrl, KeyAction::zoom_sector},
      {100, Needs::ctrl, KeyAction::zoom_sector},
      {101, Needs::ctrl, KeyAction::zoom_sector},
      {97, Needs::ctrl, KeyAction::zoom_sector},
      {98, Needs::ctrl, KeyAction::zoom_sector},
      {112, Needs::nothing, KeyAction::zone_mode},
      {113, Needs::nothing, KeyAction::text_mode},
      {114, Needs::nothing, KeyAction::itag_mode},
      {116, Needs::nothing, KeyAction::reset_and_reprocess},
  };
  return rows;
}

bool Holds(Needs needs, bool ctrl, bool shift) {
  // Needs::nothing means the modifiers are not tested, not that they must be up: code 112 matches
  // with Ctrl held too.
  return needs == Needs::nothing || (needs == Needs::ctrl && ctrl) || (needs == Needs::shift && shift);
}

}  // namespace

KeyAction ActionOfKey(int key_code, bool ctrl, bool shift) {
  for (const KeyRow& row : KeyTable())
    if (row.code == key_code && Holds(row.needs, ctrl, shift)) return row.action;
  return KeyAction::none;
}

std::string KeySector(int key_code) {
  // Keypad digits are codes 96 to 105; the sectors are the digits 1, 2, 4, 5, 7 and 8.
  switch (key_code) {
    case 97:
    case 98:
    case 100:
    case 101:
    case 103:
    case 104:
      // Code 103 gives "7" and code 97 gives "1".
      return std::to_string(key_code - 96);
    default:
      return "";
  }
}

int ScrollCode(KeyAction action) {
  switch (action) {
    case KeyAction::scroll_up:
      return 1;
    case KeyAction::scroll_down:
      return 2;
    case KeyAction::scroll_left:
      return 4;
    case KeyAction::scroll_right:
      return 8;
    default:
      return 0;
  }
}

std::vector<PreventedKey> PreventedKeys() {
  std::vector<PreventedKey> keys;
  for (const KeyRow& row : KeyTable()) {
    // Stop rows are left to the browser, so Enter keeps its normal effect in the form.
    if (row.action == KeyAction::stop) continue;
    keys.push_back({row.code, row.needs == Needs::ctrl, row.needs == Needs::shift});
  }
  return keys;
}

std::string UserButtonTooltip(const varn_user_button& button) {
  // A tooltip "Save" with key text "F2" reads "Save [F2]".
  return button.key_text.empty() ? button.tooltip : button.tooltip + " [" + button.key_text + "]";
}

std::string UserButtonStyle(const varn_user_button& button) {
  return button.style_class.empty() ? "btn-default" : button.style_class;
}

const std::vector<std::string>& UserButtonStyles() {
  // Includes "btn-default", the fallback of UserButtonStyle, so a button that gains a style of its
  // own loses the fallback on refresh.
  static const std::vector<std::string> styles = {"btn-default", "btn-success", "btn-primary",
                                                  "btn-info",    "btn-warning", "btn-danger"};
  return styles;
}

}  // namespace qmk_indexview_command_rules
