#pragma once
// The page upload: each queued page file is posted to the web server's "/vlr_uploadsvc" at
// the host and port of the session's cda, as the four header lines and the file's bytes, and
// deleted only once the web server has answered that it stored the page (a 2xx status). One
// thread per session sends the pages in queue order.
//
// An answer of 4xx other than 408 and 429 can never succeed: the page is reported once (the
// session's last error, the log) and kept aside (UnsentPages.h), never deleted, and the next
// page takes its page number. A 5xx, 408 or 429, or no answer at all (no connection, a time-
// out), keeps the page at the head of the queue: it is reported and tried again after a
// pause that doubles from the first retry delay to the most; later pages wait behind it.

#include <string>

class qlr_scan_session;

struct UploadResult {
  enum class Outcome {
    Stored,       // the web server answered that it stored the page
    FileMissing,  // the page file is gone (error 1000 recorded): done with it
    Refused,      // a 4xx that can never succeed
    Failed,       // to be tried again
    Stopped,      // the session or the program ended during the attempt
  };
  Outcome outcome = Outcome::Failed;
  long status = 0;     // the HTTP status of the answer, 0 when none came
  int curl_code = 0;   // the transfer's libcurl code
  std::string reason;  // "HTTP 503 Service unavailable", or libcurl's text
};

// One attempt to send the page.
UploadResult upload_page(qlr_scan_session& session, const std::string& path, int duplex);
// What an answer of that HTTP status means for the page.
UploadResult::Outcome OutcomeOfStatus(long status);

// Sends the queue until the session stops or closes or the program ends.
void upload_queue_thread(qlr_scan_session& session);

// The body's four header lines of a page file.
std::string UploadHeaderLines(const std::string& path, int duplex);
// The request URL for the cda: its scheme, host and port with "/vlr_uploadsvc" and the query;
// empty when the cda is not an http or https address.
std::string UploadUrl(const std::string& cda, const std::string& sessionId, int pageId, const std::string& proof);
