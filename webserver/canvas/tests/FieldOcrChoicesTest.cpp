// How the capture-zone dialogs map their choices to stored codes and show a reading.

#include <webserver/canvas/FieldOcrChoices.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Spanish texts stand for themselves; a second language shows the mapping goes by the
// translation, not by the key.
std::string Spanish(const std::string& text) { return text; }
// Only these four keys have a translation and everything else comes back unchanged. A helper given
// English therefore has to compare with the translated text: "Current" is matched while "Actual"
// is not.
std::string English(const std::string& text) {
  if (text == "Primera") return "First";
  if (text == "Actual") return "Current";
  if (text == "Buscar fecha") return "Find date";
  if (text == "Cualquier carácter") return "Any character";
  return text;
}

// The bounds sit between 49 and 50 and between 80 and 81: up to 49 is danger, 50 to 80 is warning,
// 81 and above is success. A confidence that is empty counts as success, while one that is not a
// number gets the same style as 0.
TEST(FieldOcrChoices, ConfidenceStyles) {
  struct Case {
    const char* confidence;
    const char* style;
  } cases[] = {{"49", "danger"}, {"50", "warning"}, {"80", "warning"},  {"81", "success"},
               {"", "success"},  {"x", "danger"},   {"100", "success"}, {"0", "danger"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confidence);
    EXPECT_EQ(field_ocr::ConfidenceStyle(c.confidence), c.style);
  }
}

// The limit is inclusive: 40 characters pass unchanged, and the 41st is replaced by three dots, so
// a shortened value is 43 characters long.
TEST(FieldOcrChoices, ValuesAreCutAfterFortyCharacters) {
  const std::string forty(40, 'a');
  EXPECT_EQ(field_ocr::ShortValue(forty), forty);
  EXPECT_EQ(field_ocr::ShortValue(forty + "b"), forty + "...");
  EXPECT_EQ(field_ocr::ShortValue(""), "");
  // Characters, not bytes: 41 "ñ" are cut after 40 of them.
  std::string enies;
  for (int i = 0; i < 41; ++i) enies += "ñ";
  // Each "ñ" takes two bytes in UTF-8, so 40 of them are the first 80 bytes. Cutting by bytes
  // would keep only 20 letters, or split one in half at an odd length.
  EXPECT_EQ(field_ocr::ShortValue(enies), enies.substr(0, 80) + "...");
}

// Rule 0 is the first page, 1 the last, and a negative number names one page, so choosing the
// current page while on page 3 stores -3. Positive rules the dialog does not know, such as 2 or
// 99999, are shown as the first page.
TEST(FieldOcrChoices, PageChoiceMapsToTheZonePageRule) {
  struct Case {
    int rule;
    const char* text;
  } shown[] = {{0, "Primera"}, {1, "Última"}, {-3, "Actual"}, {2, "Primera"}, {99999, "Primera"}};
  for (const Case& c : shown) EXPECT_EQ(field_ocr::PageText(c.rule, Spanish), c.text) << c.rule;
  struct Stored {
    const char* text;
    int current_page, stored, rule;
  } stored[] = {{"Primera", 3, -2, 0},
                {"Última", 3, 0, 1},
                {"Actual", 3, 0, -3},
                {"Vinculado a trigger", 3, -2, -2},
                {"", 3, 1, 1}};
  // An empty text keeps the stored rule (1 stays 1), so a dialog closed without a choice does not
  // change the zone. A recognised choice replaces it, as "Primera" turns -2 into 0.
  for (const Stored& c : stored)
    EXPECT_EQ(field_ocr::PageRuleOfText(c.text, c.current_page, c.stored, Spanish), c.rule) << c.text;
  EXPECT_EQ(field_ocr::PageRuleOfText("Current", 3, 0, English), -3);
  EXPECT_EQ(field_ocr::PageRuleOfText("Actual", 3, 0, English), 0);  // an untranslated text is none
  EXPECT_EQ(field_ocr::PageItems(English)[0], "First");
}

// The list kind is left out of the choices although its code "4" can be stored. That is why "4"
// has an empty label, and why the way back must treat an empty text as "keep what is stored".
TEST(FieldOcrChoices, KindChoiceMapsToTheStoredCode) {
  const auto items = field_ocr::KindItems(Spanish);
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items.front(), "Cualquier texto");
  EXPECT_EQ(std::count(items.begin(), items.end(), "Buscar valor de una lista"), 0);
  struct Shown {
    const char* code;
    const char* label;
  } shown[] = {{"", "Cualquier texto"},
               {"6", "Cualquier texto"},
               {"0", "Buscar fecha"},
               {"5", "Buscar máscara"},
               {"11", "Buscar importe, siempre con cuatro decimales"},
               {"4", ""},
               {"42", "Buscar fecha"}};
  // An empty code reads like "6", any text, but an unknown code such as "42" is shown with the
  // label of code "0".
  for (const Shown& c : shown) EXPECT_EQ(field_ocr::KindLabel(c.code, Spanish), c.label) << c.code;
  struct Stored {
    const char* text;
    const char* stored;
    const char* code;
  } stored[] = {{"Cualquier texto", "0", "6"},
                {"Buscar importe, ',' (coma) como separador decimal", "6", "8"},
                {"", "4", "4"},  // no kind chosen: the stored list kind stays
                {"otra cosa", "2", "2"}};
  for (const Stored& c : stored) EXPECT_EQ(field_ocr::KindCode(c.text, c.stored, Spanish), c.code) << c.text;
  // A capture-table column stores any text for no kind chosen; a text of no kind keeps it.
  const Stored column[] = {{"", "4", "6"}, {"", "", "6"}, {"Cualquier texto", "2", "6"}, {"otra cosa", "2", "2"}};
  // The two functions part ways only on the empty text: with "4" stored, KindCode answers "4" and
  // KindCodeOrAnyText answers "6". An unknown text such as "otra cosa" keeps the stored "2" in
  // both.
  for (const Stored& c : column)
    EXPECT_EQ(field_ocr::KindCodeOrAnyText(c.text, c.stored, Spanish), c.code) << c.text << " " << c.stored;
  // The stored code is "6", so the answer "0" can only come from matching the translated label.
  EXPECT_EQ(field_ocr::KindCode("Find date", "6", English), "0");
}

// The sizes and positions checked here pin the order of the lists, since callers can pick entries
// by index.
TEST(FieldOcrChoices, HelpListsAndEngines) {
  EXPECT_EQ(field_ocr::CharacterSetItems(Spanish).size(), 16u);
  EXPECT_EQ(field_ocr::CharacterSetItems(English).front(), "Any character");
  EXPECT_EQ(field_ocr::CharacterSetItems(Spanish)[12], "0123456789!\"$€¡'¿?=)(/&%{}[]");
  EXPECT_EQ(field_ocr::CharacterSetText("*", English), "Any character");
  // Only the "*" set has a translated name, and it must survive the round trip. Other sets are
  // their own text and pass through unchanged.
  EXPECT_EQ(field_ocr::CharacterSetOfText("Any character", English), "*");
  EXPECT_EQ(field_ocr::CharacterSetOfText("0123456789", English), "0123456789");
  EXPECT_EQ(field_ocr::MaskItems().size(), 7u);
  const auto examples = field_ocr::ExpressionExamples();
  ASSERT_EQ(examples.size(), 8u);
  EXPECT_EQ(field_ocr::ExpressionOfExample(examples[1]), "\\d{10}");
  // Spaces around a typed expression are dropped, so it can go through the same function as a
  // picked example.
  EXPECT_EQ(field_ocr::ExpressionOfExample("  ^A+$  "), "^A+$");
  struct Row {
    const char* description;
    int row;
  } rows[] = {{"Varnex OCR", 0},    {"Nuance", 1}, {"Tesseract", 2}, {"PDF Text", 3},
              {"MarkDetection", 4}, {"Otro", 0},   {"", 0}};
  // A description that names no engine, or an empty one, falls back to row 0.
  for (const Row& c : rows) EXPECT_EQ(field_ocr::EngineRowOfDescription(c.description), c.row) << c.description;
  EXPECT_FALSE(field_ocr::EngineRows()[1].installed);
  std::vector<std::string> own;
  for (const field_ocr::EngineRow& row : field_ocr::EngineRows())
    if (row.own) own.push_back(row.label);
  // The list follows the order of the rows, so this also fixes Tesseract, PDF Text and
  // MarkDetection at rows 2, 3 and 4.
  EXPECT_EQ(own, (std::vector<std::string>{"Tesseract", "PDF Text", "MarkDetection"}));
  EXPECT_STREQ(field_ocr::EngineRows()[3].engine, "varn_ascii2hocr");
}

// Empty and "false" look the same, as off, while a background mode that is not known gets neither
// caption nor icon instead of passing for off. The stroke button puts the level in its caption and
// both the operation and the level in the icon's file name: "dilate" with "1" gives
// text_dilate_1.png.
TEST(FieldOcrChoices, TreatmentButtonsShowTheStoredState) {
  EXPECT_EQ(field_ocr::FitLook("true").caption, "ON");
  EXPECT_TRUE(field_ocr::FitLook("true").checked);
  EXPECT_EQ(field_ocr::FitLook("").icon, "qmv/icons_o/csm32x32/selection.png");
  EXPECT_EQ(field_ocr::BackgroundModeLook("", Spanish).caption, "Fondo OFF");
  EXPECT_EQ(field_ocr::BackgroundModeLook("false", Spanish).icon, field_ocr::BackgroundModeLook("", Spanish).icon);
  EXPECT_EQ(field_ocr::BackgroundModeLook("GAUSSIAN", Spanish).icon, "qmv/icons_o/csm32x32/back_threshold_gaus.png");
  EXPECT_EQ(field_ocr::BackgroundModeLook("raro", Spanish).caption, "");
  EXPECT_EQ(field_ocr::BackgroundModeLook("raro", Spanish).icon, "");
  EXPECT_EQ(field_ocr::BackgroundFilterLook("true").icon, "qmv/icons_o/csm32x32/noise_on.png");
  EXPECT_EQ(field_ocr::StrokeLook("erode", "2").caption, "[2]");
  EXPECT_EQ(field_ocr::StrokeLook("dilate", "1").icon, "qmv/icons_o/csm32x32/text_dilate_1.png");
}

}  // namespace
