/*
 * Answers an icon request by checking the requested name as text, joining it to the icon folder
 * and streaming the file found there. handleRequest gets the path from IconPath and looks at the
 * disk after the name has passed. The image content type is set once the file is open, so an early
 * return leaves the empty type in place.
 */
#include "qlr_icon_service.h"

#include "QmvDefaults.h"

#include <core/log/CNFLogAv.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

bool HasDrivePrefix(const std::string& name) {
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// Whole elements are compared, so "a..b" passes while "16x16/../x" is found. The loop also runs
// when start equals the size, which covers an empty name and the element after a final slash.
bool HasParentElement(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// Streams the file in fixed chunks; the whole file is never held in memory here.
void CopyFile(std::ifstream& file, std::ostream& out) {
  // A short last read fails but still leaves bytes, which gcount() reports: 2500 bytes go out as
  // 1024, 1024 and 452.
  char buffer[qlr_icon_service::kChunkSize];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) out.write(buffer, file.gcount());
}

}  // namespace

qlr_icon_service::qlr_icon_service(std::string icon_folder) : icon_folder_(std::move(icon_folder)) {}

std::optional<std::string> qlr_icon_service::IconPath(const std::string& name) const {
  std::string relative = name;
  // Backslashes are turned first, so the checks below have one separator to deal with.
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (relative.empty() || relative.front() == '/' || HasDrivePrefix(relative)) return std::nullopt;
  if (relative.find('\0') != std::string::npos || HasParentElement(relative)) return std::nullopt;
  return icon_folder_ + "/" + relative;
}

void qlr_icon_service::handleRequest(const webui::Http::Request& request, webui::Http::Response& response) {
  CNFLogAv log(std::string(qmv_defaults::kTraceModule), "qlr_icon_service::handleRequest");
  // Every refusal is an empty answer without a content type, like a missing file.
  response.setMimeType("");
  const std::string* name = request.getParameter("icon");
  if (!name) return;
  const std::optional<std::string> path = IconPath(*name);
  // With an error_code the file test reports a failure as false and does not throw.
  std::error_code error;
  if (!path || !std::filesystem::is_regular_file(*path, error)) return;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return;
  response.setMimeType("image/png");
  CopyFile(file, response.out());
}
