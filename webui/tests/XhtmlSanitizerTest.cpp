#include <webui/web/XhtmlSanitizer.h>

#include <gtest/gtest.h>

namespace webui {
namespace {

TEST(XhtmlSanitizerTest, KeepsAllowedMarkupAndStripsTheRest) {
  struct Case {
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {"<strong>Bienvenido</strong> a", "<strong>Bienvenido</strong> a"},
      {"plain &amp; simple", "plain &amp; simple"},
      {"<p>a<br/>b</p>", "<p>a<br>b</p>"},
      {"<img src=\"qmv/logo.png\" alt=\"logo\"/>", "<img src=\"qmv/logo.png\" alt=\"logo\">"},
      {"<script>alert(1)</script>ok", "ok"},
      {"<b onclick=\"alert(1)\" class=\"x\">b</b>", "<b class=\"x\">b</b>"},
      {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\" JaVa&#x09;script:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"https://example.org/?a=1&amp;b=2\">x</a>", "<a href=\"https://example.org/?a=1&amp;b=2\">x</a>"},
      {"<span style=\"background:url(http://x)\">s</span>", "<span>s</span>"},
      {"<span style=\"color:red\">s</span>", "<span style=\"color:red\">s</span>"},
      {"<div id=\"webui-root\">d</div>", "<div>d</div>"},
      {"<iframe src=\"x\"></iframe>after", "after"},
      {"a&nbsp;b",
       "a\xC2\xA0"
       "b"},
      {"<b>unclosed", "&lt;b&gt;unclosed"},
      {"1 < 2", "1 &lt; 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(XhtmlSanitizer::sanitize(c.input), c.output);
  }
}

}  // namespace
}  // namespace webui
