/*
 * Builds one stamped line and appends it under two locks, the process mutex first and then the
 * file lock, opening and closing the file for each line.
 */
#include "LogLine.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <ctime>
#include <mutex>

#include "DateUtils.h"
#include "FileDescriptor.h"
#include "PathUtils.h"

namespace {

// Threads of this process queue here; other processes are held off by the file lock.
std::mutex& LogWriterMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string TimeStamp() { return FormatLocalTime(std::time(nullptr), "%d/%m/%Y %H:%M:%S   -"); }

// Loops because write may take only part of the data; a call interrupted by a signal is repeated.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool AppendLogLine(const std::string& path, const std::string& text) {
  std::lock_guard<std::mutex> guard(LogWriterMutex());
  // O_APPEND puts the text at the file's current end, even after another process has lengthened
  // it.
  FileDescriptor file(::open(MakeLongPathFile(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!file.valid()) return false;
  ::flock(file.get(), LOCK_EX);  // released when the descriptor closes
  WriteAll(file.get(), TimeStamp() + text + "\r\n");
  return true;
}
