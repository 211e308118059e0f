#pragma once
// The start page ("/Dashboard" and "/"). For now its view is the heading and the Refresh
// button, which the batch-request dialog of another session may click on the user's behalf.

#include <webserver/session/qmk_screen.h>

#include <memory>

namespace webui {
class WPushButton;
class WTimer;
}  // namespace webui

class qmk_dashboard_app : public qmk_screen {
 public:
  qmk_dashboard_app();
  ~qmk_dashboard_app() override;

  // Builds the start page into the dispatcher's layout; always nonzero (not tested).
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  // Stops the refresh timer and reloads the counters of the option tiles.
  void handle_refresh_timer();
  // After another session handed this one a batch: the Refresh click, then the timer's reload.
  void RefreshBatchLists() override;

  // "Refresh": its click runs the page's own refresh; null until the view is built.
  webui::WPushButton* btn_refresh = nullptr;  // owned by the page

 private:
  void handle_refresh_clicked();
  void ReloadCounters();

  std::unique_ptr<webui::WTimer> refresh_timer_;
};
