/*
 * Moves trace lines from calling threads to disk. Write works out the target path and queues the
 * line; WriterLoop takes the whole queue at once and WriteBatch appends it with the lock released.
 * wake_ tells the writer of new lines or a stop, idle_ tells Flush that nothing is pending. Queue,
 * settings and counters share mutex_, and a queued line keeps its path even if the settings change
 * afterwards.
 */
#include "TraceLog.h"

#include <common/DateUtils.h>
#include <common/FileUtils.h>
#include <common/PathUtils.h>
#include <common/TextUtils.h>
#include <common/VarnFolders.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string DayText(std::time_t when) { return FormatLocalTime(when, "%Y%m%d"); }

// The folder is created only after a first open has failed, so the usual append costs no folder
// check.
bool AppendToFile(const std::string& path, const std::string& data) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || !CreateFolderTree(path.substr(0, slash))) return false;
    file = std::fopen(path.c_str(), "ab");
    if (!file) return false;
  }
  bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  // fclose comes first so that it runs even after a short write; it also flushes the buffer, so a
  // full disk may show only here.
  return std::fclose(file) == 0 && written;
}

}  // namespace

std::string TraceLog::FormatTime(std::time_t when) { return FormatLocalTime(when, "%d/%m/%Y %H:%M:%S"); }

std::string TraceLog::FormatLine(std::time_t when, int level, const std::string& method, const std::string& source,
                                 int line, const std::string& text) {
  std::string result = FormatTime(when) + "   -" + std::to_string(level) + " " + method;
  if (!source.empty()) result += " " + GetFileNamePart(source) + ":" + std::to_string(line);
  result += " ";
  // One event, one line: breaks inside the text cannot forge further lines.
  for (char c : text) result += (c == '\r' || c == '\n') ? ' ' : c;
  return result;
}

TraceLog& TraceLog::Instance() {
  // Never destroyed: objects destroyed at exit may still trace; Stop() runs from atexit.
  static TraceLog* instance = [] {
    auto* log = new TraceLog();
    std::atexit([] { Instance().Stop(); });
    return log;
  }();
  return *instance;
}

// writer_ is the last member declared, so the mutex, queue and flags it uses exist before the
// thread starts. Keep it last.
TraceLog::TraceLog() : writer_([this] { WriterLoop(); }) {}

void TraceLog::Write(const std::string& program, std::time_t when, std::string line) {
  // FilePath locks mutex_ itself, so it must run before the lock below; the mutex is not
  // recursive.
  std::string path = FilePath(program, when);
  line += "\r\n";
  {
    std::lock_guard lock(mutex_);
    // Once stopped, no writer will remain to empty the queue, so late lines are counted as dropped
    // like those beyond the limit.
    if (stopped_ || queue_.size() >= kQueueLimit) {
      ++dropped_;
      return;
    }
    queue_.push_back({std::move(path), std::move(line)});
  }
  wake_.notify_one();
}

void TraceLog::Flush() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the writer empties it before the lines reach the disk, and
  // writing_ covers that gap.
  idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void TraceLog::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Only the first call gets past this point, so the thread is joined once.
    if (stopped_) return;
    stopped_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
}

void TraceLog::SetDailyFiles(bool daily) {
  std::lock_guard lock(mutex_);
  daily_ = daily;
}

void TraceLog::SetDailyFolders(bool daily) {
  std::lock_guard lock(mutex_);
  daily_folders_ = daily;
}

void TraceLog::SetFolder(const std::string& folder) {
  std::lock_guard lock(mutex_);
  folder_ = folder;
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

void TraceLog::SetProgram(const std::string& program) {
  std::lock_guard lock(mutex_);
  program_ = program;
}

std::string TraceLog::Program() const {
  std::lock_guard lock(mutex_);
  return program_;
}

std::string TraceLog::FilePath(const std::string& program, std::time_t when) const {
  std::string folder;
  bool daily = false;
  bool daily_folders = false;
  {
    std::lock_guard lock(mutex_);
    folder = folder_;
    daily = daily_;
    daily_folders = daily_folders_;
  }
  if (folder.empty()) folder = GetLogFolder();
  std::string name = program.empty() ? "varn" : program;
  // "Import.EXE" becomes "Import"; a name that is just ".exe" has 4 characters and stays as it is.
  if (name.size() > 4 && EqualNoCase(std::string_view(name).substr(name.size() - 4), ".exe"))
    name.resize(name.size() - 4);
  if (daily_folders) return folder + "/" + name + "/" + DayText(when) + ".log";
  return folder + "/" + name + (daily ? "_" + DayText(when) : "") + ".log";
}

uint64_t TraceLog::DroppedLines() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void TraceLog::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
    // A stop ends the loop only when the queue is empty, so lines queued before it are still
    // written. Past this line the queue holds at least one entry, which batch.front() below relies
    // on.
    if (queue_.empty() && stopped_) break;
    std::deque<Entry> batch;
    batch.swap(queue_);
    if (dropped_ != dropped_reported_) {
      // Said in the file of the next line, so a reader sees where lines are missing.
      std::string note = FormatLine(std::time(nullptr), 3, "TraceLog", "", 0,
                                    std::to_string(dropped_ - dropped_reported_) + " lines dropped (queue full)");
      batch.push_front({batch.front().path, note + "\r\n"});
      dropped_reported_ = dropped_;
    }
    // Set under the same lock as the swap, so Flush cannot see the queue empty and the writer idle
    // in between.
    writing_ = true;
    lock.unlock();
    WriteBatch(batch);
    lock.lock();
    writing_ = false;
    idle_.notify_all();
  }
  writing_ = false;
  idle_.notify_all();
}

void TraceLog::WriteBatch(std::deque<Entry>& batch) {
  // Consecutive lines of one file are appended with one open and one write.
  while (!batch.empty()) {
    // A copy, because pop_front destroys the entry. Lines for files A, A, B, A make three appends,
    // and their order is kept.
    std::string path = batch.front().path;
    std::string data;
    while (!batch.empty() && batch.front().path == path) {
      data += batch.front().line;
      batch.pop_front();
    }
    // Goes to stderr, since the trace cannot report its own failure through itself.
    if (!AppendToFile(path, data)) std::fprintf(stderr, "trace: cannot write %s\n", path.c_str());
  }
}
