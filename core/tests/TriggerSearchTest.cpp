// The trigger finder's rules on a page's words: fuzzy text with its limits, the search
// areas, the page's reading order and expressions run under PCRE2's limits.
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/ocr/TriggerSearch.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TriggerSearchTest, FuzzyFindToleratesTheAllowedEditsOnly) {
  struct Case {
    const char* text;
    const char* needle;
    int edits;
    bool word_start;
    bool found;
    const char* match;
  } cases[] = {
      {"Invoice No: INV123", "invoice", 0, false, true, "Invoice"},  // case folded
      {"Invoice No: INV123", "Invoce", 1, false, true, "Invoice"},   // one letter missing
      {"Invoice No: INV123", "Invoce", 0, false, false, ""},
      {"Amount due 12.00", "Amaunt due", 1, false, true, "Amount due"},  // over two words
      {"Subtotal 40.00", "total", 0, false, true, "total"},              // inside a word
      {"Subtotal 40.00", "total", 0, true, false, ""},                   // not at a word's start
      {"Sub total 40.00", "total", 0, true, true, "total"},
      {"ACME SUPPLIES LTD", "ACME SUPPLY LTD", 3, false, true, "ACME SUPPLIES LTD"},
      {"ACME SUPPLIES LTD", "ACME SUPPLY LTD", 2, false, false, ""},
      {"abc", "", 3, false, false, ""},
      {"please order delivery", "Dear", 1, false, false, ""},  // inexact: whole words only
      {"Dear client", "Deer", 1, false, true, "Dear"},
  };
  for (const Case& c : cases) {
    size_t begin = 0, end = 0;
    const bool found = TriggerSearch::FuzzyFind(c.text, c.needle, c.edits, c.word_start, begin, end);
    EXPECT_EQ(found, c.found) << c.text << " / " << c.needle;
    if (found && c.found) EXPECT_EQ(std::string(c.text).substr(begin, end - begin), c.match) << c.needle;
  }
  // A short text is never found with as many edits as it has letters.
  EXPECT_EQ(TriggerSearch::AllowedEdits(5, 3), 1);
  EXPECT_EQ(TriggerSearch::AllowedEdits(1, 2), 0);
  EXPECT_EQ(TriggerSearch::AllowedEdits(2, 20), 2);
  EXPECT_EQ(TriggerSearch::AllowedEdits(-1, 20), 0);
}

// Words of a page at 254 dpi (10 pixels a millimetre): a header line at 20 mm, a label and
// its value at 100 mm, a second column at 150 mm.
std::vector<varn_hocr_word> PageWords() {
  auto word = [](const char* text, int left_mm, int top_mm, int width_mm) {
    return varn_hocr_word{text, left_mm * 10, top_mm * 10, (left_mm + width_mm) * 10, (top_mm + 4) * 10, ""};
  };
  // Out of reading order on purpose: the finder orders lines and words itself.
  return {word("TRADING", 60, 20, 25),  word("NORTHWIND", 20, 20, 35), word("Total:", 20, 100, 15),
          word("1234.50", 40, 100, 20), word("Page", 150, 100, 12),    word("2", 165, 100, 3),
          word("Total:", 150, 250, 15)};
}

C_Varnex_Shared_OCR_Trigger Trigger(const std::string& text, int area, std::array<float, 4> zone) {
  C_Varnex_Shared_OCR_Trigger trigger;
  trigger.trigger_name = "T";
  trigger.trigger_textexist = text;
  trigger.trigger_area = area;
  trigger.trigger_zone = zone;
  return trigger;
}

TEST(TriggerSearchTest, AreasLimitWhereTheTextIsLookedFor) {
  const std::vector<varn_hocr_word> words = PageWords();
  const TriggerSearch search(words, 254);
  struct Case {
    const char* text;
    int area;
    std::array<float, 4> zone;
    bool found;
    cv::Rect rect;
  } cases[] = {
      {"NORTHWIND TRADING", kTriggerAreaSelected, {15, 15, 90, 28}, true, {200, 200, 650, 40}},
      {"NORTHWIND TRADING", kTriggerAreaSelected, {15, 15, 50, 28}, false, {}},         // TRADING outside
      {"Total:", kTriggerAreaNearWord, {30, 95, 40, 105}, true, {200, 1000, 150, 40}},  // 2.5 mm off
      {"Total:", kTriggerAreaSelected, {30, 95, 40, 105}, false, {}},
      {"Total:", kTriggerAreaNearWord, {100, 240, 120, 250}, false, {}},  // 30 mm away
      {"Total:", kTriggerAreaWide, {100, 240, 120, 250}, true, {1500, 2500, 150, 40}},
      {"Total:", kTriggerAreaColumn, {150, 10, 160, 20}, true, {1500, 2500, 150, 40}},
      {"Total:", kTriggerAreaPage, {0, 0, 1, 1}, true, {200, 1000, 150, 40}},  // the first in reading order
      {"Page 2", kTriggerAreaPage, {0, 0, 1, 1}, true, {1500, 1000, 180, 40}},
  };
  for (const Case& c : cases) {
    const TriggerHit hit = search.Find(Trigger(c.text, c.area, c.zone));
    EXPECT_EQ(hit.found, c.found) << c.text << " area " << c.area;
    if (c.found) EXPECT_EQ(hit.rect, c.rect) << c.text << " area " << c.area;
    EXPECT_TRUE(hit.error.empty());
  }
}

TEST(TriggerSearchTest, ExpressionsMatchLinesAndBadOnesAreReported) {
  const std::vector<varn_hocr_word> words = PageWords();
  const TriggerSearch search(words, 254);
  C_Varnex_Shared_OCR_Trigger trigger = Trigger("", kTriggerAreaPage, {0, 0, 1, 1});
  trigger.trigger_regexpexist = "[0-9]+\\.[0-9]{2}";
  TriggerHit hit = search.Find(trigger);
  ASSERT_TRUE(hit.found);
  EXPECT_TRUE(hit.by_expression);
  EXPECT_EQ(hit.text, "1234.50");
  EXPECT_EQ(hit.rect, cv::Rect(400, 1000, 200, 40));

  trigger.trigger_regexpexist = "Total: (";
  hit = search.Find(trigger);
  EXPECT_FALSE(hit.found);
  EXPECT_NE(hit.error.find("Total: ("), std::string::npos) << hit.error;

  // A runaway expression ends at PCRE2's limit and is reported, it does not hang the pass.
  std::vector<varn_hocr_word> long_line{{std::string(40, 'a') + "!", 0, 0, 100, 10, ""}};
  trigger.trigger_regexpexist = "^(a+)+$";
  hit = TriggerSearch(long_line, 254).Find(trigger);
  EXPECT_FALSE(hit.found);
  EXPECT_FALSE(hit.error.empty());

  // Checked even on a page without words.
  trigger.trigger_regexpexist = "[";
  EXPECT_FALSE(TriggerSearch({}, 254).Find(trigger).error.empty());
  // A text is looked for before the expression.
  trigger = Trigger("Total", kTriggerAreaPage, {0, 0, 1, 1});
  trigger.trigger_regexpexist = "NORTH";
  EXPECT_FALSE(search.Find(trigger).by_expression);
}

}  // namespace
