/*
 * A resource built inside a session registers under a random key, and url() joins that key, the
 * version and the file name into its address. serve wraps a request, runs the subclass'
 * handleRequest and adds the download header. The file name and disposition are shared between
 * threads under nameMutex_.
 */
#include "WResource.h"

#include "WApplication.h"
#include "web/RandomToken.h"
#include "web/ResourceRegistry.h"
#include "web/Session.h"
#include "web/UrlEncoding.h"

#include <filesystem>
#include <iostream>

namespace webui {
namespace {

// The name as one URL path segment.
std::string nameSegment(std::string name) {
  // Separators would split the segment, so "a/b.pdf" becomes "a_b.pdf"; an empty name becomes "r"
  // to keep the segment present.
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  return name.empty() ? "r" : percentEncode(name);
}

}  // namespace

WResource::WResource() {
  WApplication* app = WApplication::instance();
  Session* session = app ? app->session() : nullptr;
  // Outside a session there is no key or registration, and the resource gets its address from
  // setGlobalPath.
  if (!session) return;
  key_ = randomToken();
  registry_ = session->resources();
  urlBase_ = app->deployPrefix() + "_res/" + session->pageId() + "/" + key_ + "/";
  session->resources()->add(key_, this);
}

WResource::~WResource() { beingDeleted(); }

void WResource::beingDeleted() {
  // The registry is held weakly because it may be gone before the resource. The reset below turns
  // the base destructor's second call into a no-op.
  if (auto registry = registry_.lock()) registry->remove(key_);
  registry_.reset();
}

std::string WResource::url() const {
  if (!globalPath_.empty()) return globalPath_;
  return urlBase_ + std::to_string(version_) + "/" + nameSegment(suggestedFileName());
}

void WResource::setChanged() {
  // Raised before the signal, so a handler that calls url() gets the new address.
  ++version_;
  dataChanged_.emit();
}

void WResource::suggestFileName(const std::string& name, ContentDisposition disposition) {
  std::lock_guard lock(nameMutex_);
  fileName_ = name;
  disposition_ = disposition;
}

std::string WResource::suggestedFileName() const {
  std::lock_guard lock(nameMutex_);
  return fileName_;
}

void WResource::setGlobalPath(const std::string& path) { globalPath_ = path; }

std::string WResource::dispositionHeader(const std::string& name, ContentDisposition disposition) {
  std::string value = disposition == ContentDisposition::Inline ? "inline" : "attachment";
  if (name.empty()) return value;
  // The quoted form keeps printable ASCII only; the exact name goes in filename*.
  std::string plain;
  // Works byte by byte: a two-byte UTF-8 letter becomes two underscores, and quotes or backslashes
  // cannot break the quoted string.
  for (unsigned char c : name) plain += (c < 0x20 || c > 0x7e || c == '"' || c == '\\') ? '_' : static_cast<char>(c);
  std::string exact = percentEncode(name);
  std::string encoded;
  // Slashes still present after percentEncode are escaped here, as filename* does not allow them
  // bare.
  for (char c : exact) encoded += c == '/' ? std::string("%2F") : std::string(1, c);
  return value + "; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}

HttpResponse WResource::serve(const HttpRequest& request, const std::string& clientAddress) {
  Http::Request wrapped(request, clientAddress);
  Http::Response response;
  if (request.bodyFile) {
    std::error_code error;
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(request.bodyFile->path, error));
    // The body is already complete, so both numbers are the full size; if the size can't be read,
    // the signal is skipped.
    if (!error) dataReceived_.emit(size, size);
  }
  try {
    handleRequest(wrapped, response);
  } catch (const std::exception& error) {
    // The reason goes to the log, and the client gets just a plain 500.
    std::cerr << "webui: resource " << request.path << " failed: " << error.what() << "\n";
    return HttpResponse::text(500, "Internal error");
  }
  HttpResponse answer = response.toHttpResponse();
  ContentDisposition disposition;
  std::string name;
  {
    // Read after the handler, so a name it suggests still counts. Both values are copied in one
    // lock to keep them a matching pair.
    std::lock_guard lock(nameMutex_);
    disposition = disposition_;
    name = fileName_;
  }
  if (!name.empty() && disposition != ContentDisposition::None)
    answer.set("Content-Disposition", dispositionHeader(name, disposition));
  return answer;
}

}  // namespace webui
