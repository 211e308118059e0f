/*
 * Registers a maker function for one screen slot and checks that creating that slot runs it, while
 * slots without a maker give null.
 */
#include "qmk_screen.h"

#include <gtest/gtest.h>

namespace {

class CountingScreen : public qmk_screen {
 public:
  explicit CountingScreen(int argument_seen) : seen_(argument_seen) {}
  int BuildView(webui::WVBoxLayout*, int argument) override { return argument + seen_; }

 private:
  int seen_;
};

TEST(qmk_screen, RegisteredSlotsBuildTheirOwnControllerAndOthersNone) {
  qmk_register_screen(qmk_screen_slot::reports, [] { return std::make_unique<CountingScreen>(1); });
  auto screen = qmk_create_screen(qmk_screen_slot::reports);
  ASSERT_NE(screen, nullptr);
  // 2 from the call plus 1 from the maker gives 3; the layout is not used, so null will do.
  EXPECT_EQ(screen->BuildView(nullptr, 2), 3);
  EXPECT_EQ(qmk_create_screen(qmk_screen_slot::reports_saved_views), nullptr);
  EXPECT_EQ(qmk_create_screen(qmk_screen_slot::count), nullptr);
}

}  // namespace
