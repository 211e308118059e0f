/*
 * Holds the text and settings of a one-line field and writes them as an input element. Changes
 * made by the program repaint it, while setFormData only stores what the browser sent.
 */
#include "WLineEdit.h"

#include "HtmlEscape.h"
#include "WApplication.h"

namespace webui {

// A valid text put back by the program no longer shows the mark of the invalid one it replaces.
void WLineEdit::setText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  // The validator is asked directly first, so the field's own validate() runs only for a text
  // already known to be valid.
  if (validator() && validator()->validate(text_).state() == ValidationState::Valid) validate();
  repaint();
}

void WLineEdit::setEchoMode(EchoMode mode) {
  echoMode_ = mode;
  repaint();
}

void WLineEdit::setAutoComplete(bool enabled) {
  autoComplete_ = enabled;
  repaint();
}

void WLineEdit::setMaxLength(int length) {
  maxLength_ = length;
  repaint();
}

void WLineEdit::setSelection(int start, int length) {
  // The command takes an end position, not a length: start 2 and length 3 send 2 and 5.
  if (app()) app()->addCommand({"select", id(), start, start + length});
}

void WLineEdit::setFormData(const std::vector<std::string>& values) {
  if (!values.empty()) text_ = values.front();
}

void WLineEdit::render(std::string& out) const {
  std::string extra = echoMode_ == EchoMode::Password ? " type=\"password\"" : " type=\"text\"";
  extra += " value=\"" + escapeHtml(text_) + "\"";
  if (!autoComplete_) extra += " autocomplete=\"off\"";
  // A negative maximum means no limit; 0 is still written as a limit.
  if (maxLength_ >= 0) extra += " maxlength=\"" + std::to_string(maxLength_) + "\"";
  addControlAttributes(extra, true);
  openTag(out, "input", extra);
}

}  // namespace webui
