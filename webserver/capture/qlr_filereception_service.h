#pragma once
// The page-upload resource "/vlr_uploadsvc": the desktop scanning client posts each scanned
// page here (query `sessionid`, `pageid`, `auth`; body: "IMAGE", the page file's name, its
// size and "duplex=0|1" on four lines, then the page's bytes). A stored page is answered 200
// "received"; every other answer is an error status, so that the client keeps the page: 400
// for a missing parameter or a malformed page number, 403 for a session that is not open or a
// wrong proof, 413 for a body over the limit, 500 when the page could not be written. An
// upload is stored only for an open scanning session, a page number in decimal without sign
// or leading zeros and the right upload proof: the bytes as
// "<upload folder><session>/recfile_<N>.tmp", the four words back to back in the same name +
// ".params", and a line in "<upload folder>file_uploads.log.txt". The page file is written
// under a temporary name and renamed once complete, after its ".params" file, so the page
// receiver never takes half a page; the files are readable by the server only. The body is
// streamed to disk by the kit and never held in memory whole; one over the limit is refused
// unread. A refused upload writes one trace line and nothing else; one that could not be
// written leaves no spool file behind.

#include <common/ScanPeerSettings.h>
#include <webui/WResource.h>

#include <cstdint>
#include <string>

class qlr_filereception_service : public webui::WResource {
 public:
  qlr_filereception_service(ScanPeerSettings peers, std::uint64_t body_limit);
  ~qlr_filereception_service() override;

  void handleRequest(const webui::Http::Request& request, webui::Http::Response& response) override;
  void my_dataReceived(std::uint64_t current, std::uint64_t total);

  // A page number as the sender writes it: decimal, no sign, no leading zeros ("0" itself).
  static bool IsPageNumber(const std::string& text);

 private:
  struct Refusal {
    int status = 0;  // 0: the upload is to be stored
    std::string reason;
  };
  Refusal RefusalOf(const std::string* session_id, const std::string* page_id, const std::string* auth) const;
  // False when the page could not be written (whatever was begun is removed).
  bool Store(const webui::Http::Request& request, const std::string& session_id, const std::string& page_id);
  static void Answer(webui::Http::Response& response, int status, const std::string& text);

  const ScanPeerSettings peers_;
};
