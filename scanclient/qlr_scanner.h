#pragma once
// "/qlr_scanner": the scanner list, the scanner's settings dialog, the scan and the transfer
// status of a session. A scan answers only after its pages are uploaded, so the resource
// serves each request on a thread of its own.

#include <webui/WResource.h>

#include <atomic>
#include <string>

class qlr_scan_session;
class qlr_session;

class qlr_scanner : public webui::WResource {
 public:
  explicit qlr_scanner(qlr_session& sessions);
  ~qlr_scanner() override;

  void handleRequest(const webui::Http::Request& request, webui::Http::Response& response) override;

 private:
  void GetScannerList(qlr_scan_session& session, std::ostream& out);
  void ShowScannerSettings(qlr_scan_session& session, const std::string& scanner);
  void ScanNow(qlr_scan_session& session, const std::string& scanner, bool showDialog, std::ostream& out);
  void GetTransferStatus(qlr_scan_session& session, std::ostream& out);

  qlr_session& sessions_;
  // The pages queued by the scan in progress, shared by all sessions.
  std::atomic<int> page_count_{0};
};
