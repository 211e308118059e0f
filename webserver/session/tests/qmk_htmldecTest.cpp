#include "qmk_htmldec.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlDecode, EntitiesAreDecodedInOrderOverTheWholeResult) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
      {"&quot;quoted&quot; &apos;single&apos; &#39;too&#39;", "\"quoted\" 'single' 'too'"},
      {"a&nbsp;b", "a b"},
      // Each replacement sees what the ones before produced.
      {"&amp;lt;", "<"},
      {"&amp;#39;", "'"},
      {"&amp;nbsp;", " "},
      // One pass per entity: what a replacement writes is not scanned again by it.
      {"&amp;amp;", "&amp;"},
      // Nothing else is decoded.
      {"&eacute; &#34; &AMP;", "&eacute; &#34; &AMP;"},
      {"&lt", "&lt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(_htmldec(c.text), c.expected);
    EXPECT_EQ(_htmldec_ws(c.text), c.expected);
  }
}

}  // namespace
