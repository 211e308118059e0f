/*
 * Wraps POSIX file calls so that failures come back as plain values. Most paths first go through
 * MakeLongPathFile or MakeLongPathDir. Module paths come from the dynamic linker's own records,
 * and the running program's from /proc/self/exe.
 */
#include "FileUtils.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "FileDescriptor.h"
#include "PathUtils.h"

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Read once: the running program's file stays the same for the process's life.
std::string ProgramPath() {
  static const std::string path = [] {
    // With an error code the call reports a failed read here instead of throwing, and the path is
    // then empty.
    std::error_code error;
    std::filesystem::path link = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : link.string();
  }();
  return path;
}

}  // namespace

uint32_t GetFileLength(const std::string& path) {
  FileDescriptor file(::open(MakeLongPathFile(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  // The size is read from the opened descriptor, so a file that exists but may not be read also
  // gives 0.
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) return 0;
  // A file of 4 GiB and 5 bytes gives 5.
  return static_cast<uint32_t>(static_cast<uint64_t>(info.st_size) & 0xFFFFFFFFu);
}

bool FileExists(const std::string& path) {
  std::string longPath = MakeLongPathFile(path);
  if (::access(longPath.c_str(), F_OK) == 0) return true;
  // access judges by the real user id and open by the effective one, so opening can succeed where
  // access was refused.
  FileDescriptor file(::open(longPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  return file.valid();
}

bool RemoveFolder(const std::string& path) { return ::rmdir(MakeLongPathDir(path).c_str()) == 0; }

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(MakeLongPathDir(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string GetShortPath(const std::string& path) { return path; }

bool SetReadOnlyAttribute(const std::string& path, int readOnly) {
  std::string longPath = MakeLongPathFile(path);
  struct stat info {};
  if (::stat(longPath.c_str(), &info) != 0) return false;
  // Drops the file type bits and keeps the permissions, which are what chmod takes.
  mode_t mode = info.st_mode & 07777;
  // Going there and back can lose bits: 0664 becomes 0444 and then 0644, without the group's write
  // bit.
  mode = readOnly ? (mode & ~kWriteBits) : (mode | S_IWUSR);
  return ::chmod(longPath.c_str(), mode) == 0;
}

std::string GetModuleFilePath(void* module) {
  if (!module) return ProgramPath();
  struct link_map* map = nullptr;
  // The map belongs to the dynamic linker and must not be freed.
  if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
  // The program's own handle (dlopen of null) carries an empty name.
  if (!map->l_name || !*map->l_name) return ProgramPath();
  return map->l_name;
}

std::string GetModuleFolder(void* module) {
  std::string folder = GetFolderPart(GetModuleFilePath(module));
  AddPathSeparator(folder);
  return folder;
}

bool CreateFolderTree(const std::string& path) {
  std::string folder = MakeLongPathDir(path);
  if (!folder.empty() && IsPathSeparator(folder.back())) folder.pop_back();
  if (folder.empty()) return false;
  if (FolderExists(folder)) return true;
  // Each level is made in turn; levels that exist or cannot be made are passed over.
  for (size_t i = 0; i < folder.size(); ++i) {
    // For "/a/b/c" this makes "/a" and "/a/b", and the call after the loop makes the last level.
    // The test for i skips the root slash, whose prefix would be empty.
    if (folder[i] == '/' && i > 0) ::mkdir(folder.substr(0, i).c_str(), 0777);
  }
  ::mkdir(folder.c_str(), 0777);
  // The mkdir results are ignored; only whether the folder is there at the end counts.
  return FolderExists(folder + "/");
}

bool RemoveFile(const std::string& path) {
  if (path.empty()) return true;
  std::string target = path.size() < 260 ? path : MakeLongPathFile(path);
  // unlink removes a symbolic link itself, not its target, and does not remove folders.
  return ::unlink(target.c_str()) == 0;
}

bool GetComputerNameString(std::string& name) {
  char host[HOST_NAME_MAX + 1] = {};
  // One byte less than the buffer is offered, so the last one stays zero and ends the text even if
  // the name was cut.
  if (::gethostname(host, sizeof host - 1) != 0 || !*host) return false;
  std::string shortName(host);
  // "press1.local" gives "press1"; a name without a dot is kept whole.
  name = shortName.substr(0, shortName.find('.'));
  return true;
}
