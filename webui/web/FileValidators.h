#pragma once
// The cache validators of a file on disk (ETag, Last-Modified) and the conditional-request
// test against them, shared by the docroot and the file resources.

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace webui {

struct FileValidators {
  std::string etag;
  std::string lastModified;

  static FileValidators of(const struct stat& info);
  // An If-None-Match header decides when present, else an equal If-Modified-Since.
  bool notModified(const std::string* ifNoneMatch, const std::string* ifModifiedSince) const;
};

// "Thu, 01 Jan 1970 00:00:00 GMT".
std::string httpDate(std::time_t time);

}  // namespace webui
