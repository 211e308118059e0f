#include <common/GuidString.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(GuidString, HasTheCanonicalShapeAndIsNew) {
  const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string guid = NewGuidString();
    ASSERT_TRUE(std::regex_match(guid, shape)) << guid;
    EXPECT_TRUE(seen.insert(guid).second) << guid;
  }
}
