/*
 * Declares an inline image widget that holds its link, a watch on that link and the alternate
 * text.
 */
#pragma once
// An image, as Wt's WImage.

#include "WInteractWidget.h"
#include "WLink.h"
#include "web/LinkWatch.h"

namespace webui {

class WImage : public WInteractWidget {
 public:
  WImage() { setInline(true); }
  explicit WImage(const WLink& link, const std::string& alternateText = {});

  void setImageLink(const WLink& link);
  const WLink& imageLink() const { return link_; }
  void setAlternateText(const std::string& text);

  void render(std::string& out) const override;

 private:
  WLink link_;
  // Declared after link_, so it is destroyed before the link it was given.
  LinkWatch watch_;
  std::string alternateText_;
};

}  // namespace webui
