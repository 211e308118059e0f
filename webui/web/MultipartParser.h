#pragma once
// Reads a multipart/form-data body (RFC 7578) and spools each file part to its own
// temporary file; other fields are skipped. Malformed bodies are refused whole, and
// spool files already written go with the refusal; so are bodies whose names, file names
// or text fields are not UTF-8, the only encoding browsers send.

#include "../Http/UploadedFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webui {

class MultipartParser {
 public:
  // Why a body was refused.
  enum class Refusal { Malformed, NotUtf8 };
  // How a quoted parameter is written: as an RFC 9110 quoted-string (a backslash escapes the
  // next character), or as browsers write names in multipart/form-data (HTML: a backslash is
  // itself, and only the quote, CR and LF come encoded, as %22, %0D and %0A).
  enum class Quoting { QuotedString, FormData };

  // The boundary of a "multipart/form-data; boundary=..." content type; nullopt for any other.
  static std::optional<std::string> boundaryOf(std::string_view contentType);
  // The file parts in body order; a file input left empty (no file name) gives none.
  // nullopt for a refused body, and why in *why when given.
  // Throws std::runtime_error when a spool file cannot be written.
  static std::optional<std::vector<Http::UploadedFile>> parse(std::string_view body, std::string_view contentType,
                                                              const std::filesystem::path& folder,
                                                              Refusal* why = nullptr);
  // The same for a body the host spooled to a file; the file is mapped, not read into memory.
  static std::optional<std::vector<Http::UploadedFile>> parseFile(const std::string& bodyPath,
                                                                  std::string_view contentType,
                                                                  const std::filesystem::path& folder,
                                                                  Refusal* why = nullptr);
  // A parameter of a header value such as Content-Type or Content-Disposition, quotes and
  // escapes removed.
  static std::optional<std::string> headerParameter(std::string_view value, std::string_view name,
                                                    Quoting quoting = Quoting::QuotedString);
};

}  // namespace webui
