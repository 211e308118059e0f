/*
 * Checks that an HRESULT prints as 0x and eight digits.
 */
#include <gtest/gtest.h>
#include <platform/PluginTypes.h>

TEST(PluginTypes, HresultTextIsHexadecimal) {
  EXPECT_EQ(platform::HresultText(platform::REGDB_E_CLASSNOTREG), "0x80040154");
}
