/*
 * Table-driven checks of the HTML that XhtmlSanitizer::sanitize returns. Each test lists pairs of
 * input and expected output and passes the table to one helper, which sanitizes the input of every
 * pair and compares the result with the expected text. The match is exact, so attribute order,
 * quoting and the spelling of entities are checked along with what was removed. The tests share no
 * state and can run in any order.
 */
#include <webui/web/XhtmlSanitizer.h>

#include <gtest/gtest.h>

namespace webui {
namespace {

struct Case {
  const char* input;
  const char* output;
};

// Takes a pointer range, which std::begin and std::end give for a plain array, so tables of any
// length share this loop.
void expectSanitized(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    // Adds the input to a failure message; every table reports from the same line below, which
    // alone would not tell which row failed.
    SCOPED_TRACE(c->input);
    // EXPECT rather than ASSERT lets the rows after a failed one still run.
    EXPECT_EQ(XhtmlSanitizer::sanitize(c->input), c->output);
  }
}

TEST(XhtmlSanitizerTest, KeepsAllowedMarkupAndStripsTheRest) {
  // A dropped script takes its text with it, while a refused attribute leaves its element in
  // place. A non-breaking space is expected as the UTF-8 bytes C2 A0; that literal is split
  // because "b" is a hex digit and would otherwise be read as part of the escape.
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
      {"<b>unclosed", "<b>unclosed</b>"},
      {"1 < 2", "1 &lt; 2"},
  };
  expectSanitized(std::begin(cases), std::end(cases));
}

// Named and numeric references become their characters, other text stays as written.
TEST(XhtmlSanitizerTest, EntitiesAndNonAsciiTextComeOutAsThePersonWroteThem) {
  // Characters that matter to markup come out escaped even when they were written as references,
  // and the ampersand of an unknown name is escaped so that the name shows as plain text.
  const Case cases[] = {
      {"Informaci&oacute;n", "Información"},
      {"&iexcl;Hola! &ntilde; &euro; &#241; &#x00F1;", "¡Hola! ñ € ñ ñ"},
      {"Añadir línea — ¿Sí?", "Añadir línea — ¿Sí?"},
      {"a &lt;b&gt; &quot;c&quot; &#39;d&#39;", "a &lt;b&gt; &quot;c&quot; &#39;d&#39;"},
      {"<span title=\"Direcci&oacute;n &amp; &quot;tel&eacute;fono&quot;\">x</span>",
       "<span title=\"Dirección &amp; &quot;teléfono&quot;\">x</span>"},
      {"fin &unknown;", "fin &amp;unknown;"},
  };
  expectSanitized(std::begin(cases), std::end(cases));
}

// Void elements, omitted end tags, upper case and misnested tags, read as a browser reads them.
TEST(XhtmlSanitizerTest, MarkupIsRepairedAsABrowserReadsIt) {
  // In the misnested row, </b> closes the open <i> first; the later </i> then matches nothing and
  // is ignored, so "y" ends up outside both. Of two attributes with one name the first is kept.
  const Case cases[] = {
      {"<p>uno<br>dos</p>", "<p>uno<br>dos</p>"},
      {"<P>Uno<BR>dos</P><HR>", "<p>Uno<br>dos</p><hr>"},
      {"<p>uno<p>dos", "<p>uno</p><p>dos</p>"},
      {"<ul><li>a<li>b</ul>", "<ul><li>a</li><li>b</li></ul>"},
      {"<table><tr><td>x<td>y</table>", "<table><tr><td>x</td><td>y</td></tr></table>"},
      {"<b><i>x</b></i>y", "<b><i>x</i></b>y"},
      {"</div>stray</span>", "stray"},
      {"<IMG SRC=\"a.png\" ALT=a WIDTH=10>", "<img src=\"a.png\" alt=\"a\" width=\"10\">"},
      {"<b class=x class=y>d</b>", "<b class=\"x\">d</b>"},
  };
  expectSanitized(std::begin(cases), std::end(cases));
}

TEST(XhtmlSanitizerTest, ScriptsHandlersAndEmbeddingElementsAreDropped) {
  // embed and wbr are void, so only the tag goes: if embed were taken as open, the "e", "f" and
  // "g" after it would be lost as its content. Elements such as object, video and form are dropped
  // with everything inside them.
  const Case cases[] = {
      {"<SCRIPT>alert(1)</SCRIPT>ok", "ok"},
      {"<style>body{display:none}</style>s", "s"},
      {"<img src=x onerror=alert(1)>", "<img src=\"x\">"},
      {"<b ONMOUSEOVER=\"x()\" OnClick='y()'>b</b>", "<b>b</b>"},
      {"<svg><script>alert(1)</script></svg>k", "k"},
      {"<object data=\"x.swf\"><param name=a value=b></object>o", "o"},
      {"<embed src=\"x.swf\">e<wbr>f<video><source src=\"v.mp4\"><track src=\"t.vtt\"></video>g", "efg"},
      {"<form action=\"/x\"><input name=a></form>f", "f"},
      {"<math><mi>x</mi></math>m", "m"},
      {"<!-- <script>x</script> -->c", "c"},
      {"<a href=\"x\" id=\"webui-page\" name=\"n\">a</a>", "<a href=\"x\">a</a>"},
  };
  expectSanitized(std::begin(cases), std::end(cases));
}

TEST(XhtmlSanitizerTest, ScriptUrlsAreRefusedHoweverTheyAreSpelled) {
  // The scheme has to be judged after references are decoded and control characters skipped: &#106
  // and &#x6A are both "j", the first even without its semicolon. A data URL is kept for a PNG
  // image but refused in these links. The &colon; row keeps its href because the escaped ampersand
  // leaves plain text with no colon in it.
  const Case cases[] = {
      {"<a href=\"JAVASCRIPT:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"&#106;avascript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"&#x6A;&#x61;vascript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"&#106avascript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"java&#10;script:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"\x01java\x02script:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"\tjava\nscript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=javascript:alert(1)>x</a>", "<a>x</a>"},
      {"<a href=\"vbscript:msgbox(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"data:text/html,<script>x</script>\">x</a>", "<a>x</a>"},
      {"<a href=\"DATA:application/x-foo,1\">x</a>", "<a>x</a>"},
      {"<img src=\"data:image/png;base64,iVBORw0KGgo=\">", "<img src=\"data:image/png;base64,iVBORw0KGgo=\">"},
      // Not a scheme: a path or query that holds a colon, and an entity that HTML 4 lacks.
      {"<a href=\"docs/javascript:guide\">x</a>", "<a href=\"docs/javascript:guide\">x</a>"},
      {"<a href=\"javascript&colon;alert(1)\">x</a>", "<a href=\"javascript&amp;colon;alert(1)\">x</a>"},
      {"<a href=\"mailto:ana@example.org\">x</a>", "<a href=\"mailto:ana@example.org\">x</a>"},
  };
  expectSanitized(std::begin(cases), std::end(cases));
}

TEST(XhtmlSanitizerTest, StylesThatCouldFetchOrRunAnythingAreDropped) {
  const Case cases[] = {
      {"<span style=\"background:u\\72l(http://x)\">s</span>", "<span>s</span>"},
      {"<span style=\"background:\\75rl(http://x)\">s</span>", "<span>s</span>"},
      {"<span style=\"color:r\\ed\">s</span>", "<span>s</span>"},
      {"<span style=\"background:URL(http://x)\">s</span>", "<span>s</span>"},
      {"<span style=\"background:url&#40;http://x)\">s</span>", "<span>s</span>"},
      {"<span style=\"width:expr/**/ession(alert(1))\">s</span>", "<span>s</span>"},
      {"<span style=\"font-family:'/*';background:url(x);content:'*/'\">s</span>", "<span>s</span>"},
      {"<span style=\"background-image:image-set('x.png' 1x)\">s</span>", "<span>s</span>"},
      {"<span style=\"background:-webkit-image-set(url(x) 1x)\">s</span>", "<span>s</span>"},
      {"<span style=\"behavior:url(x.htc)\">s</span>", "<span>s</span>"},
      {"<span style=\"@import 'x.css'\">s</span>", "<span>s</span>"},
      {"<span style=\"color:red /* rojo */; font-weight:bold\">s</span>",
       "<span style=\"color:red /* rojo */; font-weight:bold\">s</span>"},
      {"<span style=\"color:rgb(255, 0, 0)\">s</span>", "<span style=\"color:rgb(255, 0, 0)\">s</span>"},
  };
  expectSanitized(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace webui
