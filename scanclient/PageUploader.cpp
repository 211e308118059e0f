#include "PageUploader.h"

#include "UnsentPages.h"
#include "qlr_scan_session.h"

#include <common/FileUtils.h>
#include <common/PathUtils.h>
#include <curl/curl.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>

namespace {

constexpr char kUserAgent[] = "RUDUZAV";
constexpr long kTimeoutMs = 18000;
constexpr size_t kReadPiece = 512;
constexpr int kFileMissing = 1000;
constexpr auto kIdleWait = std::chrono::milliseconds(100);
// The part of the answer's body kept for the reason of a failure.
constexpr size_t kReasonLength = 80;

// The headers in the order the receiver's peers send them; the empty "Content-Type:" and
// "Expect:" take out what libcurl would add by itself.
const char* const kHeaders[] = {
    "Accept-Language: es-ES",
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8",
    "UserAgent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.2; Trident/4.0; GTB6.3; .NET CLR 1.1.4322; .NET "
    "CLR 2.0.50727; InfoPath.2; .NET CLR 3.0.4506.2152; .NET CLR 3.5.30729)",
    "Accept-Encoding: gzip, deflate",
    "Connection: Keep-Alive",
    "Cache-Control: max-age=0",
    "Content-Type:",
    "Expect:",
};

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The body as it is sent: the header lines, then the file in 512-byte pieces; every byte
// handed to the connection is counted in the session.
struct BodySource {
  std::string lines;
  size_t linesSent = 0;
  std::ifstream file;
  qlr_scan_session* session;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* data) {
  auto* body = static_cast<BodySource*>(data);
  size_t room = std::min(size * count, kReadPiece);
  size_t written = 0;
  if (body->linesSent < body->lines.size()) {
    written = std::min(room, body->lines.size() - body->linesSent);
    std::copy_n(body->lines.data() + body->linesSent, written, buffer);
    body->linesSent += written;
  } else if (body->file) {
    body->file.read(buffer, static_cast<std::streamsize>(room));
    written = static_cast<size_t>(body->file.gcount());
  }
  body->session->total_bytes_sent += static_cast<int32_t>(written);
  return written;
}

// The start of the answer's body is kept: it says why a page was not stored.
size_t KeepReplyStart(char* data, size_t size, size_t count, void* target) {
  auto* reply = static_cast<std::string*>(target);
  const size_t bytes = size * count;
  if (reply->size() < kReasonLength) reply->append(data, std::min(bytes, kReasonLength - reply->size()));
  return bytes;
}

bool Ended(const qlr_scan_session& session) { return session.stop || session.closing || session.state.exitFlag; }

// Called at least once a second during a transfer: a non-zero answer ends it at once, so
// that a close or the program's end does not wait for a slow web server.
int AbortWhenEnded(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Ended(*static_cast<const qlr_scan_session*>(data)) ? 1 : 0;
}

// "HTTP 503" and the first line of the answer's body, printable characters only.
std::string StatusReason(long status, const std::string& reply) {
  std::string line = reply.substr(0, reply.find_first_of("\r\n"));
  line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c > 0x7E; }),
             line.end());
  return "HTTP " + std::to_string(status) + (line.empty() ? "" : " " + line);
}

UploadResult ResultOf(CURL* curl, CURLcode code, const std::string& reply) {
  UploadResult result;
  result.curl_code = code;
  if (code != CURLE_OK) {
    result.outcome = code == CURLE_ABORTED_BY_CALLBACK ? UploadResult::Outcome::Stopped : UploadResult::Outcome::Failed;
    result.reason = curl_easy_strerror(code);
    return result;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  result.outcome = OutcomeOfStatus(result.status);
  result.reason = StatusReason(result.status, reply);
  return result;
}

UploadResult Unsent(int code) {
  UploadResult result;
  result.curl_code = code;
  result.reason = curl_easy_strerror(static_cast<CURLcode>(code));
  return result;
}

void EnsureCurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

// Waits up to the time in short steps; false when the thread is to end meanwhile.
bool PauseUnlessStopped(qlr_scan_session& session, std::chrono::milliseconds time) {
  auto until = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < until) {
    if (Ended(session)) return false;
    std::this_thread::sleep_for(std::min(
        kIdleWait, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())));
  }
  return true;
}

std::string PageName(const UploadEntry& page) { return std::to_string(page.number); }

// Told to the page and, once per page and reason, written to the log.
void ReportRetry(qlr_scan_session& session, const UploadEntry& page, const UploadResult& result,
                 std::string& lastLogged) {
  session.SetRetryError(result.status ? static_cast<int>(result.status) : result.curl_code,
                        "La página " + PageName(page) + " no se ha guardado en el servidor (" + result.reason +
                            "); se intentará de nuevo");
  const std::string logged = PageName(page) + " " + result.reason;
  if (logged == lastLogged) return;
  lastLogged = logged;
  session.state.Log("page " + PageName(page) + " (" + page.path + ") not stored by the web server: " + result.reason +
                        "; trying again",
                    true);
}

void KeepRefused(qlr_scan_session& session, const UploadEntry& page, const UploadResult& result) {
  const std::string kept = KeepPageAside(session.state.config.unsentFolder, session.session_id, page.number, page.path);
  session.SetLastError(static_cast<int>(result.status), "La página " + PageName(page) +
                                                            " ha sido rechazada por el servidor (" + result.reason +
                                                            "); se ha guardado en " + kept);
  session.state.Log("page " + PageName(page) + " (" + page.path + ") refused by the web server: " + result.reason +
                        "; kept in " + kept,
                    true);
}

// The head is done with: stored (its file goes), gone, or refused (kept aside; the next page
// takes its page number, as the web server still waits for that number).
void FinishHead(qlr_scan_session& session, const UploadEntry& page, const UploadResult& result) {
  if (result.outcome == UploadResult::Outcome::Refused) {
    KeepRefused(session, page, result);
    session.DropHead();
    return;
  }
  if (result.outcome == UploadResult::Outcome::Stored) {
    RemoveFile(page.path);
    if (page.failed) {
      session.ClearRetryError();
      session.state.Log("page " + PageName(page) + " stored by the web server after all", true);
    }
  }
  session.DropHead();
  ++session.transfered_files;
}

}  // namespace

std::string UploadHeaderLines(const std::string& path, int duplex) {
  return "IMAGE\n" + GetFileNamePart(path) + "\n" + std::to_string(GetFileLength(path)) +
         "\nduplex=" + std::to_string(duplex) + "\n";
}

std::string UploadUrl(const std::string& cda, const std::string& sessionId, int pageId, const std::string& proof) {
  std::unique_ptr<CURLU, CurlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, cda.c_str(), 0) != CURLUE_OK) return {};
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return {};
  std::string schemeText = scheme;
  curl_free(scheme);
  if (schemeText != "http" && schemeText != "https") return {};
  std::string query = "sessionid=" + sessionId + "&pageid=" + std::to_string(pageId) + "&auth=" + proof;
  if (curl_url_set(url.get(), CURLUPART_PATH, "/vlr_uploadsvc", 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_QUERY, query.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK)
    return {};
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return {};
  std::string result = text;
  curl_free(text);
  return result;
}

UploadResult::Outcome OutcomeOfStatus(long status) {
  if (status >= 200 && status < 300) return UploadResult::Outcome::Stored;
  // A time-out and "too many requests" pass; every other client error stays.
  if (status >= 400 && status < 500 && status != 408 && status != 429) return UploadResult::Outcome::Refused;
  return UploadResult::Outcome::Failed;
}

UploadResult upload_page(qlr_scan_session& session, const std::string& path, int duplex) {
  const int pageId = session.transfered_files;
  std::string proof = UploadProof(session.state.config.peers, session.session_id, pageId);
  if (!FileExists(path)) {
    session.SetLastError(kFileMissing, "Fichero " + path + " no existe");
    UploadResult missing;
    missing.outcome = UploadResult::Outcome::FileMissing;
    return missing;
  }
  std::string url = UploadUrl(session.cda, session.session_id, pageId, proof);
  if (url.empty()) return Unsent(CURLE_URL_MALFORMAT);
  EnsureCurlReady();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Unsent(CURLE_FAILED_INIT);
  std::unique_ptr<curl_slist, CurlDeleter> headers;
  for (const char* header : kHeaders) headers.reset(curl_slist_append(headers.release(), header));

  BodySource body;
  body.lines = UploadHeaderLines(path, duplex);
  body.file.open(path, std::ios::binary);
  body.session = &session;
  const int64_t fileSize = GetFileLength(path);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.lines.size() + fileSize));
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(c, CURLOPT_READDATA, &body);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  std::string reply;
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, KeepReplyStart);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, AbortWhenEnded);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &session);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
  // A send or a reply that stalls for the time-out ends the attempt.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kTimeoutMs / 1000);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // https: TLS with the certificate and the host name checked (libcurl's defaults, set
  // here so that no change of default weakens them).
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  session.total_bytes += static_cast<int32_t>(fileSize);
  return ResultOf(c, curl_easy_perform(c), reply);
}

void upload_queue_thread(qlr_scan_session& session) {
  const ClientConfig& config = session.state.config;
  auto delay = config.uploadRetryFirst;
  std::string lastLogged;
  while (!Ended(session)) {
    while (!session.stop) {
      std::optional<UploadEntry> head = session.Head();
      if (!head) break;
      const UploadResult result = upload_page(session, head->path, head->duplex);
      if (result.outcome == UploadResult::Outcome::Stopped) break;
      if (result.outcome == UploadResult::Outcome::Failed) {
        session.MarkHeadFailed();
        ReportRetry(session, *head, result, lastLogged);
        if (!PauseUnlessStopped(session, delay)) break;
        delay = std::min(delay * 2, config.uploadRetryMost);
        continue;
      }
      FinishHead(session, *head, result);
      delay = config.uploadRetryFirst;
      if (session.state.exitFlag || session.closing) break;
    }
    if (Ended(session)) break;
    std::this_thread::sleep_for(kIdleWait);
  }
}
