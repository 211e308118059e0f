#include "qmk_dlg_info.h"

#include <gtest/gtest.h>

namespace {

TEST(InfoDialogText, EveryTagEndsALineExceptBeforeAClosingTag) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"no markup", "no markup"},
      // An opening tag followed by text ends its line.
      {"<a>text", "<a>\r\ntext"},
      // Closing tags in a row stay on one line with the text before them.
      {"<a><b>x</b></a>", "<a>\r\n<b>\r\nx</b></a>\r\n"},
      {"<?xml version=\"1.0\"?><root><item k=\"1\"/></root>",
       "<?xml version=\"1.0\"?>\r\n<root>\r\n<item k=\"1\"/></root>\r\n"},
      // A line break already in the text before a closing tag goes too.
      {"<a>x\r\n</a>", "<a>\r\nx</a>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qmk_dlg_info::PrepareText(c.text), c.expected);
  }
}

}  // namespace
