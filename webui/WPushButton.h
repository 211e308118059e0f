#pragma once
// A button, as Wt's WPushButton, with Bootstrap's classes; the default button is primary.

#include "WFormWidget.h"
#include "WLink.h"

namespace webui {

class WPushButton : public WFormWidget {
public:
  WPushButton() = default;
  explicit WPushButton(const std::string& text, TextFormat format = TextFormat::Plain) : text_(text), format_(format) {}

  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setIcon(const WLink& link);
  void setDefault(bool enabled);
  bool isDefault() const { return default_; }

  std::string valueText() const override { return text_; }
  void setValueText(const std::string& text) override { setText(text); }
  void render(std::string& out) const override;

protected:
  std::string themeClasses() const override;

private:
  std::string text_;
  TextFormat format_ = TextFormat::Plain;
  WLink icon_;
  bool default_ = false;
};

}  // namespace webui
