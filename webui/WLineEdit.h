#pragma once
// A one-line text field, as Wt's WLineEdit: echo modes, placeholder, validator,
// auto-completion switch and selection. A value typed in the browser never re-renders
// the field (no lost keystrokes); only setText() does.

#include "WFormWidget.h"

namespace webui {

enum class EchoMode { Normal, Password };

class WLineEdit : public WFormWidget {
 public:
  WLineEdit() {}
  explicit WLineEdit(const std::string& text) : text_(text) {}

  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setEchoMode(EchoMode mode);
  EchoMode echoMode() const { return echoMode_; }
  void setAutoComplete(bool enabled);
  void setMaxLength(int length);
  void setSelection(int start, int length);
  void selectAll() { setSelection(0, static_cast<int>(text_.size())); }

  std::string valueText() const override { return text_; }
  void setValueText(const std::string& text) override { setText(text); }
  void setFormData(const std::vector<std::string>& values) override;
  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return "form-control"; }

 private:
  std::string text_;
  EchoMode echoMode_ = EchoMode::Normal;
  bool autoComplete_ = true;
  int maxLength_ = -1;
};

}  // namespace webui
