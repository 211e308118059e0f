/*
 * Writes uploaded bytes to a temporary file whose lifetime follows a shared Spool object. Copies
 * of an UploadedFile share that Spool, so stealing through one copy holds for all of them, and the
 * last one to go unlinks a file not stolen.
 */
#include "UploadedFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace webui::Http {
namespace {

const std::string kNoName;

// Writes all bytes or fails.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // A signal interrupted the call before it wrote anything, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

UploadedFile::Spool::~Spool() {
  if (!stolen && !path.empty()) ::unlink(path.c_str());
}

UploadedFile UploadedFile::spool(const std::filesystem::path& folder, std::string clientFileName,
                                 std::string contentType, std::string_view bytes) {
  std::string pattern = (folder / "webui-upload-XXXXXX").string();
  // mkstemp replaces the X's in place, so pattern then holds the real file name.
  int fd = ::mkstemp(pattern.data());  // mode 0600
  if (fd < 0)
    throw std::runtime_error("cannot create a spool file in " + folder.string() + ": " + std::strerror(errno));
  UploadedFile file;
  file.spool_ = std::make_shared<Spool>();
  file.spool_->path = pattern;  // from here on the file goes with the object
  bool written = writeAll(fd, bytes);
  // Closed even after a failed write, so the descriptor does not leak; the throw below destroys
  // file, which removes the partial file.
  bool closed = ::close(fd) == 0;
  if (!written || !closed) throw std::runtime_error("cannot write the spool file " + pattern);
  file.clientFileName_ = std::move(clientFileName);
  file.contentType_ = std::move(contentType);
  return file;
}

const std::string& UploadedFile::spoolFileName() const { return spool_ ? spool_->path : kNoName; }

void UploadedFile::stealSpoolFile() const {
  if (spool_) spool_->stolen = true;
}

bool UploadedFile::isStolen() const { return spool_ && spool_->stolen; }

}  // namespace webui::Http
