/*
 * Checks the rules of a data-entry form as static functions on plain values: amounts typed as
 * expressions, combo entries, OCR confidence, source icons and shortened texts. For amounts,
 * HasExpressionOperator tells an expression from a signed number, EvaluateAmount reports none,
 * invalid or evaluated, and AmountValue gives the text to keep in each of these cases.
 */
#include <webserver/verify/varn_inputform_rules.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using rules = varn_inputform_rules;

TEST(varn_inputform_rules, ExpressionOperatorsAfterALeadingSign) {
  // A sign at the start belongs to the number, even behind a blank, so "-5" is no expression,
  // while the second sign in "-5-1" makes one.
  const std::pair<const char*, bool> cases[] = {
      {"10+5", true},  {"10 - 5", true}, {"2*3", true},    {"9/3", true}, {"-5", false}, {"+5", false},
      {" -5 ", false}, {"-5-1", true},   {"12,50", false}, {"", false},   {"+", false},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(rules::HasExpressionOperator(text), expected);
  }
}

TEST(varn_inputform_rules, AmountValueKeepsDecimalsAndSeparator) {
  struct Case {
    const char* text;
    int decimals;
    const char* separator;
    const char* expected;
  };
  // 10/3 gives 3.333 with 3 decimals and 3 with none. A comma may be typed whatever the separator
  // is; the separator decides the output, so 10,5+2 comes out as 12.50.
  const Case cases[] = {
      {"10+5", 2, ".", "15.00"},    // the plain case
      {"10+5", 2, ",", "15,00"},    // the user's separator
      {"10,5+2", 2, ".", "12.50"},  // a comma typed as decimal mark
      {"1,5*2", 2, ",", "3,00"},
      {"10/3", 3, ".", "3.333"},  // the field's decimals
      {"10/3", 0, ".", "3"},
      {"0.1+0.2", 2, ",", "0,30"},
      {"-2-3", 2, ".", "-5.00"},
      {"5/0", 2, ".", "5/0"},  // a failed expression is kept for validation to report
      {"10+", 2, ".", "10+"},
      {"12.50", 2, ",", "12,50"},  // no expression: the cleaned number
      {"-1.234,50 €", 2, ".", "-1234.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.separator);
    EXPECT_EQ(rules::AmountValue(c.text, c.decimals, c.separator), c.expected);
  }
}

TEST(varn_inputform_rules, EvaluateAmountOutcomes) {
  std::string result = "untouched";
  // The result is written for an evaluated expression and left as it was for the other two
  // outcomes, so a caller can still hold its earlier text.
  EXPECT_EQ(rules::EvaluateAmount("12,50", 2, ".", result), rules::Expression::none);
  EXPECT_EQ(result, "untouched");
  EXPECT_EQ(rules::EvaluateAmount("2*(3", 2, ".", result), rules::Expression::invalid);
  EXPECT_EQ(result, "untouched");
  EXPECT_EQ(rules::EvaluateAmount("2*(3+1)", 1, ",", result), rules::Expression::evaluated);
  EXPECT_EQ(result, "8,0");
}

TEST(varn_inputform_rules, AmountDecimalsFromTheFieldProperty) {
  // One or two digits are taken and capped at 10, so "99" gives 10; three digits, a letter, a sign
  // or nothing give the default of 2.
  const std::pair<const char*, int> cases[] = {{"", 2},    {"0", 0}, {"3", 3},  {"10", 10},
                                               {"99", 10}, {"x", 2}, {"-1", 2}, {"123", 2}};
  for (const auto& [property, expected] : cases) {
    SCOPED_TRACE(property);
    EXPECT_EQ(rules::AmountDecimals(property), expected);
  }
}

TEST(varn_inputform_rules, ComboEntriesAndTheirValues) {
  EXPECT_EQ(rules::ComboEntryText("Madrid", "MAD"), "Madrid <MAD>");
  EXPECT_EQ(rules::ComboEntryText("Madrid", ""), "Madrid");
  // The value is the text before the bracketed part, without the blank between them, so an entry
  // that is just a bracketed part has an empty value.
  const std::pair<const char*, const char*> cases[] = {
      {"Madrid <MAD>", "Madrid"}, {"Madrid", "Madrid"}, {"<MAD>", ""}, {"a b <c>", "a b"}};
  for (const auto& [entry, expected] : cases) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(rules::ComboEntryValue(entry), expected);
  }
}

TEST(varn_inputform_rules, OcrConfidenceLevelsAndTooltips) {
  struct Case {
    const char* stored;
    int confidence;
    int level;
    const char* tooltip;
  };
  // Stored 90 and 99 are both read as 79, which puts them a level below 80 and 100; text that is
  // no number reads as 0.
  const Case cases[] = {
      {"80", 80, 5, "OCR: Confianza alta (%d)"},       {"90", 79, 4, "OCR: Confianza normal (%d)"},
      {"99", 79, 4, "OCR: Confianza normal (%d)"},     {"100", 100, 5, "OCR: Confianza alta (%d)"},
      {"50", 50, 3, "OCR: Confianza media/baja (%d)"}, {"20", 20, 2, "OCR: Confianza baja (%d)"},
      {"0", 0, 1, "OCR: Confianza muy baja (%d)"},     {"x", 0, 1, "OCR: Confianza muy baja (%d)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const int confidence = rules::OcrConfidence(c.stored);
    EXPECT_EQ(confidence, c.confidence);
    EXPECT_EQ(rules::OcrLevel(confidence), c.level);
    EXPECT_EQ(rules::OcrTooltipKey(rules::OcrLevel(confidence)), c.tooltip);
  }
}

TEST(varn_inputform_rules, SourceIconsByCode) {
  // The level becomes part of the file name for OCR; USREDIT and MARKF have one icon whatever the
  // level, and an unknown or empty code has none.
  EXPECT_EQ(rules::SourceIcon("OCR", 3), "<img src='qmv/icons_o/csm16x16/OCR_3.png'/>");
  EXPECT_EQ(rules::SourceIcon("USREDIT", 3), "<img src='qmv/icons_o/csm16x16/USREDIT.png'/>");
  EXPECT_EQ(rules::SourceTooltipKey("USREDIT"), "Editado por el usuario");
  EXPECT_EQ(rules::SourceIcon("MARKF", 1), "<img src='qmv/icons_o/csm16x16/MARKF.png'/>");
  EXPECT_EQ(rules::SourceTooltipKey("MARKF"), "Valor de marca");
  EXPECT_EQ(rules::SourceIcon("UNKNOWN", 1), "");
  EXPECT_EQ(rules::SourceTooltipKey("UNKNOWN"), "");
  EXPECT_EQ(rules::SourceIcon("", 1), "");
}

TEST(varn_inputform_rules, ForcedTypeLooks) {
  rules::ForcedTypeLook look;
  ASSERT_TRUE(rules::ForcedType("3", look));
  EXPECT_EQ(look.red, 0);
  EXPECT_EQ(look.green, 215);
  EXPECT_EQ(look.blue, 255);
  EXPECT_EQ(look.tooltip_key, "Tipo fijado por trigger");
  ASSERT_TRUE(rules::ForcedType("0", look));
  EXPECT_EQ(look.icon, "<img src='qmv/icons_o/16x16/eye.png'/>");
  ASSERT_TRUE(rules::ForcedType("5", look));
  EXPECT_EQ(look.red, 255);
  EXPECT_EQ(look.green, 140);
  EXPECT_FALSE(rules::ForcedType("", look));
  EXPECT_FALSE(rules::ForcedType("6", look));
}

TEST(varn_inputform_rules, ShortenedTexts) {
  EXPECT_EQ(rules::WithoutErrorPrefix("Error:El campo es obligatorio"), "El campo es obligatorio");
  EXPECT_EQ(rules::WithoutErrorPrefix("El campo Error:"), "El campo Error:");
  const std::string thirty(30, 'a');
  EXPECT_EQ(rules::BadgeShownText(thirty), thirty);
  // The limit counts the characters kept, not the dots: 30 pass unchanged, and 31 become the first
  // 30 plus the dots.
  EXPECT_EQ(rules::BadgeShownText(thirty + "b"), thirty + "...");
  EXPECT_EQ(rules::FastLoadShownOffer("abcde"), "abcde");
  EXPECT_EQ(rules::FastLoadShownOffer("abcdef"), "abcde...");
  // Characters, not bytes.
  EXPECT_EQ(rules::FastLoadShownOffer("ñandúes"), "ñandú...");
  EXPECT_EQ(rules::FastLoadShownOffer("ñandú"), "ñandú");
}

}  // namespace
