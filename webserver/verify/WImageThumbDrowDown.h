#pragma once
// The small button image in a thumbnail's header that asks for the page's menu.

#include <webui/Signal.h>
#include <webui/WImage.h>
#include <webui/WMouseEvent.h>

class WImageThumb;

class WImageThumbDrowDown : public webui::WImage {
 public:
  WImageThumbDrowDown(WImageThumb* owner, const std::string& image_link);

  webui::Signal<WImageThumb*, webui::WMouseEvent> menu_clicked;

 private:
  WImageThumb* owner_;
};
