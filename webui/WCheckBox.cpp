#include "WCheckBox.h"

#include "HtmlEscape.h"

namespace webui {

void WCheckBox::setText(const std::string& text) {
  text_ = text;
  repaint();
}

void WCheckBox::setCheckState(CheckState state) {
  if (state_ == state) return;
  state_ = state;
  repaint();
}

void WCheckBox::setFormData(const std::vector<std::string>& values) {
  if (values.empty()) return;
  const std::string& value = values.front();
  state_ = value == "1"                  ? CheckState::Checked
           : (value == "i" && tristate_) ? CheckState::PartiallyChecked
                                         : CheckState::Unchecked;
}

void WCheckBox::watchChanges() {
  if (watching_) return;
  watching_ = true;
  // The value arrived with the change event, before this slot runs.
  changed().connect([this] {
    if (state_ == CheckState::Checked) checked_.emit();
    if (state_ == CheckState::Unchecked) unChecked_.emit();
  });
}

Signal<>& WCheckBox::checked() {
  watchChanges();
  return checked_;
}

Signal<>& WCheckBox::unChecked() {
  watchChanges();
  return unChecked_;
}

void WCheckBox::render(std::string& out) const {
  // The outer element carries id and triggers; the input inside carries the value. A check
  // box set not inline takes a line of its own, as in Wt.
  const char* tag = isInline() ? "span" : "div";
  openTag(out, tag);
  out += "<input type=\"checkbox\" class=\"form-check-input\" id=\"" + id() + "i\"";
  addControlAttributes(out, false);
  if (state_ == CheckState::Checked) out += " checked";
  if (state_ == CheckState::PartiallyChecked) out += " data-indeterminate=\"1\"";
  out += "><label class=\"form-check-label\" for=\"" + id() + "i\">";
  appendEscaped(out, text_);
  out += "</label></";
  out += tag;
  out += ">";
}

}  // namespace webui
