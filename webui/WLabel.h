#pragma once
// A label for a form field, as Wt's WLabel; with a buddy it points at that field.

#include "WInteractWidget.h"

namespace webui {

class WFormWidget;

class WLabel : public WInteractWidget {
 public:
  WLabel() { setInline(true); }
  explicit WLabel(const std::string& text, TextFormat format = TextFormat::XHTML) : text_(text), format_(format) {
    setInline(true);
  }
  ~WLabel() override;

  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setBuddy(WFormWidget* buddy);
  WFormWidget* buddy() const { return buddy_; }

  void render(std::string& out) const override;

 private:
  std::string text_;
  TextFormat format_ = TextFormat::XHTML;
  WFormWidget* buddy_ = nullptr;
};

}  // namespace webui
