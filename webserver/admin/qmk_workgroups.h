#pragma once
// Users and sessions administration ("/WorkGroups"), administrators only.
// The dispatcher builds one per visit; for now its view is the screen's heading.

#include <webserver/session/qmk_screen.h>

class qmk_workgroups : public qmk_screen {
 public:
  qmk_workgroups() = default;

  // Builds the screen into the dispatcher's layout; nonzero when built.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }
};
