#pragma once
// Reads a multipart/form-data body (RFC 7578) and spools each file part to its own
// temporary file; other fields are skipped. Malformed bodies are refused whole, and
// spool files already written go with the refusal.

#include "../Http/UploadedFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webui {

class MultipartParser {
 public:
  // The boundary of a "multipart/form-data; boundary=..." content type; nullopt for any other.
  static std::optional<std::string> boundaryOf(std::string_view contentType);
  // The file parts in body order; a file input left empty (no file name) gives none.
  // Throws std::runtime_error when a spool file cannot be written.
  static std::optional<std::vector<Http::UploadedFile>> parse(std::string_view body, std::string_view contentType,
                                                              const std::filesystem::path& folder);
  // The same for a body the host spooled to a file; the file is mapped, not read into memory.
  static std::optional<std::vector<Http::UploadedFile>> parseFile(const std::string& bodyPath,
                                                                  std::string_view contentType,
                                                                  const std::filesystem::path& folder);
  // A parameter of a header value such as Content-Disposition, quotes and escapes removed.
  static std::optional<std::string> headerParameter(std::string_view value, std::string_view name);
};

}  // namespace webui
