/*
 * Checks how a template's text is expanded: bound strings and widgets, functions, conditions and
 * escapes. Each case builds a new template with the same bindings and compares the whole rendered
 * text. A second test rebinds one name and follows which child widget the template keeps.
 */
#include <webui/WApplication.h>
#include <webui/WLineEdit.h>
#include <webui/WLocalizedStrings.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <gtest/gtest.h>

#include <map>

namespace webui {
namespace {

class Strings : public WLocalizedStrings {
 public:
  std::optional<std::string> resolveKey(const std::string& key) override {
    // The translated markup includes a script element so that the test can see it dropped while
    // the bold text stays.
    static const std::map<std::string, std::string> table{{"Usuario", "User"},
                                                          {"rich", "<b>bold</b><script>x</script>"}};
    auto it = table.find(key);
    return it == table.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

TEST(WTemplateTest, ExpandsPlaceholdersFunctionsAndConditions) {
  WApplication app{WEnvironment()};
  app.setLocalizedStrings(std::make_shared<Strings>());
  struct Case {
    const char* text;
    std::string expected;  // "EDIT" stands for the bound line edit's id
  };
  // A condition inside a false one is skipped even if it holds itself: in the fifth case "c" and
  // "d" both disappear, although "d" stands under "yes". A doubled dollar sign before a brace
  // yields a literal "${", and a lone one is kept.
  const Case cases[] = {
      {"<label for=\"${id:user}\">${usrlabel}</label>", "<label for=\"EDIT\">Usuario:</label>"},
      {"${plain}|${rich}", "&lt;a&gt;|<b>b</b>"},
      {"${tr:Usuario} ${tr:rich} ${tr:missing}", "User <b>bold</b> ??missing??"},
      {"${unbound} ${nofunction:x}", "??unbound?? ??nofunction:x??"},
      {"a${<yes>}b${<no>}c${<yes>}d${</yes>}${</no>}e${</yes>}f", "abef"},
      {"${<no>}x${<no>}y${</no>}z${</no>}after", "after"},
      {"$${literal} costs $5", "${literal} costs $5"},
      {"${count}", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WTemplate t(c.text);
    t.addFunction("id", &WTemplate::Functions::id);
    t.addFunction("tr", &WTemplate::Functions::tr);
    auto* edit = t.bindWidget("user", std::make_unique<WLineEdit>());
    t.bindString("usrlabel", "Usuario:");
    t.bindString("plain", "<a>", TextFormat::Plain);
    t.bindString("rich", "<b>b</b><script>x</script>");
    t.bindInt("count", 7);
    t.setCondition("yes", true);
    t.setCondition("no", false);
    std::string expected = c.expected;
    // The edit's id is known only after binding, so it is put in here; 4 is the length of "EDIT".
    if (auto at = expected.find("EDIT"); at != std::string::npos) expected.replace(at, 4, edit->id());
    EXPECT_EQ(t.renderTemplateText(), expected);
  }
}

TEST(WTemplateTest, BoundWidgetsRenderInPlaceAndRebindingReplacesThem) {
  WApplication app{WEnvironment()};
  WTemplate t("<p>${info}</p>");
  auto* first = t.bindWidget("info", std::make_unique<WText>("first"));
  EXPECT_EQ(t.renderTemplateText(), "<p><span id=\"" + first->id() + "\">first</span></p>");
  // The new widget takes the place of the old one among the children, so first must not be used
  // from here on. Binding a string to the name removes the widget as well.
  auto* second = t.bindWidget("info", std::make_unique<WText>("second"));
  EXPECT_EQ(t.resolveWidget("info"), second);
  EXPECT_EQ(t.children().size(), 1u);
  t.bindString("info", "text");
  EXPECT_EQ(t.renderTemplateText(), "<p>text</p>");
  EXPECT_TRUE(t.children().empty());
}

}  // namespace
}  // namespace webui
