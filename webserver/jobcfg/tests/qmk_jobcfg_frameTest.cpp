/*
 * Pins the helpers of the job configuration pages: which stored texts count as a switch that is
 * on, the exact wording of activity descriptions, and the escaping in headings and bold lines.
 */
#include <webserver/jobcfg/qmk_jobcfg_frame.h>

#include <webui/WText.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A switch shows on only when the integer at the start of its stored text is 1.
TEST(qmk_jobcfg_frameTest, ASwitchIsOnOnlyWhenItsTextStartsWithTheNumberOne) {
  // Leading blanks, zeros, a plus sign and trailing letters do not matter, but the whole number
  // counts: "11" is eleven and so off. A text with no number at its start, such as "abc1" or "",
  // is off too.
  const std::pair<const char*, bool> cases[] = {
      {"1", true},   {" 1", true}, {"01", true},    {"1abc", true}, {"+1", true},    {"0", false},   {"2", false},
      {"11", false}, {"", false},  {"true", false}, {"-1", false},  {"abc1", false}, {"yes", false},
  };
  for (const auto& [stored, on] : cases) EXPECT_EQ(qmk_jobcfg_is_on(stored), on) << '"' << stored << '"';
}

TEST(qmk_jobcfg_frameTest, ActivityDescriptionsOfSettingsAndOverrides) {
  EXPECT_EQ(qmk_jobcfg_setting_text("job_types_analysis", "Balance"), "job_types_analysis set to Balance");
  EXPECT_EQ(qmk_jobcfg_setting_text("processing options", ""), "processing options set to ");
  // The new value is passed before the previous one.
  EXPECT_EQ(qmk_jobcfg_override_text("job_admin_email", "b@example.org", "a@example.org"),
            "item job_admin_email set to (b@example.org), previous value (a@example.org)");
  EXPECT_EQ(qmk_jobcfg_override_text("job_admin_email", "", ""), "item job_admin_email set to (), previous value ()");
}

TEST(qmk_jobcfg_frameTest, HeadingsAndBoldLinesEscapeTheirTexts) {
  // Only the caption is escaped; the icon's tag stays markup.
  EXPECT_EQ(qmk_jobcfg_heading("qmv/icons/24x24/rubberstamp.png", "Fase <final>")->text(),
            "<h4><img src='qmv/icons/24x24/rubberstamp.png'/>Fase &lt;final&gt;</h4>");
  EXPECT_EQ(qmk_jobcfg_bold_line("A & B")->text(), "<strong>A &amp; B</strong>");
}

}  // namespace
