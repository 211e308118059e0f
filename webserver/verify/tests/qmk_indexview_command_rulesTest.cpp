/*
 * Checks the rules that turn a key press into an action of the index view, and the look of the
 * user buttons. A key code with its Ctrl and Shift state gives one action; a sector zoom then
 * takes its sector from the key code, and a scroll takes its number from the action. A separate
 * list names the key combinations whose browser default is suppressed, and it has to stay in step
 * with the acting keys. The rules are plain functions without shared state, so the tests can run
 * in any order.
 */
#include "qmk_indexview_command_rules.h"

#include <core/job/varn_user_button.h>

#include <gtest/gtest.h>

namespace {

using namespace qmk_indexview_command_rules;
using K = KeyAction;

// Several rows can fit the same key, so their order decides. Code 34 with Shift turns the page
// even when Ctrl is down, while without Shift it goes to the next document. Other keys need their
// modifier: 36 with Ctrl goes to the first page and alone does nothing.
TEST(qmk_indexview_command_rules, KeysActByTheFirstMatchingRow) {
  struct Case {
    int code;
    bool ctrl, shift;
    KeyAction action;
  } cases[] = {
      {33, false, true, K::page_previous},
      {34, false, true, K::page_next},
      {34, true, true, K::page_next},  // Shift decides before the plain row
      {36, true, false, K::page_first},
      {35, true, false, K::page_last},
      {36, false, false, K::none},
      {37, true, false, K::scroll_left},
      {39, true, false, K::scroll_right},
      {38, true, false, K::scroll_up},
      {40, true, false, K::scroll_down},
      {40, false, false, K::none},
      {107, true, false, K::stop},
      {109, true, true, K::stop},
      {107, false, false, K::none},
      {33, false, false, K::document_previous},
      {33, true, false, K::document_previous},  // Ctrl is not tested on PageUp
      {34, false, false, K::document_next},
      {13, false, false, K::stop},
      {13, true, false, K::stop},
      {105, true, false, K::zoom_all},
      {102, true, false, K::zoom_width},
      {102, false, false, K::none},
      {103, true, false, K::zoom_sector},
      {97, true, false, K::zoom_sector},
      {99, true, false, K::none},  // keypad 3 is no sector of the keys
      {112, false, false, K::zone_mode},
      {113, true, false, K::text_mode},
      {114, false, true, K::itag_mode},
      {116, false, false, K::reset_and_reprocess},
      {115, false, false, K::none},
      {65, true, false, K::none},
      {9, false, false, K::none},  // Tab is the form's
  };
  for (const Case& c : cases) {
    // The rows carry no label, so a failure is named by its key, as in "34 ctrl shift".
    SCOPED_TRACE(std::to_string(c.code) + (c.ctrl ? " ctrl" : "") + (c.shift ? " shift" : ""));
    EXPECT_EQ(ActionOfKey(c.code, c.ctrl, c.shift), c.action);
  }
}

TEST(qmk_indexview_command_rules, SectorsAndScrollCodesOfTheirKeys) {
  // The sector is the digit on the keypad key, as text: 103 gives "7". Code 105 zooms to the whole
  // page and 99 does not act, so both give an empty text.
  const std::pair<int, const char*> sectors[] = {{103, "7"}, {104, "8"}, {100, "4"}, {101, "5"},
                                                 {97, "1"},  {98, "2"},  {105, ""},  {99, ""}};
  for (const auto& [code, sector] : sectors) EXPECT_EQ(KeySector(code), sector) << code;
  // The four directions are separate bits, 1, 2, 4 and 8; an action that does not scroll gives 0.
  EXPECT_EQ(ScrollCode(K::scroll_up), 1);
  EXPECT_EQ(ScrollCode(K::scroll_down), 2);
  EXPECT_EQ(ScrollCode(K::scroll_left), 4);
  EXPECT_EQ(ScrollCode(K::scroll_right), 8);
  EXPECT_EQ(ScrollCode(K::page_next), 0);
}

// Every acting key's default is taken over with its modifier; Enter and the browser's own
// zoom keys keep theirs.
TEST(qmk_indexview_command_rules, PreventedKeysAreTheActingOnes) {
  const std::vector<PreventedKey> keys = PreventedKeys();
  // Code and both modifiers must match exactly, so 33 alone and 33 with Shift are two entries, and
  // listing 37 with Ctrl leaves the plain arrow to the browser.
  const auto has = [&](int code, bool ctrl, bool shift) {
    for (const PreventedKey& key : keys)
      if (key.code == code && key.ctrl == ctrl && key.shift == shift) return true;
    return false;
  };
  EXPECT_TRUE(has(116, false, false));
  EXPECT_TRUE(has(112, false, false));
  EXPECT_TRUE(has(33, false, true));
  EXPECT_TRUE(has(33, false, false));
  EXPECT_TRUE(has(37, true, false));
  EXPECT_FALSE(has(37, false, false));
  EXPECT_FALSE(has(13, false, false));
  EXPECT_FALSE(has(107, true, false));
  // The total catches an entry added or lost that the samples above do not touch; it changes
  // whenever the list does.
  EXPECT_EQ(keys.size(), 22u);
}

TEST(qmk_indexview_command_rules, UserButtonTooltipAndStyle) {
  varn_user_button button;
  button.tooltip = "Aprueba el documento";
  // Without a key text the tooltip stands alone, with no empty brackets after it, and without a
  // style class the button gets the default one.
  EXPECT_EQ(UserButtonTooltip(button), "Aprueba el documento");
  EXPECT_EQ(UserButtonStyle(button), "btn-default");
  button.key_text = "F9";
  button.style_class = "btn-warning";
  EXPECT_EQ(UserButtonTooltip(button), "Aprueba el documento [F9]");
  EXPECT_EQ(UserButtonStyle(button), "btn-warning");
  EXPECT_EQ(UserButtonStyles().size(), 6u);
}

}  // namespace
