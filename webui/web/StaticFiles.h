#pragma once
// Files of the docroot folder served at their paths: the request path is normalised and
// must stay inside the docroot (symbolic links included); answers carry ETag,
// Last-Modified and a cache lifetime, and conditional requests get 304. A name that is not
// found as written is matched without regard to case ("16X16" finds the folder "16x16").

#include "HttpMessage.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace webui {

class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path docroot);

  // The regular file inside the docroot that relativePath (decoded, "/"-separated) names.
  std::optional<std::filesystem::path> resolve(std::string_view relativePath) const;
  HttpResponse serve(const std::filesystem::path& file, const HttpRequest& request) const;
  // Whether relativePath lies in a folder of the docroot (its first name is one): such a
  // path asks for a file, found or not, and is never a page.
  bool inFolder(std::string_view relativePath) const;

  const std::filesystem::path& docroot() const { return docroot_; }

 private:
  std::filesystem::path docroot_;  // canonical, empty when the folder does not exist
};

}  // namespace webui
