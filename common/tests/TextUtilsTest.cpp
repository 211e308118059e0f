/*
 * Checks the text helpers against tables of input and expected output, and the sorter against
 * std::sort on random lists. The in-place and the returning accent folding must agree on each row.
 * Each test builds its own data, so their order does not matter.
 */
#include <common/TextUtils.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

TEST(FoldAccents, ReplacesLatin1LettersOnly) {
  // One character replaces one: Æ gives E rather than AE, Ø gives 0 and × gives x.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Ñandú", "Nandu"},
      {"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß", "AAAAAAECEEEEIIIIDNOOOOOx0UUUUYPs"},
      {"àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ", "aaaaaaeceeeeiiiiOnooooo/0uuuuypy"},
      {"¿Qué? «ok» ¡Ł€ 日本", "¿Que? «ok» ¡Ł€ 日本"},  // below 192 and above 255 kept
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FoldAccents(c.in), c.out);
    std::string buffer = c.in;
    EXPECT_EQ(&FoldAccentsBuf(buffer), &buffer);
    EXPECT_EQ(buffer, c.out);
  }
}

TEST(SplitString, FieldsAndCount) {
  using V = std::vector<std::string>;
  struct Case {
    const char* separator;
    const char* text;
    V fields;
  } cases[] = {
      {";", "a;;b", V{"a", "", "b"}},
      {";", ";a", V{"", "a"}},
      {";", "a;", V{"a"}},
      {";", "", V{}},
      {"|", "  a|b|", V{"a", "b"}},
      {"|", " \ta|b", V{"\ta", "b"}},  // only blanks are dropped
      {"/", "12/05/2023", V{"12", "05", "2023"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.separator) + " " + c.text);
    // The old entry must vanish, even for empty text, which yields no field at all. A trailing
    // separator adds no empty field, a leading one does.
    V fields{"old"};
    EXPECT_EQ(SplitString(c.separator, c.text, fields), c.fields.size());
    EXPECT_EQ(fields, c.fields);
  }
}

TEST(QuickSortStrings, SortsAscendingLikeStdSort) {
  // The fixed seed makes a failing round repeatable. Lists may be empty, which passes -1 as the
  // upper bound, and repeat items often, since only 15 different strings can occur.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> items(random() % 40);
    for (auto& item : items) item = std::string(1 + random() % 3, static_cast<char>('a' + random() % 5));
    std::vector<std::string> expected = items;
    std::sort(expected.begin(), expected.end());
    QuickSortStrings(items, 0, static_cast<int>(items.size()) - 1);
    ASSERT_EQ(items, expected) << "round " << round;
  }
  std::vector<std::string> mixed{"b", "B", "a", "A"};
  QuickSortStrings(mixed, 0, 3);
  EXPECT_EQ(mixed, (std::vector<std::string>{"A", "B", "a", "b"}));
  // Both bounds are inclusive: only positions 1 and 2 are sorted.
  std::vector<std::string> part{"d", "c", "b", "a"};
  QuickSortStrings(part, 1, 2);
  EXPECT_EQ(part, (std::vector<std::string>{"d", "b", "c", "a"}));
}

TEST(TrimBlanks, DropsBlanksAtTheEndsOnly) {
  EXPECT_EQ(TrimBlanks(" \t Tuercas  M6\r\n"), "Tuercas  M6");
  EXPECT_EQ(TrimBlanks(" \t\r\n"), "");
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks("\xc2\xa0x"), "\xc2\xa0x");  // only ASCII blanks
}

}  // namespace
