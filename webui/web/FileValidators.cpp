/*
 * Derives both cache validators from a file's size and modification time, without reading its
 * content.
 */
#include "FileValidators.h"

#include <sstream>

namespace webui {

std::string httpDate(std::time_t time) {
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

FileValidators FileValidators::of(const struct stat& info) {
  std::ostringstream etag;
  // The numbers are hexadecimal: 255 bytes modified at second 16, nanosecond 0, give "ff-10-0",
  // with the quotes part of the tag.
  etag << '"' << std::hex << info.st_size << '-' << info.st_mtim.tv_sec << '-' << info.st_mtim.tv_nsec << '"';
  return {etag.str(), httpDate(info.st_mtim.tv_sec)};
}

bool FileValidators::notModified(const std::string* ifNoneMatch, const std::string* ifModifiedSince) const {
  if (ifNoneMatch) return *ifNoneMatch == etag;
  return ifModifiedSince && *ifModifiedSince == lastModified;
}

}  // namespace webui
