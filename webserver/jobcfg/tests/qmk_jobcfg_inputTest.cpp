#include <webserver/jobcfg/qmk_jobcfg_input.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using OnRule = qmk_jobcfg_input::OnRule;

// The upload switches read the integer at the start; the separation override, the PDF, hot
// folder and mail switches want exactly "1".
TEST(qmk_jobcfg_inputTest, SwitchesShowOnByTheirRule) {
  const struct {
    const char* stored;
    bool leading_one;
    bool exactly_one;
  } cases[] = {{"1", true, true},    {"01", true, false}, {"1 ", true, false}, {"true", false, false},
               {"10", false, false}, {"0", false, false}, {"", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(qmk_jobcfg_input::ShowsOn(c.stored, OnRule::leading_one), c.leading_one) << '"' << c.stored << '"';
    EXPECT_EQ(qmk_jobcfg_input::ShowsOn(c.stored, OnRule::exactly_one), c.exactly_one) << '"' << c.stored << '"';
  }
}

// A stored code shows its entry ("extract" and any unknown text show "Extraer imágenes"); an
// entry stores its code.
TEST(qmk_jobcfg_inputTest, ImageExtractionListMapsCodesAndEntries) {
  const std::pair<const char*, const char*> shown[] = {{"convert", "Convertir a imagen"},
                                                       {"auto", "Detectar automáticamente"},
                                                       {"extract", "Extraer imágenes"},
                                                       {"cv_to_img", "Extraer imágenes"},
                                                       {"", "Extraer imágenes"}};
  for (const auto& [stored, entry] : shown)
    EXPECT_STREQ(qmk_jobcfg_input::kImageExtractionEntries[qmk_jobcfg_input::ImageExtractionEntry(stored)], entry)
        << stored;
  const char* codes[] = {"convert", "extract", "auto"};
  for (int entry = 0; entry < 3; ++entry) EXPECT_EQ(qmk_jobcfg_input::ImageExtractionCode(entry), codes[entry]);
}

}  // namespace
