#pragma once
// The reports screen with saved views ("/reports2").
// The dispatcher builds one per visit; for now its view is the screen's heading.

#include <webserver/session/qmk_screen.h>

class qmk_usage_stats2 : public qmk_screen {
 public:
  qmk_usage_stats2() = default;

  // Builds the screen into the dispatcher's layout; nonzero when built.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }
};
