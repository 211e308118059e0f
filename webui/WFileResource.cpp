/*
 * Answers HTTP requests with the contents of one file, read piece by piece as the body is sent.
 * The file name and MIME type are guarded by mutex_ and copied out for each request, so they can
 * be changed meanwhile. handleRequest() ends in a 404, a 304 or a streamed body.
 */
#include "WFileResource.h"

#include "web/FileValidators.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace webui {

WFileResource::WFileResource(const std::string& fileName)
    : mimeType_("application/octet-stream"), fileName_(fileName) {}

WFileResource::WFileResource(const std::string& mimeType, const std::string& fileName)
    : mimeType_(mimeType), fileName_(fileName) {}

// Called here because the strings that handleRequest() reads are already destroyed when the base
// destructor runs.
WFileResource::~WFileResource() { beingDeleted(); }

void WFileResource::setFileName(const std::string& fileName) {
  {
    // The lock ends before setChanged(), so code run from there can call fileName() without
    // meeting a held lock.
    std::lock_guard lock(mutex_);
    fileName_ = fileName;
  }
  setChanged();
}

std::string WFileResource::fileName() const {
  std::lock_guard lock(mutex_);
  return fileName_;
}

void WFileResource::setMimeType(const std::string& mimeType) {
  std::lock_guard lock(mutex_);
  mimeType_ = mimeType;
}

std::string WFileResource::mimeType() const {
  std::lock_guard lock(mutex_);
  return mimeType_;
}

void WFileResource::handleRequest(const Http::Request& request, Http::Response& response) {
  // One copy serves both the opening and the stat, so a concurrent setFileName() cannot mix two
  // names.
  std::string path = fileName();
  auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
  struct stat info {};
  if (!*file || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    response.setStatus(404);
    response.setMimeType("text/plain; charset=utf-8");
    response.out() << "Not found";
    return;
  }
  FileValidators validators = FileValidators::of(info);
  // Set before the test below so that a 304 carries them too; no-cache lets the browser keep a
  // copy but makes it ask each time.
  response.addHeader("ETag", validators.etag);
  response.addHeader("Last-Modified", validators.lastModified);
  response.addHeader("Cache-Control", "private, no-cache");
  std::string ifNoneMatch = request.headerValue("if-none-match");
  std::string ifModifiedSince = request.headerValue("if-modified-since");
  if (validators.notModified(ifNoneMatch.empty() ? nullptr : &ifNoneMatch,
                             ifModifiedSince.empty() ? nullptr : &ifModifiedSince)) {
    response.setStatus(304);
    return;
  }
  response.setMimeType(mimeType());
  response.addHeader("Content-Length", std::to_string(info.st_size));
  // Shared pointers keep the stream and the count alive after this method returns, and copies of
  // the lambda share one position.
  auto left = std::make_shared<std::uint64_t>(static_cast<std::uint64_t>(info.st_size));
  response.setBodySource([file, left](std::string& chunk) {
    if (*left == 0) return false;
    // Never sends more than the announced Content-Length, even if the file has grown.
    chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(*left, kChunkSize)));
    file->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    std::size_t got = static_cast<std::size_t>(file->gcount());
    // The announced length can no longer be met, so the transfer fails instead of ending as if
    // complete.
    if (got == 0) throw std::runtime_error("the file became shorter while it was sent");
    chunk.resize(got);
    *left -= got;
    return true;
  });
}

}  // namespace webui
