/*
 * Turns a request path into a regular file below the document root and builds the HTTP answer for
 * it. Resolving goes from text to disk: the path is normalised as a string, its names are matched
 * against the folders, and the canonical result must still lie inside the root, so a symbolic link
 * is judged by its target. Serving does no such check itself and relies on being given a resolved
 * path. The root is fixed at construction, and while it is empty every lookup fails.
 */
#include "StaticFiles.h"

#include "FileValidators.h"

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

namespace webui {
namespace {

struct MimeType {
  std::string_view extension;
  std::string_view type;
};

// Extensions are written in lower case with their dot, as mimeTypeOf() compares them exactly. The
// array size must equal the number of rows: a spare row would have an empty extension and give
// files without one an empty type.
constexpr std::array<MimeType, 18> kMimeTypes{{
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain; charset=utf-8"},
    {".map", "application/json"},
    {".pdf", "application/pdf"},
    {".mp4", "video/mp4"},
}};

// Only the last extension counts, lowered first: "Logo.PNG" gives ".png" and so image/png.
std::string mimeTypeOf(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& entry : kMimeTypes)
    if (entry.extension == extension) return std::string(entry.type);
  return "application/octet-stream";
}

// Lexical normalisation: "." dropped, ".." pops, and popping above the root fails.
std::optional<std::filesystem::path> normalise(std::string_view relativePath) {
  // A NUL would end the path early in system calls that take C strings, so the name checked would
  // differ from the name opened.
  if (relativePath.find('\0') != std::string_view::npos) return std::nullopt;
  if (relativePath.find('\\') != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> parts;
  while (!relativePath.empty()) {
    std::size_t slash = relativePath.find('/');
    std::string_view part = relativePath.substr(0, slash);
    relativePath = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
    // Leading, doubled and trailing slashes yield empty parts, so "/a//b/" becomes "a/b".
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // "a/../b" gives "b", while "a/../../b" fails here at its second "..".
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::filesystem::path result;
  // No part holds a slash, so /= appends each one; an absolute right-hand side would replace the
  // result.
  for (auto part : parts) result /= std::string(part);
  return result;
}

// Compares whole path components, so "/srv/www-old/x" is not inside "/srv/www" although the text
// begins alike. Both paths must be canonical for the answer to mean anything.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  auto [folderEnd, fileIt] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return folderEnd == folder.end();
}

// The name must open the query or follow "&": "a=1&v=3" counts, "rev=3" does not.
bool hasVersionParameter(std::string_view query) {
  return query.starts_with("v=") || query.starts_with("ver=") || query.find("&v=") != std::string_view::npos ||
         query.find("&ver=") != std::string_view::npos;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The path below the folder whose names match the relative path's without regard to case
// (a name that exists as written is taken as it is); nullopt when some name has no match.
std::optional<std::filesystem::path> matchIgnoringCase(const std::filesystem::path& folder,
                                                       const std::filesystem::path& relative) {
  std::filesystem::path at = folder;
  std::error_code error;
  // Goes down one level at a time, so for "IMG/Logo.png" a folder "img" is found first and the
  // file is then sought within it.
  for (const auto& part : relative) {
    if (std::filesystem::exists(at / part, error)) {
      at /= part;
      continue;
    }
    std::optional<std::filesystem::path> found;
    // If the folder cannot be listed, or is a plain file, the loop does not run and the name
    // counts as unmatched. Among several names differing only in case, the first one listed wins.
    for (std::filesystem::directory_iterator it(at, error), end; !error && it != end; it.increment(error))
      if (sameIgnoringCase(it->path().filename().string(), part.string())) {
        found = it->path();
        break;
      }
    if (!found) return std::nullopt;
    at = *found;
  }
  return at;
}

}  // namespace

StaticFiles::StaticFiles(std::filesystem::path docroot) {
  std::error_code error;
  docroot_ = std::filesystem::canonical(docroot, error);
  if (error) docroot_.clear();
}

std::optional<std::filesystem::path> StaticFiles::resolve(std::string_view relativePath) const {
  if (docroot_.empty()) return std::nullopt;
  auto normalised = normalise(relativePath);
  // An empty result, as from "/" or "a/..", means the root itself, which is no file.
  if (!normalised || normalised->empty()) return std::nullopt;
  auto matched = matchIgnoringCase(docroot_, *normalised);
  if (!matched) return std::nullopt;
  std::error_code error;
  auto file = std::filesystem::canonical(*matched, error);
  if (error || !isInside(file, docroot_)) return std::nullopt;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

// Only the first name decides: "js/missing.js" is true whenever "js" is a folder, even if the file
// is absent.
bool StaticFiles::inFolder(std::string_view relativePath) const {
  if (docroot_.empty()) return false;
  auto normalised = normalise(relativePath);
  if (!normalised || normalised->empty()) return false;
  auto first = matchIgnoringCase(docroot_, *normalised->begin());
  std::error_code error;
  return first && std::filesystem::is_directory(*first, error);
}

HttpResponse StaticFiles::serve(const std::filesystem::path& file, const HttpRequest& request) const {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return HttpResponse::text(404, "Not found");
  FileValidators validators = FileValidators::of(info);

  HttpResponse response;
  // These headers are set before the conditional check so that a 304 carries them too, and a 304
  // never opens the file.
  response.set("ETag", validators.etag);
  response.set("Last-Modified", validators.lastModified);
  // A versioned URL may be cached for 31536000 seconds, 365 days, without asking again; any other
  // may be stored but must be revalidated on each use.
  response.set("Cache-Control",
               hasVersionParameter(request.query) ? "public, max-age=31536000, immutable" : "no-cache");
  if (validators.notModified(request.header("if-none-match"), request.header("if-modified-since"))) {
    response.status = 304;
    return response;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return HttpResponse::text(404, "Not found");
  response.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  response.set("Content-Type", mimeTypeOf(file));
  return response;
}

}  // namespace webui
