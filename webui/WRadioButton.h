#pragma once
// A radio button with its label, as Wt's WRadioButton. In a WButtonGroup the browser keeps
// one button of the group checked; without a group it is on its own, and its handlers
// keep the others in step.

#include "WFormWidget.h"

namespace webui {

class WButtonGroup;

class WRadioButton : public WFormWidget {
 public:
  explicit WRadioButton(const std::string& text = {});
  ~WRadioButton() override;

  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  // Checking a button of a group unchecks the others.
  void setChecked(bool checked = true);
  bool isChecked() const { return checked_; }
  WButtonGroup* group() const { return group_; }

  std::string valueText() const override { return checked_ ? "yes" : "no"; }
  void setValueText(const std::string& text) override { setChecked(text == "yes"); }
  void setFormData(const std::vector<std::string>& values) override;
  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override {
    return isInline() ? "form-check form-check-inline webui-radio" : "form-check webui-radio";
  }

 private:
  friend class WButtonGroup;
  void setCheckedState(bool checked);

  std::string text_;
  bool checked_ = false;
  WButtonGroup* group_ = nullptr;
};

}  // namespace webui
