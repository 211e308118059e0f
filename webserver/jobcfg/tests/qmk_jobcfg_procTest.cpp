/*
 * Checks the functions that turn ticked processing steps into the stored text and back, and those
 * that map list entries to numeric codes. Ticks are held as one flag for each position of
 * kStepCodes, so the helpers below let the tests name steps by code instead of by position.
 */
#include <webserver/jobcfg/qmk_jobcfg_proc.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Steps = std::array<bool, qmk_jobcfg_proc::kSteps>;

// The order of the given codes is lost, since each sets the flag at its own position. A code that
// kStepCodes lacks ticks nothing and raises no error.
Steps Ticked(std::initializer_list<const char*> codes) {
  Steps ticked{};
  for (const char* code : codes)
    for (int i = 0; i < qmk_jobcfg_proc::kSteps; ++i)
      if (std::string(qmk_jobcfg_proc::kStepCodes[i]) == code) ticked[i] = true;
  return ticked;
}

// The text that the ticks of a stored text give after a click on one more step.
std::string AfterTicking(const std::string& stored, const char* code) {
  // Unknown codes have no flag to live in, so they vanish here: "XGRIDREAD;CROP;FOO" with DESKEW
  // sets flags 0, 1 and 11, which give "CROP;DESKEW;XGRIDREAD".
  Steps ticked{};
  for (int i = 0; i < qmk_jobcfg_proc::kSteps; ++i)
    ticked[i] = qmk_jobcfg_proc::StepChosen(stored, qmk_jobcfg_proc::kStepCodes[i]) ||
                std::string(qmk_jobcfg_proc::kStepCodes[i]) == code;
  return qmk_jobcfg_proc::ProcessingText(ticked);
}

TEST(qmk_jobcfg_procTest, TheTextJoinsTheTickedStepsInStepOrder) {
  // The last case lists twelve flags by hand; if a step were added, the missing initialiser would
  // be false and the new step would stay unticked.
  const std::pair<Steps, const char*> cases[] = {
      {Ticked({}), ""},
      {Ticked({"CROP"}), "CROP"},
      {Ticked({"XGRIDREAD", "CROP"}), "CROP;XGRIDREAD"},
      {Ticked({"CROP", "TYPEDETECT", "XGRIDREAD"}), "CROP;TYPEDETECT;XGRIDREAD"},
      {Ticked({"PATTERNREAD", "PRETRIGGERS", "FIELDREAD", "LANG_DETECT"}),
       "LANG_DETECT;PRETRIGGERS;FIELDREAD;PATTERNREAD"},
      {Steps{true, true, true, true, true, true, true, true, true, true, true, true},
       "CROP;DESKEW;IMGPREPRO;OCR;LANG_DETECT;PRETRIGGERS;PATTERNBTREAD;TYPESPLIT;TYPEDETECT;FIELDREAD;PATTERNREAD;"
       "XGRIDREAD"},
  };
  for (const auto& [ticked, text] : cases) EXPECT_EQ(qmk_jobcfg_proc::ProcessingText(ticked), text);
}

TEST(qmk_jobcfg_procTest, AStoredTextTicksTheStepsItNamesAndLosesUnknownCodesAtTheFirstClick) {
  // The stored order is deliberately not the step order, so the results below also show that the
  // text is sorted anew.
  const std::string stored = "XGRIDREAD;CROP;FOO";
  for (int i = 0; i < qmk_jobcfg_proc::kSteps; ++i) {
    const std::string code = qmk_jobcfg_proc::kStepCodes[i];
    EXPECT_EQ(qmk_jobcfg_proc::StepChosen(stored, code.c_str()), code == "CROP" || code == "XGRIDREAD") << code;
    // No code is part of another: each finds only itself in the full text.
    EXPECT_TRUE(qmk_jobcfg_proc::StepChosen(code, code.c_str()));
  }
  EXPECT_FALSE(qmk_jobcfg_proc::StepChosen("", "CROP"));
  EXPECT_EQ(AfterTicking(stored, "DESKEW"), "CROP;DESKEW;XGRIDREAD");
  EXPECT_EQ(AfterTicking("", "CROP"), "CROP");
  EXPECT_EQ(AfterTicking("CROP", "XGRIDREAD"), "CROP;XGRIDREAD");
  EXPECT_EQ(AfterTicking("CROP;XGRIDREAD", "TYPEDETECT"), "CROP;TYPEDETECT;XGRIDREAD");
}

TEST(qmk_jobcfg_procTest, PrecisionAndConfidenceListsMapTheirCodesBothWays) {
  struct Case {
    // A reference to the list under test, which must have exactly three entries to bind.
    const std::array<qmk_jobcfg_proc::CodeItem, 3>& items;
    const char* text;
    int code;
    int position;
  };
  // Precision codes run against their positions (3 stands at 0, 1 at 2), so a position cannot be
  // taken from the code by arithmetic and has to be looked up.
  const Case cases[] = {
      {qmk_jobcfg_proc::kPrecisionItems, "Fast", 3, 0},
      {qmk_jobcfg_proc::kPrecisionItems, "Balance", 2, 1},
      {qmk_jobcfg_proc::kPrecisionItems, "Precise", 1, 2},
      {qmk_jobcfg_proc::kConfidenceItems, "Auto", 1000, 0},
      {qmk_jobcfg_proc::kConfidenceItems, "Medium level", 1001, 1},
      {qmk_jobcfg_proc::kConfidenceItems, "High level", 1002, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qmk_jobcfg_proc::ItemOfCode(c.items, c.code), c.position) << c.text;
    EXPECT_EQ(qmk_jobcfg_proc::CodeOfItem(c.items, c.text), c.code) << c.text;
  }
  // A number no entry stands for, and a text no entry has.
  for (int code : {0, 4, 999, 1003}) {
    EXPECT_EQ(qmk_jobcfg_proc::ItemOfCode(qmk_jobcfg_proc::kPrecisionItems, code), -1) << code;
    EXPECT_EQ(qmk_jobcfg_proc::ItemOfCode(qmk_jobcfg_proc::kConfidenceItems, code), -1) << code;
  }
  // Codes and texts of the other list are unknown as well: 1000 and "Auto" exist only among the
  // confidence items, so the precision list answers -1.
  EXPECT_EQ(qmk_jobcfg_proc::ItemOfCode(qmk_jobcfg_proc::kPrecisionItems, 1000), -1);
  EXPECT_EQ(qmk_jobcfg_proc::CodeOfItem(qmk_jobcfg_proc::kPrecisionItems, "Auto"), -1);
  EXPECT_EQ(qmk_jobcfg_proc::CodeOfItem(qmk_jobcfg_proc::kConfidenceItems, "balance"), -1);
}

}  // namespace
