/*
 * Draws a radio input with its label and keeps the checked flag in step with both code and
 * browser. Checking a grouped button goes through the group, while setCheckedState changes this
 * button alone.
 */
#include "WRadioButton.h"

#include "HtmlEscape.h"
#include "WButtonGroup.h"

namespace webui {

WRadioButton::WRadioButton(const std::string& text) : text_(text) { setInline(true); }

WRadioButton::~WRadioButton() {
  if (group_) group_->removeButton(this);
}

void WRadioButton::setText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  repaint();
}

void WRadioButton::setChecked(bool checked) {
  // Unchecking skips the group and clears just this button.
  if (checked && group_) {
    group_->setCheckedButton(this);
    return;
  }
  setCheckedState(checked);
}

void WRadioButton::setCheckedState(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  repaint();
}

void WRadioButton::setFormData(const std::vector<std::string>& values) {
  // No repaint, since the browser already shows this state; an empty list leaves the flag as it
  // was.
  if (!values.empty()) checked_ = values.front() == "1";
}

void WRadioButton::render(std::string& out) const {
  // The outer element carries id and triggers; the input inside carries the value. The
  // group's name lets the browser uncheck the others.
  openTag(out, "span");
  out += "<input type=\"radio\" class=\"form-check-input\" id=\"" + id() + "i\" name=\"";
  // Without a group the button's own id serves as the name, so the browser does not pair it with
  // others.
  out += group_ ? group_->name() : id();
  out += "\"";
  addControlAttributes(out, false);
  if (checked_) out += " checked";
  out += "><label class=\"form-check-label\" for=\"" + id() + "i\">";
  appendEscaped(out, text_);
  out += "</label></span>";
}

}  // namespace webui
