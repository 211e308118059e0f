#pragma once
// The browser application until the session object exists: one plain page saying that the
// web application is being set up, in the host's user-interface language. "/closeserver"
// from this machine (not through a proxy) stops the server instead.

#include <webui/WApplication.h>

class varn_client;

class QmvPlaceholderApp : public webui::WApplication {
 public:
  static constexpr const char* kMessage = "La aplicación web se está preparando.";

  // `core` translates the text; it outlives every application.
  QmvPlaceholderApp(const webui::WEnvironment& environment, const varn_client& core);
};
