#pragma once
// The verification workspace ("/IndexView"): one batch opened for data entry (mode 0) or
// template configuration (mode 1). For now the controller is built but its view is not:
// CreateAppView refuses, so the dispatcher deletes it and leaves the page empty.

#include <webserver/session/qmk_screen.h>

#include <core/C_PreciseTimer.h>

#include <memory>
#include <string>

class C_Varnex_Batch;

namespace webui {
class WTimer;
}

class qmk_indexview_app : public qmk_screen {
 public:
  qmk_indexview_app();
  ~qmk_indexview_app() override;

  // Opens the session's batch and builds the screen; false when it does not stand.
  bool CreateAppView(webui::WVBoxLayout* layout, int mode);
  int BuildView(webui::WVBoxLayout* layout, int mode) override { return CreateAppView(layout, mode) ? 1 : 0; }

  // Shows only the document with that id (ids compared as ids), or all when none has it.
  void handle_SetFiltersDocId(const std::string& document_id);
  // Shows only the documents of that type (exact text), or all when none has it.
  void handle_SetFiltersDocType(const std::string& type_id);

  int zoom_zones() const { return zoom_zones_; }

  // The user parameter "qmk_indexview_app_zoomzones" as the workspace uses it: 1 or 2.
  static int ZoomZonesFromParam(const std::string& value);

 private:
  void handle_action_buttons_timer();
  void handle_set_new_document();
  void handle_thumbload_first();
  void ShowFilteredBatch();

  C_PreciseTimer open_timer_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  int mode_ = 0;
  int zoom_zones_ = 1;
  int constructing_ = 0;
  std::unique_ptr<webui::WTimer> timer_buttons_;
  std::unique_ptr<webui::WTimer> timer_next_document_;
  std::unique_ptr<webui::WTimer> timer_thumbload_;
};
