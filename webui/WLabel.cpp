#include "WLabel.h"

#include "WCheckBox.h"
#include "WFormWidget.h"
#include "WText.h"

namespace webui {

WLabel::~WLabel() {
  if (buddy_ && buddy_->label_ == this) buddy_->label_ = nullptr;
}

void WLabel::setText(const std::string& text) {
  text_ = text;
  repaint();
}

void WLabel::setBuddy(WFormWidget* buddy) {
  if (buddy_ && buddy_->label_ == this) buddy_->label_ = nullptr;
  buddy_ = buddy;
  if (buddy_) buddy_->label_ = this;
  repaint();
}

void WLabel::render(std::string& out) const {
  // A check box's input has its own id; the label points at it.
  std::string target;
  if (buddy_) target = buddy_->id() + (dynamic_cast<const WCheckBox*>(buddy_) ? "i" : "");
  openTag(out, "label", target.empty() ? std::string() : " for=\"" + target + "\"");
  out += WText::markup(text_, format_);
  out += "</label>";
}

}  // namespace webui
