/*
 * Checks the text a WString yields from literals, translation keys and numbered arguments, and
 * that widgets accept it as their text. The fixture creates an application and installs a small
 * in-memory string table in it, which is where the keys given to tr are looked up during the
 * tests.
 */
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WEnvironment.h>
#include <webui/WLocalizedStrings.h>
#include <webui/WString.h>
#include <webui/WText.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace webui {
namespace {

class FixedStrings : public WLocalizedStrings {
 public:
  std::optional<std::string> resolveKey(const std::string& key) override {
    auto found = texts_.find(key);
    return found == texts_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }

 private:
  std::map<std::string, std::string> texts_ = {{"greeting", "Hola {1}, {2} {1}"}, {"blank", ""}};
};

class WStringTest : public ::testing::Test {
 protected:
  WStringTest() { app_.setLocalizedStrings(std::make_shared<FixedStrings>()); }
  WApplication app_{WEnvironment()};
};

TEST_F(WStringTest, TextsKeysAndArguments) {
  struct Case {
    const char* label;
    WString text;
    std::string utf8;
    bool empty;
  };
  // Arguments are filled in during one pass: "{1}{2}" with "{2}" and "x" gives "{2}x", where a
  // second pass would give "xx".
  const Case cases[] = {
      {"literal", WString("plain"), "plain", false},
      {"literal with arguments", WString("{1} of {2}").arg(3).arg(std::string("5")), "3 of 5", false},
      {"translated, arguments repeated", WString::tr("greeting").arg("Ana").arg(2.5), "Hola Ana, 2.5 Ana", false},
      {"argument text is not read again", WString("{1}{2}").arg("{2}").arg("x"), "{2}x", false},
      {"no translation", WString::tr("missing"), "??missing??", false},
      {"empty translation", WString::tr("blank"), "", true},
      {"nothing", WString(), "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text.toUTF8(), c.utf8);
    EXPECT_EQ(std::string(c.text), c.utf8);
    EXPECT_EQ(c.text.empty(), c.empty);
  }
}

TEST_F(WStringTest, PassesWhereTheKitTakesText) {
  auto* text = app_.root()->addNew<WText>(WString::tr("greeting").arg("Ana").arg("y"));
  EXPECT_EQ(text->text(), "Hola Ana, y Ana");
  text->setText(WString("otro"));
  EXPECT_EQ(text->text(), "otro");
  const std::string plain = "de vuelta";
  EXPECT_EQ(WString(plain), WString("de vuelta"));
}

}  // namespace
}  // namespace webui
