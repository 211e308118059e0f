/*
 * Each public writer builds a TempFile, fills it, then flushes and renames it, in that order: a
 * rename before the flush could leave the target's name on unwritten data after a power cut. An
 * exception at any point before the rename unwinds through TempFile's destructor, which removes
 * the temporary. PendingFile splits the same sequence, with writing and flushing in its
 * constructor and the rename in CommitTo. The step hook is one process-wide function, run just
 * before each rename.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

SaveStepHook& Hook() {
  static SaveStepHook hook;
  return hook;
}

// Reads errno, so it must be called straight after the failed system call.
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// Closes the descriptor and removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    path_ = target;
    // The process id separates running processes and the counter separates threads: the first
    // write to "a.xml" in process 42 uses "a.xml.tmp42_0", the next "a.xml.tmp42_1". Staying in
    // the target's folder keeps the later rename on one file system.
    path_ += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail("Cannot create", path_);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  void Write(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("Cannot write", path_);
      // write() may take only part of the data; the loop goes on with the rest.
      data.remove_prefix(static_cast<size_t>(n));
    }
  }
  const std::filesystem::path& path() const { return path_; }
  // Hands the file to another writer: it is flushed again from its path on commit.
  void CloseForWriter() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void CommitTo(const std::filesystem::path& target) {
    Flush();
    RenameTo(target);
  }
  void Flush() {
    // After CloseForWriter there is no descriptor, so the file is reopened by path; read-only is
    // enough for fsync to flush what the other writer left.
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail("Cannot open", path_);
    if (::fsync(fd_) != 0) Fail("Cannot flush", path_);
    if (::close(fd_) != 0) {
      // Cleared before throwing, so the destructor does not close the same descriptor number
      // again.
      fd_ = -1;
      Fail("Cannot close", path_);
    }
    fd_ = -1;
  }
  void RenameTo(const std::filesystem::path& target) {
    // A hook that throws here stops the save with the target untouched and the temporary still
    // removed.
    SaveStep("rename " + target.filename().string());
    if (::rename(path_.c_str(), target.c_str()) != 0) Fail("Cannot rename into", target);
    renamed_ = true;
    SyncFolder(target.parent_path());
  }

 private:
  static void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Flushing the folder is best effort: the rename has already taken effect, so a failure here
    // is not reported as a failed save.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }

  std::filesystem::path path_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

void WriteFileAtomically(const std::filesystem::path& target, std::string_view content) {
  TempFile temp(target);
  temp.Write(content);
  temp.CommitTo(target);
}

void WriteFileAtomicallyWith(const std::filesystem::path& target,
                             const std::function<void(const std::filesystem::path& temporary)>& write) {
  TempFile temp(target);
  temp.CloseForWriter();
  write(temp.path());
  temp.CommitTo(target);
}

void CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target) {
  WriteFileAtomically(target, ReadWholeFile(source));
}

struct PendingFile::Temporary {
  explicit Temporary(const std::filesystem::path& near) : file(near) {}
  TempFile file;
};

PendingFile::PendingFile(const std::filesystem::path& near, std::string_view content)
    : temporary_(std::make_unique<Temporary>(near)) {
  temporary_->file.Write(content);
  temporary_->file.Flush();
}

PendingFile::PendingFile(PendingFile&&) noexcept = default;
PendingFile& PendingFile::operator=(PendingFile&&) noexcept = default;
PendingFile::~PendingFile() = default;

void PendingFile::CommitTo(const std::filesystem::path& target) {
  // Reached after an earlier successful CommitTo or on a moved-from object, both of which hold no
  // temporary. A rename that throws keeps the temporary, so CommitTo can be tried again.
  if (!temporary_) throw std::runtime_error("Nothing to rename into " + target.string());
  temporary_->file.RenameTo(target);
  temporary_.reset();
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("Cannot open", path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void SetSaveStepHook(SaveStepHook hook) { Hook() = std::move(hook); }

void SaveStep(const std::string& step) {
  if (Hook()) Hook()(step);
}
