#pragma once
// The jobs screen ("/Jobs"), opened for administrators only.
// The dispatcher builds one per visit; for now its view is the screen's heading.

#include <webserver/session/qmk_screen.h>

class qmk_viewjobs_app : public qmk_screen {
 public:
  qmk_viewjobs_app() = default;

  // Builds the screen into the dispatcher's layout; nonzero when built.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }
};
