/*
 * Runs tables of colours and CSS lengths through one set of checks per test: a value built from
 * text or numbers must report the expected parts and write the expected CSS. Checks after each
 * table cover default, empty or unreadable input.
 */
#include <webui/WColor.h>
#include <webui/WLength.h>

#include <gtest/gtest.h>

#include <string>

namespace webui {
namespace {

TEST(WColorTest, ComponentsAndCssText) {
  struct Case {
    const char* label;
    WColor color;
    int red, green, blue, alpha;
    const char* css;
    const char* cssWithoutAlpha;
  };
  // Alpha is kept as 0 to 255 but written as a fraction: 51 gives 51/255 = 0.2, while 0.5 is
  // stored as 128 and written back as 128/255 = 0.501961. Text that cannot be resolved is kept as
  // it stands, with -1 for the three components and alpha 255.
  const Case cases[] = {
      {"components", WColor(255, 136, 0), 255, 136, 0, 255, "rgb(255,136,0)", "rgb(255,136,0)"},
      {"translucent components", WColor(10, 20, 30, 51), 10, 20, 30, 51, "rgba(10,20,30,0.2)", "rgb(10,20,30)"},
      {"standard colour", WColor(StandardColor::DarkRed), 128, 0, 0, 255, "rgb(128,0,0)", "rgb(128,0,0)"},
      {"transparent", WColor(StandardColor::Transparent), 0, 0, 0, 0, "rgba(0,0,0,0)", "rgb(0,0,0)"},
      {"short hex", WColor("#f80"), 255, 136, 0, 255, "rgb(255,136,0)", "rgb(255,136,0)"},
      {"long hex", WColor("#FF8800"), 255, 136, 0, 255, "rgb(255,136,0)", "rgb(255,136,0)"},
      {"rgb text", WColor("rgb(1, 2, 3)"), 1, 2, 3, 255, "rgb(1,2,3)", "rgb(1,2,3)"},
      {"rgba text", WColor("rgba(1,2,3,0.5)"), 1, 2, 3, 128, "rgba(1,2,3,0.501961)", "rgb(1,2,3)"},
      {"name", WColor("Red"), 255, 0, 0, 255, "rgb(255,0,0)", "rgb(255,0,0)"},
      {"name the kit does not know", WColor("papayawhip"), -1, -1, -1, 255, "papayawhip", "papayawhip"},
      {"broken hex", WColor("#12345"), -1, -1, -1, 255, "#12345", "#12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(c.color.isDefault());
    EXPECT_EQ(c.color.red(), c.red);
    EXPECT_EQ(c.color.green(), c.green);
    EXPECT_EQ(c.color.blue(), c.blue);
    EXPECT_EQ(c.color.alpha(), c.alpha);
    EXPECT_EQ(c.color.cssText(), c.css);
    EXPECT_EQ(c.color.cssText(false), c.cssWithoutAlpha);
  }
  EXPECT_TRUE(WColor().isDefault());
  EXPECT_EQ(WColor().cssText(), "");
  // Empty text counts as no colour, unlike unresolved text such as "#12345", which is not default.
  EXPECT_TRUE(WColor("").isDefault());
  EXPECT_EQ(WColor("#ff8800"), WColor(255, 136, 0));
}

TEST(WLengthTest, ReadsAndWritesUnits) {
  struct Case {
    const char* css;
    LengthUnit unit;
    double value;
    const char* written;
    double pixels;
  };
  // A bare number means pixels. Percentages and em are taken of a 16 pixel font, so 70% is 11.2
  // and 1.5em is 24; points use 96/72, so 12pt is 16.
  const Case cases[] = {
      {"380", LengthUnit::Pixel, 380, "380px", 380},   {"70%", LengthUnit::Percentage, 70, "70%", 11.2},
      {"1.5em", LengthUnit::FontEm, 1.5, "1.5em", 24}, {"2pc", LengthUnit::Pica, 2, "2pc", 32},
      {"12pt", LengthUnit::Point, 12, "12pt", 16},     {"1in", LengthUnit::Inch, 1, "1in", 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    WLength length(c.css);
    EXPECT_FALSE(length.isAuto());
    EXPECT_EQ(length.unit(), c.unit);
    EXPECT_DOUBLE_EQ(length.value(), c.value);
    EXPECT_EQ(length.cssText(), c.written);
    EXPECT_NEAR(length.toPixels(), c.pixels, 1e-9);
  }
  EXPECT_EQ(WLength(3, WLength::Unit::Pica).unit(), LengthUnit::Pica);
  // Text that is no length falls back to auto, with value -1 and 0 pixels.
  for (const WLength& automatic : {WLength(), WLength::Auto(), WLength("wide")}) {
    EXPECT_TRUE(automatic.isAuto());
    EXPECT_EQ(automatic.value(), -1);
    EXPECT_EQ(automatic.cssText(), "auto");
    EXPECT_EQ(automatic.toPixels(), 0);
  }
}

}  // namespace
}  // namespace webui
