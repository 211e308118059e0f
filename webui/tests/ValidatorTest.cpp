/*
 * Checks, from one table of cases, the state and the message that length, integer and regular
 * expression validators return for an input. Four validators are built first, each row pairs one
 * of them with an input, and one loop validates it and compares both parts of the result. Rows can
 * share a validator because the loop does nothing with it but call validate.
 */
#include <webui/WIntValidator.h>
#include <webui/WLengthValidator.h>
#include <webui/WRegExpValidator.h>

#include <gtest/gtest.h>

#include <memory>

namespace webui {
namespace {

TEST(ValidatorTest, JudgesInputsWithTheirMessages) {
  struct Case {
    const char* name;
    std::shared_ptr<WValidator> validator;
    std::string input;
    ValidationState state;
    std::string message;
  };
  auto length = std::make_shared<WLengthValidator>(1, 5);
  auto optional = std::make_shared<WLengthValidator>(0, 3);
  auto number = std::make_shared<WIntValidator>(1, 10);
  auto pattern = std::make_shared<WRegExpValidator>("[a-z]+@[a-z]+");
  // The fourth input is ten bytes of UTF-8 but five characters, so it fits the limit of 5 only
  // when characters are counted, not bytes.
  const Case cases[] = {
      {"length empty", length, "", ValidationState::InvalidEmpty, "This field cannot be empty"},
      {"length ok", length, "ana", ValidationState::Valid, ""},
      {"length counts characters", length, "\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1", ValidationState::Valid, ""},
      {"length long", length, "abcdef", ValidationState::Invalid, "The input must be no more than 5 characters"},
      {"optional empty", optional, "", ValidationState::Valid, ""},
      {"int ok", number, " 7 ", ValidationState::Valid, ""},
      {"int text", number, "7a", ValidationState::Invalid, "Must be an integer number."},
      {"int low", number, "0", ValidationState::Invalid, "The number must be at least 1"},
      {"int high", number, "11", ValidationState::Invalid, "The number may be at most 10"},
      {"regexp whole match", pattern, "ana@mail", ValidationState::Valid, ""},
      {"regexp partial", pattern, "ana@mail.org", ValidationState::Invalid, "Invalid input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WValidator::Result result = c.validator->validate(c.input);
    EXPECT_EQ(result.state(), c.state);
    EXPECT_EQ(result.message(), c.message);
  }
}

}  // namespace
}  // namespace webui
