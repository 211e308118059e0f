/*
 * Serves the totals CSV through the screen, writing nothing when it is gone or StartDownload
 * declines.
 */
#include "_download_reports2_2_xls_resource.h"

#include "qmk_usage_stats2.h"

_download_reports2_2_xls_resource::_download_reports2_2_xls_resource(qmk_usage_stats2* screen) : screen_(screen) {
  setTakesSessionLock(true);
}

// Called here, while the object is still whole, so no request reaches it half destroyed.
_download_reports2_2_xls_resource::~_download_reports2_2_xls_resource() { beingDeleted(); }

void _download_reports2_2_xls_resource::handleRequest(const webui::Http::Request&, webui::Http::Response& response) {
  if (!screen_ || !screen_->StartDownload(*this, "vx_data_report_2_totals_%Y-%m-%d %H:%M:%S.csv", response)) return;
  screen_->write_totals_csv(response);
}
