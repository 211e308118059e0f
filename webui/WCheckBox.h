#pragma once
// A check box with its label, as Wt's WCheckBox (two states, or three when tristate).

#include "WFormWidget.h"
#include "WGlobal.h"

namespace webui {

class WCheckBox : public WFormWidget {
 public:
  WCheckBox() { setInline(true); }
  explicit WCheckBox(const std::string& text) : text_(text) { setInline(true); }

  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setChecked(bool checked = true) { setCheckState(checked ? CheckState::Checked : CheckState::Unchecked); }
  bool isChecked() const { return state_ == CheckState::Checked; }
  void setCheckState(CheckState state);
  CheckState checkState() const { return state_; }
  void setTristate(bool tristate = true) { tristate_ = tristate; }
  // Connecting either makes the box report its changes.
  Signal<>& checked();
  Signal<>& unChecked();

  std::string valueText() const override { return isChecked() ? "yes" : "no"; }
  void setValueText(const std::string& text) override { setChecked(text == "yes"); }
  void setFormData(const std::vector<std::string>& values) override;
  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return isInline() ? "form-check form-check-inline" : "form-check"; }
  // The box is the input inside the outer element.
  const char* focusEvent() const override { return "focusin"; }
  const char* blurEvent() const override { return "focusout"; }

 private:
  void watchChanges();

  std::string text_;
  CheckState state_ = CheckState::Unchecked;
  bool tristate_ = false;
  bool watching_ = false;
  Signal<> checked_;
  Signal<> unChecked_;
};

}  // namespace webui
