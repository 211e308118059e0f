/*
 * Holds the text and size of the field and serves as the form widget's value through valueText and
 * setValueText.
 */
#pragma once
// A multi-line text field, as Wt's WTextArea.

#include "WFormWidget.h"

namespace webui {

class WTextArea : public WFormWidget {
 public:
  WTextArea() {}
  explicit WTextArea(const std::string& text) : text_(text) {}

  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setColumns(int columns);
  void setRows(int rows);

  std::string valueText() const override { return text_; }
  // Goes through setText, so an equal value causes no repaint.
  void setValueText(const std::string& text) override { setText(text); }
  void setFormData(const std::vector<std::string>& values) override;
  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return "form-control"; }

 private:
  std::string text_;
  int columns_ = 20;
  int rows_ = 5;
};

}  // namespace webui
