/*
 * Runs FTP transfers over one libcurl handle that the object owns. Connect stores the server and
 * tries it with a listing, and Upload sends files to the server stored last. Each transfer calls
 * Prepare, which clears the handle and sets the shared options, then adds its own options and ends
 * in Perform, which records the error text.
 */
#include "FtpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <mutex>
#include <sstream>

struct FtpClient::Handle {
  CURL* curl = nullptr;
  // Cleaning up the handle also closes the connection it keeps open. The pointer stays null until
  // the first Prepare.
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

namespace {

void GlobalInit() {
  // libcurl's global setup has to come before any handle is used. The static Url needs it as well
  // as the constructor, so both call this and the flag lets only the first call through.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Reporting the full size tells libcurl that the data was taken. A smaller number would abort the
// transfer, and without a callback the listing would go to standard output.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

size_t ReadFile(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
}

// A host name, an IPv4 address or a bracketed IPv6 address: nothing that could add a user,
// a port or a path to the URL.
bool PlainHost(const std::string& host) {
  if (host.empty()) return false;
  // The cast matters for bytes above 127, which can be negative as char and are then undefined
  // input for isalnum.
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' && c != ':' && c != '[' &&
        c != ']')
      return false;
  return true;
}

std::string Escaped(CURL* curl, const std::string& part) {
  // The result belongs to libcurl's allocator, so it is copied and then released with curl_free,
  // which accepts null.
  char* escaped = curl_easy_escape(curl, part.c_str(), static_cast<int>(part.size()));
  std::string text = escaped ? escaped : "";
  curl_free(escaped);
  return text;
}

}  // namespace

FtpClient::FtpClient() : handle_(std::make_unique<Handle>()) { GlobalInit(); }

FtpClient::~FtpClient() = default;

std::string FtpClient::Url(const Server& server, const std::string& remote_path) {
  GlobalInit();
  CURL* curl = curl_easy_init();
  std::string url = "ftp://" + server.host + ":" + std::to_string(server.port) + "/";
  if (!remote_path.empty() && remote_path.front() == '/') url += "%2F";
  bool first = true;
  std::istringstream parts(remote_path);
  for (std::string part; std::getline(parts, part, '/');) {
    // Skips what leading and doubled slashes leave between them, so "a//b" becomes "a/b".
    if (part.empty()) continue;
    url += (first ? "" : "/") + Escaped(curl, part);
    first = false;
  }
  curl_easy_cleanup(curl);
  return url;
}

void FtpClient::Prepare() {
  if (!handle_->curl) handle_->curl = curl_easy_init();
  CURL* curl = handle_->curl;
  // Clears the options of the previous transfer, such as the listing mode or a pointer to a file
  // since closed, but keeps the live connection for reuse.
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_USERNAME, server_.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, server_.password.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutSeconds);
  // In active mode the server connects back, and this limits the wait for it. The option counts in
  // milliseconds.
  curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, kConnectTimeoutSeconds * 1000);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  if (server_.passive) {
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
  } else {
    // "-" lets libcurl pick the local address to offer. Turning EPRT off leaves PORT as the
    // command used.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPRT, 0L);
  }
}

int FtpClient::Perform() {
  const CURLcode code = curl_easy_perform(handle_->curl);
  last_error_ = code == CURLE_OK ? "" : curl_easy_strerror(code);
  return static_cast<int>(code);
}

int FtpClient::Connect(const Server& server) {
  server_ = server;
  connected_ = false;
  // The server has already been stored, so a rejected host makes a later Upload fail at the same
  // check.
  if (!PlainHost(server.host)) {
    last_error_ = curl_easy_strerror(CURLE_URL_MALFORMAT);
    return CURLE_URL_MALFORMAT;
  }
  Prepare();
  CURL* curl = handle_->curl;
  // With an empty path the URL ends in "/", which libcurl treats as a folder to list.
  const std::string url = Url(server_, "");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
  const int result = Perform();
  connected_ = result == 0;
  return result;
}

int FtpClient::Disconnect() {
  // The old handle closes its connection as it is destroyed. The server settings stay, so a later
  // Upload can log in again.
  handle_ = std::make_unique<Handle>();
  connected_ = false;
  return 0;
}

bool FtpClient::Upload(const std::string& remote_path, const std::string& local_file) {
  if (!PlainHost(server_.host)) {
    last_error_ = curl_easy_strerror(CURLE_URL_MALFORMAT);
    return false;
  }
  std::FILE* file = std::fopen(local_file.c_str(), "rb");
  if (!file) {
    last_error_ = "The file " + local_file + " cannot be read";
    return false;
  }
  Prepare();
  CURL* curl = handle_->curl;
  const std::string url = Url(server_, remote_path);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadFile);
  curl_easy_setopt(curl, CURLOPT_READDATA, file);
  // When a folder cannot be entered, libcurl creates it and tries to enter it once more, which
  // also copes with another client creating it in the meantime.
  curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
  const int result = Perform();
  // libcurl reads from the file during Perform, so it can be closed only afterwards.
  std::fclose(file);
  connected_ = result == 0;
  return result == 0;
}
