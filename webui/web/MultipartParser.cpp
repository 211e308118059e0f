/*
 * Splits a multipart/form-data body in one forward pass over a string view: parse() takes the
 * boundary from the content type, then walks from delimiter to delimiter, cutting each part into
 * headers and content. headerParameter() reads both the boundary and the quoted names of a part,
 * with a different escaping for each. File parts go to UploadedFile::spool() as the walk reaches
 * them, so an error further on discards the list collected so far. parseFile() runs the same walk
 * over a memory mapping, which has to stay alive until parse() returns.
 */
#include "MultipartParser.h"

#include "UrlEncoding.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace webui {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast matters: std::tolower is undefined for negative values, which bytes from 0x80 up
  // become where plain char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of a header in a part's header block ("Name: value" lines), by lower-case name.
std::string partHeader(std::string_view headers, std::string_view name) {
  // Each turn cuts one line off the front; the last line has no CRLF, so npos empties the view and
  // ends the loop. The first matching name wins, and a missing header gives an empty string.
  while (!headers.empty()) {
    std::size_t end = headers.find("\r\n");
    std::string_view line = headers.substr(0, end);
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && lower(trimmed(line.substr(0, colon))) == name)
      return std::string(trimmed(line.substr(colon + 1)));
  }
  return {};
}

// The characters HTML's multipart/form-data encoding writes as escapes in names.
struct FormDataEscape {
  std::string_view code;
  char character;
};
constexpr FormDataEscape kFormDataEscapes[] = {{"%22", '"'}, {"%0D", '\r'}, {"%0A", '\n'}};

// A quoted string at the start of text (after its opening quote); text moves past it.
std::string readQuoted(std::string_view& text, MultipartParser::Quoting quoting) {
  using Quoting = MultipartParser::Quoting;
  std::string out;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '"'; ++i) {
    // Steps over the backslash so that the character behind it, even a quote, is copied below as
    // plain text and does not end the string.
    if (quoting == Quoting::QuotedString && text[i] == '\\' && i + 1 < text.size()) ++i;
    if (quoting == Quoting::FormData && text[i] == '%') {
      auto escape = std::find_if(std::begin(kFormDataEscapes), std::end(kFormDataEscapes),
                                 [&](const FormDataEscape& each) { return text.substr(i).starts_with(each.code); });
      if (escape != std::end(kFormDataEscapes)) {
        out += escape->character;
        // Two characters here and one from the loop's own step pass the three of the code: x%22y
        // gives x"y, while an unlisted %41 stays as written.
        i += escape->code.size() - 1;
        continue;
      }
    }
    out += text[i];
  }
  // Without a closing quote i equals the size, and the minimum keeps remove_prefix() within the
  // text.
  text.remove_prefix(std::min(text.size(), i + 1));
  return out;
}

// A part's names, and the value of a text field (a part without a file name), are text.
bool partTextIsUtf8(const std::optional<std::string>& name, const std::optional<std::string>& fileName,
                    std::string_view content) {
  return isUtf8(name.value_or("")) && isUtf8(fileName.value_or("")) && (fileName || isUtf8(content));
}

// A whole file mapped read-only for the life of the object.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open the spooled body " + path);
    struct stat info {};
    // mmap() refuses a length of zero, so an empty file is left unmapped and view() returns an
    // empty view.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
      size_ = static_cast<std::size_t>(info.st_size);
      data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    // The descriptor is closed before this test, so the throw does not leak it; a mapping no
    // longer needs it.
    if (data_ == MAP_FAILED) throw std::runtime_error("cannot map the spooled body " + path);
  }
  ~MappedFile() {
    if (data_ && data_ != MAP_FAILED) ::munmap(data_, size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view view() const {
    return data_ ? std::string_view(static_cast<const char*>(data_), size_) : std::string_view();
  }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

std::optional<std::vector<Http::UploadedFile>> MultipartParser::parseFile(const std::string& bodyPath,
                                                                          std::string_view contentType,
                                                                          const std::filesystem::path& folder,
                                                                          Refusal* why) {
  MappedFile body(bodyPath);
  return parse(body.view(), contentType, folder, why);
}

std::optional<std::string> MultipartParser::headerParameter(std::string_view value, std::string_view name,
                                                            Quoting quoting) {
  std::size_t semicolon = value.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  std::string_view rest = value.substr(semicolon + 1);
  while (!rest.empty()) {
    rest = trimmed(rest);
    std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string key = lower(trimmed(rest.substr(0, equals)));
    rest.remove_prefix(equals + 1);
    rest = trimmed(rest);
    std::string parameter;
    if (!rest.empty() && rest.front() == '"') {
      rest.remove_prefix(1);
      // Reading the quoted value whole keeps a semicolon inside it from splitting it: in
      // form-data; name="a;b"; filename="c" the name is a;b.
      parameter = readQuoted(rest, quoting);
    } else {
      std::size_t end = rest.find(';');
      parameter = std::string(trimmed(rest.substr(0, end)));
      // The semicolon stays in rest, since the search below looks for it to find the next
      // parameter.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    if (key == name) return parameter;
    std::size_t next = rest.find(';');
    if (next == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(next + 1);
  }
  return std::nullopt;
}

std::optional<std::string> MultipartParser::boundaryOf(std::string_view contentType) {
  if (!lower(contentType).starts_with("multipart/form-data")) return std::nullopt;
  auto boundary = headerParameter(contentType, "boundary");
  // RFC 2046: 1 to 70 characters.
  if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
  return boundary;
}

std::optional<std::vector<Http::UploadedFile>> MultipartParser::parse(std::string_view body,
                                                                      std::string_view contentType,
                                                                      const std::filesystem::path& folder,
                                                                      Refusal* why) {
  // Set first, so the plain nullopt returns below all report Malformed and only the UTF-8 check
  // has to change it.
  if (why) *why = Refusal::Malformed;
  auto boundary = boundaryOf(contentType);
  if (!boundary) return std::nullopt;
  const std::string delimiter = "--" + *boundary;
  const std::string separator = "\r\n" + delimiter;
  std::vector<Http::UploadedFile> files;
  std::size_t at = body.starts_with(delimiter) ? 0 : body.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  at += at == 0 ? delimiter.size() : separator.size();
  while (true) {
    if (body.substr(at, 2) == "--") return files;
    if (body.substr(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    // A part may have no headers, its blank line then following the delimiter at once: headersEnd
    // equals at and the content starts 2 bytes on, otherwise 4 bytes after the last header line.
    std::size_t headersEnd = body.substr(at, 2) == "\r\n" ? at : body.find("\r\n\r\n", at);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    std::string_view headers = body.substr(at, headersEnd - at);
    std::size_t contentStart = headersEnd + (headersEnd == at ? 2 : 4);
    // The CRLF before a delimiter belongs to the separator, so it is not part of the content; a
    // body that ends without another delimiter is refused.
    std::size_t next = body.find(separator, contentStart);
    if (next == std::string_view::npos) return std::nullopt;
    std::string disposition = partHeader(headers, "content-disposition");
    std::string_view content = body.substr(contentStart, next - contentStart);
    auto fileName = headerParameter(disposition, "filename", Quoting::FormData);
    if (!partTextIsUtf8(headerParameter(disposition, "name", Quoting::FormData), fileName, content)) {
      if (why) *why = Refusal::NotUtf8;
      return std::nullopt;
    }
    if (lower(disposition).starts_with("form-data") && fileName && !fileName->empty())
      files.push_back(Http::UploadedFile::spool(folder, *fileName, partHeader(headers, "content-type"), content));
    at = next + separator.size();
  }
}

}  // namespace webui
