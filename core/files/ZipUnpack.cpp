/*
 * Unpacks a zip archive through libarchive as a stream: UnpackZip reads one header, checks the
 * entry, lets ZipWriter write it, and goes on until the end of the archive or the first failure.
 * ZipWriter holds the target folder as an open descriptor and reaches everything below it one
 * component at a time, relative to that descriptor. Its byte allowance is shared by all entries
 * and falls as data is read, so one writer must serve the whole archive. An entry's data has to be
 * read before the next header is asked for.
 */
#include "ZipUnpack.h"

#include "IntakeLimits.h"

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

struct ArchiveCloser {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  // The swap leaves the old descriptor in `other`, whose destructor closes it.
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

constexpr std::size_t kBlockBytes = 64 * 1024;

std::string ArchiveError(archive* reader) {
  const char* text = archive_error_string(reader);
  return text ? text : "unknown error";
}

// Gives "a/./b/" as "a" and "b": the path iterator yields "." and, for the trailing slash, an
// empty part, and both are dropped.
std::vector<std::string> NameParts(const std::string& name) {
  std::vector<std::string> parts;
  for (const auto& part : std::filesystem::path(name))
    if (!part.empty() && part != ".") parts.push_back(part.string());
  return parts;
}

// The folder at `parts` below `root`, made where missing; each step opened with O_NOFOLLOW,
// so a symbolic link in the way stops the walk instead of leading elsewhere.
Descriptor OpenFolder(const Descriptor& root, const std::vector<std::string>& parts, std::string& error) {
  // A duplicate, so that closing it on the way down does not close the root, which later entries
  // still need.
  Descriptor at(::dup(root.get()));
  for (const std::string& part : parts) {
    // EEXIST is no failure here: the openat below decides whether the thing found is a real
    // folder.
    if (::mkdirat(at.get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot make the folder '" + part + "': " + std::strerror(errno);
      return Descriptor();
    }
    Descriptor next(::openat(at.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      error = "the folder '" + part + "' cannot be entered (a link, or not a folder)";
      return Descriptor();
    }
    at = std::move(next);
  }
  return at;
}

// The unpacking of one archive: what it may still write, and where.
class ZipWriter {
 public:
  ZipWriter(const std::string& folder, long long allowance) : allowance_(allowance), limit_(allowance) {
    root_ = Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  bool ready() const { return static_cast<bool>(root_); }

  bool WriteFolder(const std::vector<std::string>& parts, std::string& error) {
    return static_cast<bool>(OpenFolder(root_, parts, error));
  }

  // The entry's data into a new file (a file of the same name is replaced, never written
  // through); on failure the file is removed.
  bool WriteFile(archive* reader, const std::vector<std::string>& parts, std::string& error) {
    // Needs at least one part: the last is the file's name, those before it are its folders.
    const std::vector<std::string> folder(parts.begin(), parts.end() - 1);
    Descriptor parent = OpenFolder(root_, folder, error);
    if (!parent) return false;
    const std::string& name = parts.back();
    struct stat existing {};
    // Removes a link itself, not its target. A folder of that name stays, and O_EXCL below then
    // makes the open fail.
    if (::fstatat(parent.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(existing.st_mode))
      ::unlinkat(parent.get(), name.c_str(), 0);
    Descriptor file(::openat(parent.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file) {
      error = std::string("cannot write the file: ") + std::strerror(errno);
      return false;
    }
    if (CopyData(reader, file.get(), error)) return true;
    ::unlinkat(parent.get(), name.c_str(), 0);
    return false;
  }

 private:
  bool CopyData(archive* reader, int fd, std::string& error) {
    std::vector<char> block(kBlockBytes);
    for (;;) {
      const la_ssize_t got = archive_read_data(reader, block.data(), block.size());
      if (got == 0) return true;
      if (got < 0) {
        error = "the entry is damaged (" + ArchiveError(reader) + ")";
        return false;
      }
      // Tested before the block is written. With 100,000 bytes allowed, a first block of 65,536
      // leaves 34,464, and a second full one is refused.
      if (got > allowance_) {
        error = "the archive unpacks to more than " + GroupedNumber(limit_) + " bytes, the limit for it";
        return false;
      }
      allowance_ -= got;
      // write may take fewer bytes than it was given, so the rest is offered again.
      for (la_ssize_t written = 0; written < got;) {
        const ssize_t now = ::write(fd, block.data() + written, static_cast<size_t>(got - written));
        if (now < 0) {
          error = std::string("cannot write the file: ") + std::strerror(errno);
          return false;
        }
        written += now;
      }
    }
  }

  Descriptor root_;
  long long allowance_;  // bytes the archive may still unpack to
  long long limit_;
};

}  // namespace

bool IsSafeZipEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find(':') != std::string::npos)
    return false;
  // Whole parts are compared: "a..b" passes, while "a/../b" is refused although it would end up
  // below the folder.
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

bool UnpackZip(const std::string& zip_path, const std::string& folder,
               const std::function<void(const std::string& name)>& on_entry, std::string& error) {
  // One copy serves the whole run, so a change of the limits meanwhile has no effect on this
  // archive.
  const IntakeLimits limits = IntakeLimits::Current();
  std::error_code size_error;
  const auto archive_bytes = std::filesystem::file_size(zip_path, size_error);
  ArchiveReader reader(archive_read_new());
  archive_read_support_format_zip(reader.get());
  if (size_error || archive_read_open_filename(reader.get(), zip_path.c_str(), kBlockBytes) != ARCHIVE_OK) {
    error = "not a zip archive";
    return false;
  }
  ZipWriter writer(folder, limits.ZipAllowance(static_cast<long long>(archive_bytes)));
  if (!writer.ready()) {
    error = "the folder " + folder + " cannot be opened";
    return false;
  }
  archive_entry* entry = nullptr;
  for (int count = 1;; ++count) {
    const int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) return true;
    if (next != ARCHIVE_OK) {
      // A first header that cannot be read means that the file is no zip at all; a later one means
      // damage inside an archive.
      error =
          count == 1 ? std::string("not a zip archive") : "cannot read an entry (" + ArchiveError(reader.get()) + ")";
      return false;
    }
    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name ? raw_name : "";
    // Called before the checks on the entry, so the callback also gets the name of one about to be
    // refused, be it empty or over the count.
    if (on_entry) on_entry(name);
    if (count > limits.zip_max_entries) {
      error = "the archive holds more than " + GroupedNumber(limits.zip_max_entries) + " entries, the limit";
      return false;
    }
    if (!IsSafeZipEntryName(name)) {
      error = "the entry name '" + name + "' leaves the folder";
      return false;
    }
    const mode_t type = archive_entry_filetype(entry);
    const std::vector<std::string> parts = NameParts(name);
    bool written = false;
    // The link fields are looked at besides the type, since a hard link can come with the type of
    // a regular file.
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) {
      error = "a link or special file is not unpacked";
    } else if (parts.empty()) {
      written = true;  // the folder itself
    } else {
      written = type == AE_IFDIR ? writer.WriteFolder(parts, error) : writer.WriteFile(reader.get(), parts, error);
    }
    if (!written) {
      error = name + ": " + error;
      return false;
    }
  }
}
