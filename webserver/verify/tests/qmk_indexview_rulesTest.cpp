/*
 * Checks the decisions and texts of the index view as plain functions: which steps to run again,
 * whether a batch can be finished, how document states are counted, and what the operator reads.
 * Each test feeds literal values and compares the result, so no batch, database or screen is
 * needed. CountStates is the one link between them, as its grouped counts are what the finish
 * button's text is built from. Translated texts go through a function that returns its input, so
 * the expected strings are the untranslated ones.
 */
#include "qmk_indexview_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace qmk_indexview_rules;

TEST(qmk_indexview_rules, ReprocessStepsByCause) {
  const std::string version = "PRETRIGGERS;TYPEDETECT;FIELDREAD;PATTERNREAD";
  const std::string key = "PATTERNBTREAD;PRETRIGGERS;TYPEDETECT;FIELDREAD;PATTERNREAD";
  // Each stale cause adds its own list of steps, the version's first. When both hold, the lists
  // are joined as they are, repeats included, and each gets its own LANG_DETECT in front. The
  // language flag alone asks for nothing, because it only extends a list that is already needed.
  struct Case {
    bool version_stale, key_stale, lang;
    std::string steps;
  } cases[] = {
      {false, false, false, ""},
      {false, false, true, ""},
      {true, false, false, version},
      {true, false, true, "LANG_DETECT;" + version},
      {false, true, false, key},
      {false, true, true, "LANG_DETECT;" + key},
      {true, true, false, version + ";" + key},
      {true, true, true, "LANG_DETECT;" + version + ";LANG_DETECT;" + key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    EXPECT_EQ(ReprocessSteps(c.version_stale, c.key_stale, c.lang), c.steps);
  }
}

TEST(qmk_indexview_rules, StoredVersionIsStaleWhenItDiffersOrWasNeverSet) {
  // The test is for a difference, not for age: a stored 4 against version 3 is stale too. "-1"
  // stands for never set and is stale even when the current version is -1, and text that is not a
  // number is stale as well.
  const std::tuple<const char*, int, bool> cases[] = {
      {"3", 3, false}, {"2", 3, true}, {"-1", 3, true}, {"-1", -1, true}, {"", 1, true}, {"x", 1, true}, {"4", 3, true},
  };
  for (const auto& [stored, version, stale] : cases) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(VersionStale(stored, version), stale);
  }
}

TEST(qmk_indexview_rules, FinishDecisionByCounters) {
  using Counters = std::map<std::string, int>;
  // The questions are asked in a fixed order. Documents in manual entry come first, then those to
  // review or process, and only then the errors: 3 errors with a document still to process give
  // reprocess, not a refusal. The refuse flag only chooses between refusing and asking, so it
  // changes nothing when there are no errors.
  struct Case {
    Counters counters;
    int errors;
    bool refuse;
    FinishStep step;
  } cases[] = {
      {{{"manual_index", 1}, {"toreview", 1}}, 0, false, FinishStep::index_first},
      {{{"toreview", 1}, {"user_indexed", 2}}, 0, false, FinishStep::reprocess},
      {{{"toprocess", 1}}, 3, true, FinishStep::reprocess},
      {{{"toreprocess", 2}}, 0, false, FinishStep::reprocess},
      // Documents to configure alone do not hold the batch back.
      {{{"toconfigure", 1}, {"user_indexed", 1}}, 0, false, FinishStep::release},
      {{{"user_indexed", 2}}, 1, true, FinishStep::errors_refused},
      {{{"user_indexed", 2}}, 1, false, FinishStep::errors_ask},
      {{{"user_indexed", 1}, {"system_indexed", 1}}, 0, true, FinishStep::release},
      {{}, 0, false, FinishStep::release},
  };
  for (const Case& c : cases) EXPECT_EQ(DecideFinish(c.counters, c.errors, c.refuse), c.step);
  // Zero, an empty text and text that is not a number all mean export; the other numbers, negative
  // ones included, ask for approval.
  const std::pair<const char*, const char*> statuses[] = {
      {"0", "ready_to_export"},   {"", "ready_to_export"},    {"x", "ready_to_export"},
      {"1", "ready_to_approval"}, {"2", "ready_to_approval"}, {"-1", "ready_to_approval"},
  };
  for (const auto& [param, status] : statuses) EXPECT_EQ(FinishedStatus(param), status) << param;
}

TEST(qmk_indexview_rules, StateCountsGroupTheDocumentStates) {
  // The groups are sums: configure is 1 to review plus 3 to configure, to_process is 4 plus 5, and
  // in_process is those two groups together, 4 + 9 = 13. Manual documents stay out of in_process,
  // and the unknown state's 9 is counted nowhere.
  const StateCounts counts = CountStates(
      {{"manual_index", 2}, {"toreview", 1}, {"toconfigure", 3}, {"toreprocess", 4}, {"toprocess", 5}, {"x", 9}});
  EXPECT_EQ(counts.manual, 2);
  EXPECT_EQ(counts.configure, 4);
  EXPECT_EQ(counts.to_process, 9);
  EXPECT_EQ(counts.in_process, 13);
}

TEST(qmk_indexview_rules, ClockAndStoredSeconds) {
  // Minutes are not carried into hours: 3725 seconds are 62 minutes and 5 seconds, and from 6000
  // on the minutes take three digits.
  const std::pair<int, const char*> clocks[] = {
      {0, "00:00"}, {4, "00:04"}, {65, "01:05"}, {3725, "62:05"}, {6000, "100:00"}};
  for (const auto& [seconds, text] : clocks) EXPECT_EQ(ClockText(seconds), text);
  // The whole text must be a number: "7s" gives 0, not 7.
  const std::pair<const char*, int> stored[] = {{"0", 0}, {"12", 12}, {"", 0}, {"abc", 0}, {"7s", 0}};
  for (const auto& [text, seconds] : stored) EXPECT_EQ(StoredSeconds(text), seconds) << text;
}

TEST(qmk_indexview_rules, StatusTexts) {
  const Translate same = [](const std::string& text) { return text; };
  // The number to index is the third argument, 3 here, and not the 2 manual documents in the
  // counts; the 1 in process comes from the document to review. With nothing to index or in
  // process the button offers to finish the batch instead.
  EXPECT_EQ(SimpleFinishText(same, CountStates({{"manual_index", 2}, {"toreview", 1}}), 3),
            "Finalizar\r\nindexación\r\n(3 para indexar,\r\n1 en proceso)");
  EXPECT_EQ(SimpleFinishText(same, CountStates({{"user_indexed", 2}}), 0), "Finalizar\r\nlote\r\n(0 para indexar)");
  // The prefix goes before both image paths. The last argument set to true leaves out the split
  // icon after the number.
  EXPECT_EQ(StatusBarText("qmv/", "icons_o/16x16/error.png", 2, false),
            "<img src='qmv/icons_o/16x16/error.png'/>2<img src='qmv/icons/16x16/vertical_split.png'/>");
  EXPECT_EQ(StatusBarText("qmv/", "icons_o/16x16/documents_empty.png", 5, true),
            "<img src='qmv/icons_o/16x16/documents_empty.png'/>5");
  // Both placeholder styles, {1} and %d, are replaced.
  EXPECT_EQ(WithArgument("{1} documento(s)", "4"), "4 documento(s)");
  EXPECT_EQ(WithArgument("%d notas", "3"), "3 notas");
}

// Only a document in manual entry waits for the operator: one waiting for review or
// configuration leaves nothing to index.
TEST(qmk_indexview_rules, ReadyToIndexIsManualEntryOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"manual_index", true},
      {"toreview", false},
      {"toconfigure", false},
      {"toreprocess", false},
      {"toprocess", false},
      {"user_indexed", false},
      {"", false},
  };
  for (const auto& [status, ready] : cases) EXPECT_EQ(ReadyToIndex(status), ready) << status;
}

// The person reads what is being done, never a step's name or an item's id.
TEST(qmk_indexview_rules, ProcessingStepTextNamesWhatIsDone) {
  // Only the first word is looked up; an id, a number or nothing may follow it. Both pattern steps
  // share one text, and a step without an entry gets the general one, so a new step never shows
  // its raw name.
  const std::pair<const char*, const char*> cases[] = {
      {"TYPEDETECT AD86F2A3-1C2B-4D5E-8F90-0123456789AB", "Detectando el tipo de documento"},
      {"FIELDREAD {AD86F2A3-1C2B-4D5E-8F90-0123456789AB}", "Leyendo los campos"},
      {"OCR 7", "Leyendo el texto de las páginas"},
      {"PATTERNBTREAD x", "Buscando los Zaredor-Udu"},
      {"PATTERNREAD x", "Buscando los Zaredor-Udu"},
      {"XGRIDREAD", "Leyendo las tablas de captura"},
      {"NEWSTEP 12", "Procesando"},
      {"", "Procesando"},
  };
  for (const auto& [core, shown] : cases) EXPECT_EQ(ProcessingStepText(core), shown) << core;
}

}  // namespace
