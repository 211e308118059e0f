#include <webui/JSignal.h>
#include <webui/WApplication.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/web/EventDispatcher.h>

#include <gtest/gtest.h>

namespace webui {
namespace {

// A button and a field under root, and counters of what reached the server side.
class EventDispatcherTest : public ::testing::Test {
 protected:
  EventDispatcherTest() : app_(WEnvironment()), picked_(app_.root(), "pick") {
    button_ = app_.root()->addNew<WPushButton>("go");
    field_ = app_.root()->addNew<WLineEdit>("old");
    button_->clicked().connect([this](const WMouseEvent& event) {
      ++clicks_;
      seen_ = field_->text();
      x_ = event.document().x;
    });
    picked_.connect([this](std::string text, int number) { picked = text + ":" + std::to_string(number); });
  }
  void dispatch(const ParameterList& parameters) { EventDispatcher::process(app_, parameters, 0); }

  WApplication app_;
  JSignal<std::string, int> picked_;
  WPushButton* button_ = nullptr;
  WLineEdit* field_ = nullptr;
  int clicks_ = 0;
  int x_ = 0;
  std::string seen_;
  std::string picked;
};

TEST_F(EventDispatcherTest, SlotsSeeFreshValuesAndEventDetails) {
  dispatch({{"_s", "click"}, {"_w", button_->id()}, {"_x", "42"}, {"v." + field_->id(), "new"}});
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(seen_, "new");
  EXPECT_EQ(x_, 42);
  dispatch({{"_s", "js:pick"}, {"_w", app_.root()->id()}, {"_a0", "es"}, {"_a1", "7"}});
  EXPECT_EQ(picked, "es:7");
}

// The glue sends an event again, with its number, when the reply to it was lost: the event
// must not run twice, nor its form values overwrite newer ones.
TEST_F(EventDispatcherTest, AnEventSentAgainRunsOnce) {
  const struct {
    const char* number;
    const char* value;
    int clicks;
    const char* text;
  } cases[] = {
      {"1", "first", 1, "first"},  // new
      {"1", "again", 1, "first"},  // sent again: dropped whole
      {"3", "third", 2, "third"},  // later numbers run, gaps allowed
      {"2", "late", 2, "third"},   // an older number never runs
      {"x4", "odd", 3, "odd"},     // not a number: an event of a page without numbers
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.number);
    dispatch({{"_s", "click"}, {"_w", button_->id()}, {"_n", row.number}, {"v." + field_->id(), row.value}});
    EXPECT_EQ(clicks_, row.clicks);
    EXPECT_EQ(field_->text(), row.text);
  }
}

TEST_F(EventDispatcherTest, ACheckBoxReportsCheckedAndUnchecked) {
  auto* box = app_.root()->addNew<WCheckBox>("Recordarme");
  std::string events;
  box->checked().connect([&] { events += "+"; });
  box->unChecked().connect([&] { events += "-"; });
  EXPECT_NE(box->html().find("hx-trigger=\"change\""), std::string::npos);
  dispatch({{"_s", "change"}, {"_w", box->id()}, {"v." + box->id(), "1"}});
  EXPECT_TRUE(box->isChecked());
  dispatch({{"_s", "change"}, {"_w", box->id()}, {"v." + box->id(), "0"}});
  EXPECT_EQ(events, "+-");
}

// The box is the input inside the widget's element, whose own focus never fires: its focus
// and blur reach the element as the bubbling "focusin" and "focusout".
TEST_F(EventDispatcherTest, ACheckBoxReportsItsFocusAndBlur) {
  auto* box = app_.root()->addNew<WCheckBox>("Recordarme");
  std::string events;
  box->focussed().connect([&] { events += "f"; });
  box->blurred().connect([&] { events += "b"; });
  EXPECT_NE(box->html().find("hx-trigger=\"focusin, focusout\""), std::string::npos) << box->html();
  dispatch({{"_s", "focusin"}, {"_w", box->id()}});
  dispatch({{"_s", "focusout"}, {"_w", box->id()}});
  EXPECT_EQ(events, "fb");
}

TEST_F(EventDispatcherTest, DropsEventsForWidgetsThatCannotReceiveThem) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    ParameterList parameters;
  };
  const Case cases[] = {
      {"hidden", [this] { button_->hide(); }, {{"_s", "click"}, {"_w", button_->id()}}},
      {"disabled parent", [this] { app_.root()->disable(); }, {{"_s", "click"}, {"_w", button_->id()}}},
      {"signal not connected", [] {}, {{"_s", "dblclick"}, {"_w", button_->id()}}},
      {"unknown widget", [] {}, {{"_s", "click"}, {"_w", "w999"}}},
      {"argument that does not convert", [] {}, {{"_s", "js:pick"}, {"_w", app_.root()->id()}, {"_a1", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    ParameterList parameters = c.parameters;
    parameters.emplace_back("v." + field_->id(), "ignored");
    dispatch(parameters);
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(picked, "");
    button_->show();
    app_.root()->enable();
  }
  // A detached field takes no value either.
  std::string before = field_->text();
  auto detached = field_->removeFromParent();
  dispatch({{"_s", "sync"}, {"v." + detached->id(), "x"}});
  EXPECT_EQ(static_cast<WLineEdit*>(detached.get())->text(), before);
}

}  // namespace
}  // namespace webui
