/*
 * Exercises input widgets in process, without a browser. Tests that need user input hand
 * EventDispatcher::process a map of event fields: "_s" names the signal, "_w" the widget, "_a0"
 * onward the arguments, and "v." plus a widget id carries the text that widget holds. Outcomes are
 * read back from the widget's state, its rendered HTML, its signals or the commands queued on the
 * application. Those commands pile up until taken, so a check on the last one depends on what ran
 * since the previous take.
 */
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WDateEdit.h>
#include <webui/WLineEdit.h>
#include <webui/WProgressBar.h>
#include <webui/WPushButton.h>
#include <webui/WSlider.h>
#include <webui/WSuggestionPopup.h>
#include <webui/web/EventDispatcher.h>

#include <gtest/gtest.h>

namespace webui {
namespace {

// Start and length count characters of the suggestion, not of the typed value: "cr" in "Santa
// Cruz" gives 6 and 2, because "Santa " fills positions 0 to 5. Without a match both are 0.
TEST(SuggestionOptionsTest, MatchesBeginTheSuggestionOrOneOfItsWords) {
  WSuggestionPopup::Options options;
  options.listSeparator = ',';
  options.whitespace = " \\n";
  // The doubled backslashes pass a backslash and an "n" as two characters, while the suggestion
  // "a\nxb" holds a real line feed. Its match at 2 therefore needs the escape resolved before the
  // separators are compared.
  options.wordSeparators = "-., \\\"_\\n;";
  struct Case {
    const char* value;
    const char* suggestion;
    bool visible;
    std::size_t start;
    std::size_t length;
  };
  const Case cases[] = {
      {"ma", "Madrid", true, 0, 2},       {"MA", "madrid", true, 0, 2},  // case does not matter
      {"cr", "Santa Cruz", true, 6, 2},                                  // a later word
      {"ru", "Santa Cruz", false, 0, 0},                                 // inside a word
      {"an", "jo_ann", true, 3, 2},                                      // after an underscore
      {"x", "a\nxb", true, 2, 1},                                        // "\n" in the options is a line feed
      {"a, b", "Bilbao", true, 0, 1},                                    // the item after the last separator
      {"a,   ", "anything", false, 0, 0},                                // nothing typed for this item
      {"", "anything", false, 0, 0},      {"toolong", "tool", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " / " + c.suggestion);
    // The value goes in whole and is cut to its last item by the matcher: "a, b" is four
    // characters long, yet the match length is 1, for "b" alone.
    auto match = WSuggestionPopup::matchByOptions(options, c.value, c.suggestion);
    EXPECT_EQ(match.visible, c.visible);
    EXPECT_EQ(match.start, c.start);
    EXPECT_EQ(match.length, c.length);
  }
}

// Only the item being typed is replaced. In "a@x; b@y; jo" the text up to and including the last
// "; " stays, "jo" becomes "john@z", and "; " is appended ready for the next item. Kept text is
// not tidied: "a@x;" has no space after its separator, and neither has the result.
TEST(SuggestionOptionsTest, ReplacingKeepsEarlierItemsAndAppendsTheText) {
  WSuggestionPopup::Options list;
  list.listSeparator = ';';
  list.whitespace = " \\n";
  list.appendReplacedText = "; ";
  // Default options have no list separator and append nothing, so "a;b" counts as one item and is
  // replaced whole.
  WSuggestionPopup::Options single;
  struct Case {
    const WSuggestionPopup::Options* options;
    const char* value;
    const char* replacement;
    const char* result;
  };
  const Case cases[] = {
      {&list, "a@x; b@y; jo", "john@z", "a@x; b@y; john@z; "},
      {&list, "jo", "john@z", "john@z; "},
      {&list, "a@x;", "john@z", "a@x;john@z; "},
      {&single, "ma", "Madrid", "Madrid"},
      {&single, "a;b", "Madrid", "Madrid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(WSuggestionPopup::replaceByOptions(*c.options, c.value, c.replacement), c.result);
  }
}

// A popup on an edit under the root, driven by the events the glue sends.
class SuggestionPopupTest : public ::testing::Test {
 protected:
  SuggestionPopupTest() : app_(WEnvironment()) {
    edit_ = app_.root()->addNew<WLineEdit>();
    WSuggestionPopup::Options options;
    options.highlightBeginTag = "<b>";
    options.highlightEndTag = "</b>";
    popup_ = std::make_unique<WSuggestionPopup>(options);
    // Text and value differ here: the list shows the text, a pick writes "MAD". The angle brackets
    // in the text make missing escaping visible.
    popup_->addSuggestion("Madrid <MAD>", "MAD");
    popup_->addSuggestion("Manresa");
    popup_->addSuggestion("Bilbao");
    popup_->forEdit(edit_);
    popup_->activated().connect([this](int row, WFormWidget*) { activated_.push_back(row); });
    // Drops the commands queued while the widgets were built, so that lastCall sees those the test
    // causes.
    app_.takeCommands();
  }
  // The event is addressed to the edit, not the popup, and brings the edit's text along with the
  // action. Generation and row matter to "pick"; the other actions use the defaults.
  void send(const std::string& text, const std::string& action, const std::string& generation = "0",
            const std::string& row = "-1") {
    EventDispatcher::process(app_,
                             {{"_s", "js:sugg"},
                              {"_w", edit_->id()},
                              {"v." + edit_->id(), text},
                              {"_a0", action},
                              {"_a1", generation},
                              {"_a2", row}},
                             0);
  }
  // Takes the whole queue and keeps its last command, so earlier ones are lost to later calls. An
  // empty queue gives a null value.
  nlohmann::json lastCall() {
    nlohmann::json commands = app_.takeCommands();
    return commands.empty() ? nlohmann::json() : commands.back();
  }

  // Declared before popup_ and so destroyed after it: the popup goes while the application and its
  // widgets still exist.
  WApplication app_;
  WLineEdit* edit_ = nullptr;
  // Held by the fixture instead of the widget tree, which lets a test destroy it at a chosen
  // moment.
  std::unique_ptr<WSuggestionPopup> popup_;
  std::vector<int> activated_;
};

TEST_F(SuggestionPopupTest, TypingShowsEscapedHighlightedMatchesAndAPickWritesTheValue) {
  send("ma", "type");
  nlohmann::json call = lastCall();
  ASSERT_EQ(call[1], "suggest.show");
  // Argument 1 of the call is the list's generation, argument 2 its rows. A row holds its number
  // in the model, its HTML and its style class.
  const nlohmann::json& rows = call[2][2];
  ASSERT_EQ(rows.size(), 2u);
  // The highlight tags go in as markup around the suggestion's own "Ma", not the typed "ma", while
  // the rest of the text is escaped.
  EXPECT_EQ(rows[0][1], "<b>Ma</b>drid &lt;MAD&gt;");
  EXPECT_EQ(rows[1][0], 1);
  EXPECT_TRUE(popup_->isVisible());
  int generation = call[2][1];

  send("ma", "pick", std::to_string(generation - 1), "0");  // a list drawn before
  // Row 2 is "Bilbao": it exists in the model but does not match "ma", so a valid row number alone
  // is not enough for a pick.
  send("ma", "pick", std::to_string(generation), "2");      // a row that was not shown
  EXPECT_TRUE(activated_.empty());
  EXPECT_EQ(edit_->text(), "ma");

  send("ma", "pick", std::to_string(generation), "0");
  EXPECT_EQ(activated_, std::vector<int>{0});
  EXPECT_EQ(edit_->text(), "MAD");
  EXPECT_FALSE(popup_->isVisible());
  EXPECT_EQ(lastCall()[1], "suggest.hide");
}

TEST_F(SuggestionPopupTest, NoMatchEmptyTextAndDisabledPopupsShowNothing) {
  send("zz", "type");
  EXPECT_FALSE(popup_->isVisible());
  send("", "type");
  EXPECT_FALSE(popup_->isVisible());
  // "b" does match "Bilbao", as typing it below shows, so it is the missing trigger that keeps the
  // list closed.
  send("b", "drop");  // not attached for the drop-down icon
  EXPECT_FALSE(popup_->isVisible());
  popup_->setDisabled(true);
  send("b", "type");
  EXPECT_FALSE(popup_->isVisible());
  popup_->setDisabled(false);
  send("b", "type");
  EXPECT_TRUE(popup_->isVisible());
  send("b", "close");
  EXPECT_FALSE(popup_->isVisible());
}

TEST_F(SuggestionPopupTest, TheModelIsFilteredByAFixedPrefixOnlyWhenItChanges) {
  std::vector<std::string> filters;
  // The filter receives the first two characters. "m" is too short to ask; "mad", "madr" and "man"
  // share "ma" and ask once; "bi" asks again, and dropping the list with "bi" still typed does
  // not.
  popup_->setFilterLength(2);
  popup_->filterModel().connect([&filters](const std::string& prefix) { filters.push_back(prefix); });
  // Adds the icon as a second trigger for the same edit; typing still opens the list.
  popup_->forEdit(edit_, PopupTrigger::DropDownIcon);
  send("m", "type");  // too short
  send("mad", "type");
  send("madr", "type");
  send("man", "type");
  send("bi", "type");
  send("bi", "drop");
  EXPECT_EQ(filters, (std::vector<std::string>{"ma", "bi"}));
  popup_->setDropDownIconUnfiltered(true);
  send("bi", "drop");
  EXPECT_EQ(filters.back(), "");
  EXPECT_EQ(lastCall()[2][2].size(), 3u);  // unfiltered: every row
}

TEST_F(SuggestionPopupTest, AnEditDeletedFirstLeavesThePopupUsable) {
  // The edit is destroyed here while the popup is still attached to it, and edit_ dangles from now
  // on.
  app_.root()->removeWidget(edit_);
  auto* other = app_.root()->addNew<WLineEdit>();
  popup_->forEdit(other);
  popup_.reset();  // must not touch the deleted edit
  SUCCEED();
}

TEST_F(SuggestionPopupTest, TheMoreRowIsAlwaysShownAndAsksForTheWholeText) {
  std::vector<std::string> filters;
  popup_->setFilterLength(1);
  // The handler refills the model while the signal runs, and the popup then matches against the
  // new rows. With a filter length of 1, "man" first asks for "m" and gets "Madrid".
  popup_->filterModel().connect([this, &filters](const std::string& text) {
    filters.push_back(text);
    popup_->clearSuggestions();
    popup_->addSuggestion(text == "m" ? "Madrid" : "Manresa");
    popup_->addSuggestion("...");
    popup_->model()->setData(popup_->model()->index(1, 0), std::string("Wt-more-data"), ItemDataRole::StyleClass);
  });
  send("man", "type");
  nlohmann::json call = lastCall();
  ASSERT_EQ(call[1], "suggest.show");
  ASSERT_EQ(call[2][2].size(), 1u);  // "Madrid" does not hold "man"; the more row shows
  EXPECT_EQ(call[2][2][0][1], "...");
  EXPECT_EQ(call[2][2][0][2], "Wt-more-data");
  // Row 1 is the "..." row. Picking it activates nothing and leaves the edit alone; it asks the
  // filter again with the full "man", which brings in "Manresa".
  send("man", "pick", std::to_string(static_cast<int>(call[2][1])), "1");
  EXPECT_EQ(filters, (std::vector<std::string>{"m", "man"}));
  EXPECT_TRUE(activated_.empty());
  EXPECT_EQ(edit_->text(), "man");
  call = lastCall();
  ASSERT_EQ(call[1], "suggest.show");
  ASSERT_EQ(call[2][2].size(), 2u);
  EXPECT_EQ(call[2][2][0][1], "<b>Man</b>resa");
}

// The slider draws a range input with its limits, value and ticks; values the browser sends
// are kept within the range, and a release reports the value.
TEST(SliderTest, ValuesStayInTheRangeAndAReleaseReportsThem) {
  WApplication app{WEnvironment()};
  auto* slider = app.root()->addNew<WSlider>();
  slider->setTickPosition(TickPosition::TicksAbove);
  slider->setTickInterval(10);
  slider->setMinimum(0);
  slider->setMaximum(5);
  slider->setValue(7);
  EXPECT_EQ(slider->value(), 5);
  slider->setValue(2);
  std::string html;
  slider->render(html);
  EXPECT_NE(html.find("type=\"range\" class=\"form-range\" style=\"width:100%\" min=\"0\" max=\"5\" step=\"1\" "
                      "value=\"2\""),
            std::string::npos);
  // The tick interval of 10 is wider than the range 0 to 5, so the only tick is the one at the
  // minimum.
  EXPECT_NE(html.find("<datalist id=\"" + slider->id() + "t\"><option value=\"0\"></datalist>"), std::string::npos);
  std::vector<int> changes;
  slider->valueChanged().connect([&](int value) { changes.push_back(value); });
  struct Case {
    const char* sent;
    int value;
  } cases[] = {{"4", 4}, {"9", 5}, {"-3", 0}, {"x", 0}, {"3", 3}};
  for (const Case& c : cases) {
    EventDispatcher::process(app, {{"_s", "change"}, {"_w", slider->id()}, {"v." + slider->id(), c.sent}}, 0);
    EXPECT_EQ(slider->value(), c.value) << c.sent;
  }
  // A release reports even when the value stays the same: "x" arrives while the value is 0 and
  // adds a second 0.
  EXPECT_EQ(changes, (std::vector<int>{4, 5, 0, 0, 3}));
  // Lowering the maximum pulls the current value, 3, down with it.
  slider->setMaximum(2);
  EXPECT_EQ(slider->value(), 2);
}

TEST(TabIndexTest, ATabIndexIsDrawnAndReadBack) {
  WApplication app{WEnvironment()};
  auto* button = app.root()->addNew<WPushButton>("Ok");
  EXPECT_EQ(button->tabIndex(), 0);
  button->setTabIndex(-1);
  EXPECT_EQ(button->tabIndex(), -1);
  std::string html;
  button->render(html);
  EXPECT_NE(html.find("tabindex=\"-1\""), std::string::npos);
}

TEST(ProgressBarTest, TextFollowsTheFormatOfThePercentage) {
  WProgressBar bar;
  // The range is not 100 wide, so value and percentage differ: 75 of 150 is 50 %.
  bar.setRange(0, 150);
  bar.setValue(75);
  struct Case {
    const char* format;
    const char* text;
  };
  // Only the first number conversion is filled in: "%.0f / %.0f" gives "50 / ". In "%s %n %x" just
  // the two spaces remain.
  const Case cases[] = {
      {"%.0f %%", "50 %"},         {"%.1f", "50.0"},
      {"done: %d%%", "done: 50%"}, {"%s %n %x", "  "},  // conversions that would read other arguments write nothing
      {"%.0f / %.0f", "50 / "},    {"no number", "no number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    bar.setFormat(c.format);
    EXPECT_EQ(bar.text(), c.text);
  }
  bar.setValue(500);
  EXPECT_EQ(bar.value(), 150);
  // An empty range has no width to divide by; its percentage is defined as 0.
  bar.setRange(10, 10);
  EXPECT_EQ(bar.percentage(), 0);
}

TEST(DateEditTest, DateFollowsTheFormatAndPicksStayWithinTheLimits) {
  WApplication app{WEnvironment()};
  auto* edit = app.root()->addNew<WDateEdit>();
  int changes = 0;
  // Counts picks by the user: setDate below does not raise the signal, as the count of 0 after it
  // shows.
  edit->changed().connect([&changes] { ++changes; });
  edit->setDate(WDate(2020, 3, 5));
  EXPECT_EQ(edit->text(), "05/03/2020");
  edit->setFormat("yyyy-MM-dd");
  EXPECT_EQ(edit->text(), "2020-03-05");
  edit->setBottom(WDate(2020, 3, 3));
  auto calendar = [&](const std::string& action) {
    EventDispatcher::process(app, {{"_s", "js:cal"}, {"_w", edit->id()}, {"_a0", action}}, 0);
  };
  calendar("pick:2020-03-10");  // closed: nothing happens
  EXPECT_EQ(changes, 0);
  calendar("open");
  EXPECT_TRUE(edit->isPopupVisible());
  // Refused picks leave the date, the count and the open calendar as they are, so the valid pick
  // that follows needs no second "open".
  calendar("pick:2020-03-02");  // below the bottom
  calendar("pick:2020-02-31");  // no such day
  EXPECT_EQ(edit->date(), WDate(2020, 3, 5));
  calendar("pick:2020-03-10");
  EXPECT_EQ(edit->date(), WDate(2020, 3, 10));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(edit->isPopupVisible());
  edit->setText("not a date");
  // Unreadable text gives a date that is not valid, whereas empty text gives a null one.
  EXPECT_FALSE(edit->date().isValid());
  edit->setText("");
  EXPECT_TRUE(edit->date().isNull());
}

}  // namespace
}  // namespace webui
