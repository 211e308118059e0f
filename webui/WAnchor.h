#pragma once
// A link, as Wt's WAnchor. An internal-path link renders a real href plus data-path, and
// the glue turns a plain left click into an internal-path change without a page load.

#include "WContainerWidget.h"
#include "WLink.h"
#include "web/LinkWatch.h"

namespace webui {

class WAnchor : public WContainerWidget {
 public:
  WAnchor() { setInline(true); }
  explicit WAnchor(const WLink& link, const std::string& text = {}, TextFormat format = TextFormat::XHTML);

  void setLink(const WLink& link);
  const WLink& link() const { return link_; }
  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setTarget(const std::string& target);

  void render(std::string& out) const override;

 private:
  WLink link_;
  LinkWatch watch_;
  std::string text_;
  TextFormat format_ = TextFormat::XHTML;
  std::string target_;
};

}  // namespace webui
