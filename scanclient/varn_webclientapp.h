#pragma once
// The application of a browser that opens the endpoint's root path "/": it shows nothing.

#include <webui/WApplication.h>

class varn_webclientapp : public webui::WApplication {
 public:
  explicit varn_webclientapp(const webui::WEnvironment& environment) : webui::WApplication(environment) {}
};
