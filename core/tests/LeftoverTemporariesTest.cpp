/*
 * Checks name by name that a process's temporary is a non-empty file name followed by ".tmp",
 * exactly that process's id, an underscore and a number.
 */
#include <core/batch/LeftoverTemporaries.h>

#include <gtest/gtest.h>

namespace {

// Only an atomic write's temporary of that very process is its leftover.
TEST(LeftoverTemporaries, ATemporaryBelongsToTheProcessItNames) {
  struct Case {
    const char* name;
    bool of_123;
  } cases[] = {
      {"page_0001.tif.html.tmp123_0", true},   {"tree.000004.xml.tmp123_17", true},
      {"page_0001.tif.html.tmp1234_0", false}, {"page_0001.tif.html.tmp23_0", false},
      {"page_0001.tif.html.tmp123_", false},   {"page_0001.tif.html.tmp123_1x", false},
      {"page_0001.tif.html", false},           {".tmp123_0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsTemporaryOf(c.name, "123"), c.of_123);
  }
  // Without an id nothing matches, though here the text between ".tmp" and the underscore is just
  // as empty.
  EXPECT_FALSE(IsTemporaryOf("a.tmp_0", ""));
}

}  // namespace
