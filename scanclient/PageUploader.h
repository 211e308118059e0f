#pragma once
// The page upload: each queued page file is posted to the web server's "/vlr_uploadsvc" at
// the host and port of the session's cda, as the four header lines and the file's bytes,
// deleted once sent, and counted. One thread per session sends the pages in queue order.

#include <string>

class qlr_scan_session;

// 0 when the page is done with (sent, whatever the reply, or its file is gone: error 1000
// recorded); otherwise the transfer's error code (a libcurl code), the page stays queued.
int upload_page(qlr_scan_session& session, const std::string& path, int duplex);

// Sends the queue until the session stops or closes or the program ends. A page that cannot
// be sent is tried again after a pause that doubles from the first retry delay to the most;
// later pages wait behind it.
void upload_queue_thread(qlr_scan_session& session);

// The body's four header lines of a page file.
std::string UploadHeaderLines(const std::string& path, int duplex);
// The request URL for the cda: its scheme, host and port with "/vlr_uploadsvc" and the query;
// empty when the cda is not an http or https address.
std::string UploadUrl(const std::string& cda, const std::string& sessionId, int pageId, const std::string& proof);
