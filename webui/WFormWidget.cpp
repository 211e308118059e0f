/*
 * Shows a validation result on the field itself and writes the attributes that form controls
 * share.
 */
#include "WFormWidget.h"

#include "HtmlEscape.h"

namespace webui {

ValidationState WFormWidget::validate() {
  // Without a validator every value is valid. A valid result also removes the class and empties
  // the tool tip, and both are updated before validated_ reaches its handlers.
  WValidator::Result result =
      validator_ ? validator_->validate(valueText()) : WValidator::Result(ValidationState::Valid);
  bool valid = result.state() == ValidationState::Valid;
  toggleStyleClass("is-invalid", !valid);
  setToolTip(valid ? std::string() : result.message());
  validated_.emit(result);
  return result.state();
}

void WFormWidget::setPlaceholderText(const std::string& text) {
  placeholder_ = text;
  repaint();
}

void WFormWidget::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  repaint();
}

void WFormWidget::addControlAttributes(std::string& out, bool withPlaceholder) const {
  out += " data-wv=\"" + id() + "\"";
  if (!isEnabled()) out += " disabled";
  if (readOnly_) out += " readonly";
  if (withPlaceholder && !placeholder_.empty()) {
    out += " placeholder=\"";
    appendEscaped(out, placeholder_);
    out += '"';
  }
}

}  // namespace webui
