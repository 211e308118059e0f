#pragma once
// Checks the text of a form field, as Wt's WValidator: a result with a state and a
// message. The base checks only "mandatory".

#include <string>

namespace webui {

enum class ValidationState { Invalid, InvalidEmpty, Valid };

class WValidator {
 public:
  class Result {
   public:
    Result() = default;
    Result(ValidationState state, std::string message = {}) : state_(state), message_(std::move(message)) {}  // NOLINT
    ValidationState state() const { return state_; }
    const std::string& message() const { return message_; }

   private:
    ValidationState state_ = ValidationState::Valid;
    std::string message_;
  };

  explicit WValidator(bool mandatory = false) : mandatory_(mandatory) {}
  virtual ~WValidator() = default;

  void setMandatory(bool mandatory) { mandatory_ = mandatory; }
  bool isMandatory() const { return mandatory_; }
  void setInvalidBlankText(const std::string& text) { blankText_ = text; }
  // The text set, else the kit's text in the session's language.
  std::string invalidBlankText() const;

  virtual Result validate(const std::string& input) const;

 protected:
  // Empty input: invalid when mandatory, else valid; nullopt-like "not decided" otherwise.
  bool decideEmpty(const std::string& input, Result& result) const;

 private:
  bool mandatory_;
  std::string blankText_;
};

}  // namespace webui
