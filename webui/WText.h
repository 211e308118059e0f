#pragma once
// A text, as Wt's WText: plain (escaped) or XHTML passed through the allow-list sanitizer
// (the default, as in Wt). Inline (a span) unless set otherwise.

#include "WInteractWidget.h"

namespace webui {

class WText : public WInteractWidget {
 public:
  WText();
  explicit WText(const std::string& text, TextFormat format = TextFormat::XHTML);

  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setTextFormat(TextFormat format);
  TextFormat textFormat() const { return format_; }
  void setWordWrap(bool) {}

  void render(std::string& out) const override;

  // The markup for a text in a format: escaped or sanitized.
  static std::string markup(const std::string& text, TextFormat format);

 private:
  std::string text_;
  TextFormat format_ = TextFormat::XHTML;
};

}  // namespace webui
