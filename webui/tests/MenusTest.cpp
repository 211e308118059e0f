/*
 * Checks menus, dialogs, button groups, stacks, styles, layouts, lengths and key rules without a
 * browser: the tests emit signals or call setters themselves, then read back the state, the order
 * of signals or the generated HTML and CSS. All but the length test run on a fixture that holds an
 * application. In the menu and button group tables the rows act on the same objects in turn, so
 * each starts from the state the one before left; the style, layout and length tables make a new
 * object for each row.
 */
#include <webui/KeyRule.h>
#include <webui/WApplication.h>
#include <webui/WBorderLayout.h>
#include <webui/WButtonGroup.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WRadioButton.h>
#include <webui/WStackedWidget.h>
#include <webui/WText.h>

#include <gtest/gtest.h>

#include <functional>

namespace webui {
namespace {

// An application on the test thread, so widgets belong to it and exposure is judged.
class MenusTest : public ::testing::Test {
 protected:
  MenusTest() : app_(WEnvironment()) {}
  // GoogleTest makes a new fixture for each test, so widgets added to this root do not reach the
  // next test.
  WApplication app_;
};

// The order matters here: the menu hides first, then itemSelected fires, then triggered. A choice
// in the sub-menu reaches the top menu's triggered but not its itemSelected, so clicking `deep`
// logs "hide;sub:Sub A;top:Sub A;" with no "selected:" part.
TEST_F(MenusTest, ChoosingAnEntryHidesTheMenuChainAndReportsTheEntry) {
  WPopupMenu menu;
  WMenuItem* plain = menu.addItem("Uno");
  WMenuItem* checkable = menu.addItem("Marcar");
  checkable->setCheckable(true);
  auto sub = std::make_unique<WPopupMenu>();
  // Kept because `sub` hands the menu over in addMenu below, while the test still has to connect
  // to it.
  WPopupMenu* subMenu = sub.get();
  WMenuItem* deep = sub->addItem("Sub A");
  WMenuItem* opener = menu.addMenu("Más", std::move(sub));
  std::string log;
  menu.triggered().connect([&log](WMenuItem* item) { log += "top:" + item->text() + ";"; });
  menu.itemSelected().connect([&log](WMenuItem* item) { log += "selected:" + item->text() + ";"; });
  subMenu->triggered().connect([&log](WMenuItem* item) { log += "sub:" + item->text() + ";"; });
  menu.aboutToHide().connect([&log] { log += "hide;"; });

  struct Case {
    const char* name;
    WMenuItem* clicked;
    std::string log;
    bool checked;
  };
  // The rows depend on their order: the second turns `checkable` on and the third turns it off
  // again. `checked` is the expected state of `checkable` in each row, whichever entry was
  // clicked.
  const Case cases[] = {
      {"plain entry", plain, "hide;selected:Uno;top:Uno;", false},
      {"checkable entry turns on", checkable, "hide;selected:Marcar;top:Marcar;", true},
      {"checkable entry turns off", checkable, "hide;selected:Marcar;top:Marcar;", false},
      {"sub-menu entry reaches both menus", deep, "hide;sub:Sub A;top:Sub A;", false},
      {"the sub-menu's own item opens it on hover, a click does nothing", opener, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    menu.popup(WPoint(10, 20));
    c.clicked->clicked().emit(WMouseEvent());
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(checkable->isChecked(), c.checked);
    // An empty expected log means the click chose nothing, so the menu must still be open; in the
    // other rows it must have closed.
    EXPECT_EQ(menu.isHidden(), !c.log.empty());
    if (!c.log.empty()) {
      EXPECT_EQ(menu.result(), c.clicked);
    }
    // Closes the menu that the opener row leaves open. The log has been compared by now, so a hide
    // reported here does not count.
    menu.hide();
  }
}

// Follows one entry through closed, open and closed again while the dialog stays modal. The menu
// is not part of the dialog's contents, so being open is what exposes its entry; `behind` shows
// that other widgets outside the dialog are shut out.
TEST_F(MenusTest, AnOpenMenuTakesEventsOverAModalDialog) {
  WDialog dialog("modal");
  auto* inside = dialog.contents()->addNew<WText>("in the dialog");
  auto* behind = app_.root()->addNew<WText>("behind");
  WPopupMenu menu;
  WMenuItem* entry = menu.addItem("Uno");
  dialog.show();
  EXPECT_TRUE(inside->isExposed());
  EXPECT_FALSE(behind->isExposed());
  EXPECT_FALSE(entry->isExposed()) << "a closed menu";
  menu.popup(inside);
  EXPECT_TRUE(entry->isExposed()) << "an open menu";
  menu.hide();
  EXPECT_FALSE(entry->isExposed()) << "closed again";
}

TEST_F(MenusTest, ButtonGroupIdsAndTheCheckedButton) {
  auto* box = app_.root()->addNew<WContainerWidget>();
  WRadioButton* a = box->addNew<WRadioButton>("a");
  WRadioButton* b = box->addNew<WRadioButton>("b");
  WRadioButton* c = box->addNew<WRadioButton>("c");
  auto group = std::make_unique<WButtonGroup>();
  group->addButton(a);
  group->addButton(b, 7);
  // The explicit 7 before it does not shift the numbering: c is the third button, so its id is 2
  // and not 8.
  group->addButton(c);
  EXPECT_EQ(group->id(a), 0);
  EXPECT_EQ(group->id(b), 7);
  EXPECT_EQ(group->id(c), 2) << "a button added without an id gets its position";
  // With nothing checked the id is -1; the steps below expect the same of the index.
  EXPECT_EQ(group->checkedId(), -1);

  struct Case {
    const char* name;
    std::function<void()> change;
    int checkedId;
    int selectedIndex;
  };
  // The steps run in order on one group. Id and index differ for b, which has id 7 at index 1, so
  // a mix-up of the two shows there. The last step removes b while it is the checked button, which
  // leaves the group with none: -1 and -1.
  const Case cases[] = {
      {"check by button", [&] { group->setCheckedButton(b); }, 7, 1},
      {"checking another unchecks the first", [&] { c->setChecked(); }, 2, 2},
      {"check by index", [&] { group->setSelectedButtonIndex(0); }, 0, 0},
      {"no button", [&] { group->setCheckedButton(nullptr); }, -1, -1},
      {"the browser's values", [&] { b->setFormData({"1"}); }, 7, 1},
      {"a removed button leaves the group", [&] { group->removeButton(b); }, -1, -1},
  };
  for (const auto& step : cases) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(group->checkedId(), step.checkedId);
    EXPECT_EQ(group->selectedButtonIndex(), step.selectedIndex);
  }
  EXPECT_EQ(b->group(), nullptr);
  // The group goes first while `box` still holds the buttons. A button must then have let go of
  // its group pointer and still accept a check without one.
  group.reset();
  EXPECT_EQ(a->group(), nullptr) << "buttons outlive their group";
  a->setChecked();
  EXPECT_TRUE(a->isChecked());
}

TEST_F(MenusTest, StackedWidgetShowsOnlyTheCurrentWidget) {
  auto* stack = app_.root()->addNew<WStackedWidget>();
  WText* one = stack->addNew<WText>("1");
  WText* two = stack->addNew<WText>("2");
  WText* three = stack->addNew<WText>("3");
  // Joins the texts of the pages that have a parent and are not hidden, so "3" proves both that
  // the third page shows and that the other two do not. A removed page drops out through the
  // parent test.
  auto shown = [&] {
    std::string text;
    for (WText* page : {one, two, three})
      if (page->parent() && !page->isHidden()) text += page->text();
    return text;
  };
  EXPECT_EQ(stack->currentIndex(), 0);
  EXPECT_EQ(shown(), "1");
  stack->setCurrentIndex(2);
  EXPECT_EQ(shown(), "3");
  stack->setCurrentIndex(5);
  EXPECT_EQ(stack->currentWidget(), three) << "an index out of range changes nothing";
  // Holding the result keeps the removed page alive, because `shown` still reads `three`
  // afterwards.
  auto removed = stack->removeWidget(three);
  EXPECT_EQ(stack->currentWidget(), one) << "the first takes the removed current one's place";
  EXPECT_EQ(shown(), "1");
}

TEST_F(MenusTest, DecorationStyleWritesBordersAndFont) {
  struct Case {
    const char* name;
    std::function<void(WCssDecorationStyle&)> set;
    std::string css;
  };
  // The expected texts also fix the defaults: a border made from a style alone is written with
  // medium width, and one without a colour names none. An image cursor ends with a keyword,
  // "default" when no fallback is given.
  const Case cases[] = {
      {"all sides alike",
       [](auto& s) { s.setBorder(WBorder(BorderStyle::Inset, BorderWidth::Thin, WColor(StandardColor::LightGray))); },
       "border:thin inset rgb(192,192,192);"},
      {"reset to none", [](auto& s) { s.setBorder(WBorder(BorderStyle::None, BorderWidth::Medium)); },
       "border:medium none;"},
      {"some sides only", [](auto& s) { s.setBorder(WBorder(BorderStyle::Dotted), Side::Top | Side::Left); },
       "border-top:medium dotted;border-left:medium dotted;"},
      {"explicit width", [](auto& s) { s.setBorder(WBorder(BorderStyle::Solid, WLength(2), WColor(152, 251, 152))); },
       "border:2px solid rgb(152,251,152);"},
      {"font size and weight",
       [](auto& s) {
         WFont font;
         font.setSize(WLength(11));
         font.setWeight(FontWeight::Value, 400);
         s.setFont(font);
       },
       "font-size:11px;font-weight:400;"},
      {"bold",
       [](auto& s) {
         WFont font;
         font.setWeight(FontWeight::Bold);
         s.setFont(font);
       },
       "font-weight:bold;"},
      {"cursor image with its fallback", [](auto& s) { s.setCursor("qmv/icons/cursor_h.cur", Cursor::Cross); },
       "cursor:url(\"qmv/icons/cursor_h.cur\"),crosshair;"},
      {"quotes in a cursor address stay inside it", [](auto& s) { s.setCursor("a\"b.png"); },
       "cursor:url(\"a\\\"b.png\"),default;"},
      {"no image: the fallback alone", [](auto& s) { s.setCursor("", Cursor::Cross); }, "cursor:crosshair;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int changes = 0;
    WCssDecorationStyle style([&changes] { ++changes; });
    c.set(style);
    EXPECT_EQ(style.cssText(), c.css);
    // Each row makes one setter call on the style, so one change must be reported. The WFont
    // setters in the font rows work on a separate object and do not count.
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(MenusTest, BorderLayoutUsesOnlyTheRegionsItHas) {
  struct Case {
    const char* name;
    std::vector<LayoutPosition> regions;
    std::string tracks;
    std::string centre;
  };
  const Case cases[] = {
      {"west, centre, north",
       {LayoutPosition::West, LayoutPosition::Center, LayoutPosition::North},
       "grid-template-columns:auto 1fr;grid-template-rows:auto 1fr;",
       "grid-row:2;grid-column:2 / 3;"},
      {"centre alone",
       {LayoutPosition::Center},
       "grid-template-columns:1fr;grid-template-rows:1fr;",
       "grid-row:1;grid-column:1 / 2;"},
      {"all five",
       {LayoutPosition::North, LayoutPosition::South, LayoutPosition::East, LayoutPosition::West,
        LayoutPosition::Center},
       "grid-template-columns:auto 1fr auto;grid-template-rows:auto 1fr auto;",
       "grid-row:2;grid-column:2 / 3;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* block = app_.root()->addNew<WContainerWidget>();
    auto* layout = block->setLayout(std::make_unique<WBorderLayout>());
    layout->setContentsMargins(0, 0, 0, 0);
    // Each row must list Center, since this pointer is used below without a null check.
    WText* centre = nullptr;
    for (LayoutPosition region : c.regions) {
      WText* text = layout->addWidget(std::make_unique<WText>("x"), region);
      if (region == LayoutPosition::Center) centre = text;
    }
    std::string html = block->html();
    EXPECT_NE(html.find(c.tracks), std::string::npos) << html;
    // The cell's opening tag is matched together with the centre's own HTML, which ties the
    // placement to that widget.
    std::string wrapped =
        "<div class=\"webui-item\" style=\"" + c.centre + "min-width:0;min-height:0;\">" + centre->html();
    EXPECT_NE(html.find(wrapped), std::string::npos) << html;
  }
}

TEST(LengthTest, LengthsReadFromCssText) {
  struct Case {
    const char* text;
    std::string css;
    double pixels;
  };
  // Percentages and em are taken of 16 pixels: 70% gives 0.7 * 16 = 11.2 and 1.5em gives 24. An
  // inch is 96 pixels, so 12pt is 12 * 96 / 72 = 16. A bare number counts as pixels; text without
  // a number, or with a unit not understood such as vw, becomes auto and 0 pixels.
  const Case cases[] = {
      {"380", "380px", 380}, {" 12.5px ", "12.5px", 12.5},
      {"70%", "70%", 11.2},  {"1.5em", "1.5em", 24},
      {"12pt", "12pt", 16},  {"1in", "1in", 96},
      {"abc", "auto", 0},    {"", "auto", 0},
      {"10vw", "auto", 0},   {"px", "auto", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WLength length(c.text);
    EXPECT_EQ(length.cssText(), c.css);
    EXPECT_DOUBLE_EQ(length.toPixels(), c.pixels);
  }
}

TEST_F(MenusTest, PreventedKeysAreWrittenForTheGlue) {
  auto* box = app_.root()->addNew<WContainerWidget>();
  preventDefaultKeys(
      *box, {{116, 116, {}, {}}, {37, 40, KeyboardModifier::Control, {}}, {9, 9, {}, KeyboardModifier::Shift}});
  // Each rule is written as its key range and then its two modifier sets as numbers, with a space
  // between rules. Control is 2, Shift is 1 and an empty set is 0, so keys 37 to 40 with Control
  // become "37-40:2:0".
  EXPECT_EQ(box->attributeValue("data-keyprevent"), "116-116:0:0 37-40:2:0 9-9:0:1");
}

}  // namespace
}  // namespace webui
