// The operator clock on a plain application (no browser): its timers are driven by hand.
#include "qmk_indexview_clock.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>

#include <gtest/gtest.h>

namespace {

class OperatorClock : public testing::Test {
 protected:
  void Start() { clock_.Start(button_, 0, std::chrono::milliseconds(4000), std::chrono::milliseconds(5000)); }

  webui::WApplication app_{webui::WEnvironment()};
  webui::WPushButton* button_ = app_.root()->addNew<webui::WPushButton>("00:00");
  varn_fs tree_;
  varn_item* document_ = tree_.add_document();
  qmk_indexview_clock clock_{[this] { return document_; }};
};

// Each tick adds 4 seconds to the mode's property only, whatever was stored before.
TEST_F(OperatorClock, TicksAddFourSecondsToTheModesTime) {
  struct Case {
    int mode;
    const char* stored;  // nullptr: no property yet
    int ticks;
    const char* counted;
    const char* shown;
  };
  const Case cases[] = {
      {0, "0", 1, "4", "00:04"},   {0, nullptr, 2, "8", "00:08"},    {0, "3721", 1, "3725", "62:05"},
      {0, "abc", 1, "4", "00:04"}, {1, "5996", 1, "6000", "100:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + (c.stored ? c.stored : "none"));
    document_ = tree_.add_document();
    const std::string key = qmk_indexview_clock::TimeKey(c.mode);
    const std::string other = qmk_indexview_clock::TimeKey(1 - c.mode);
    if (c.stored) document_->set_FieldValue(key, c.stored, 0);
    document_->set_FieldValue(other, "7", 0);
    auto* button = app_.root()->addNew<webui::WPushButton>("00:00");
    qmk_indexview_clock clock([this] { return document_; });
    clock.Start(button, c.mode, std::chrono::milliseconds(4000), std::chrono::milliseconds(5000));
    for (int tick = 0; tick < c.ticks; ++tick) clock.Tick();
    EXPECT_EQ(document_->get_FieldValue(key, ""), c.counted);
    EXPECT_EQ(document_->get_FieldValue(other, ""), "7");
    EXPECT_EQ(button->text(), c.shown);
    EXPECT_TRUE(clock.running());
  }
  EXPECT_EQ(qmk_indexview_clock::TimeKey(0), "varn_operator_time_sc");
  EXPECT_EQ(qmk_indexview_clock::TimeKey(1), "varn_editor_time_sc");
}

// The first idle check after an activity only clears the count; the second pauses the clock,
// and the next activity starts it again. The button's clicks stop and start it without
// counting as activity. The paused look goes with the state at every step.
TEST_F(OperatorClock, TwoIdleChecksWithoutActivityPauseIt) {
  Start();
  struct Step {
    const char* label;
    void (qmk_indexview_clock::*action)();
    bool running;
  };
  const Step steps[] = {
      {"activity", &qmk_indexview_clock::Activity, true},
      {"first idle check", &qmk_indexview_clock::IdleCheck, true},
      {"second idle check", &qmk_indexview_clock::IdleCheck, false},
      {"activity again", &qmk_indexview_clock::Activity, true},
      {"click", &qmk_indexview_clock::StartStop, false},
      {"second click", &qmk_indexview_clock::StartStop, true},
      {"idle check after the clicks", &qmk_indexview_clock::IdleCheck, true},
      {"the clicks were no activity", &qmk_indexview_clock::IdleCheck, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    (clock_.*step.action)();
    EXPECT_EQ(clock_.running(), step.running);
    EXPECT_EQ(button_->hasStyleClass("btn-warning"), !step.running);
  }
}

// Without a document a tick touches nothing, not even the timer; while the page switch holds
// the lock a tick is left out and the clock runs on.
TEST_F(OperatorClock, TicksWithoutDocumentOrDuringAPageSwitchCountNothing) {
  Start();
  clock_.Stop();
  varn_item* shown = document_;
  document_ = nullptr;
  clock_.Tick();
  EXPECT_FALSE(clock_.running());
  document_ = shown;
  {
    std::lock_guard<std::mutex> switching(clock_.time_lock());
    clock_.Tick();
  }
  EXPECT_EQ(document_->get_FieldValue(qmk_indexview_clock::TimeKey(0), "none"), "none");
  EXPECT_EQ(button_->text(), "00:00");
  EXPECT_TRUE(clock_.running());
  clock_.Tick();
  EXPECT_EQ(document_->get_FieldValue(qmk_indexview_clock::TimeKey(0), "none"), "4");
}

}  // namespace
