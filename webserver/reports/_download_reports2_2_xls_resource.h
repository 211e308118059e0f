#pragma once
// The report builder's second download: the totals behind the chart, as a CSV file.
// It reads the screen on the page's strand; the screen forgets it when it goes.

#include <webui/WResource.h>

class qmk_usage_stats2;

class _download_reports2_2_xls_resource : public webui::WResource {
 public:
  explicit _download_reports2_2_xls_resource(qmk_usage_stats2* screen);
  ~_download_reports2_2_xls_resource() override;

  void handleRequest(const webui::Http::Request& request, webui::Http::Response& response) override;
  void forget_screen() { screen_ = nullptr; }

 private:
  qmk_usage_stats2* screen_;
};
