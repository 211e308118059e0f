#pragma once
// The process's trace sink: callers queue finished lines and one background thread appends
// them to the program's log file, so a slow disk never blocks a caller. A full queue drops
// lines and counts them instead of waiting; the queue is written out when the process exits.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class TraceLog {
 public:
  // Bounded so that a stalled disk costs memory only up to this many lines.
  static constexpr size_t kQueueLimit = 8192;

  static TraceLog& Instance();

  // "dd/mm/yyyy hh:mm:ss   -<level> <method> <file>:<line> <text>"; the source is reduced to
  // its file name and left out when empty; line breaks in the text become blanks.
  // "21/12/2026 11:20:05": the local time as trace lines show it.
  static std::string FormatTime(std::time_t when);
  static std::string FormatLine(std::time_t when, int level, const std::string& method, const std::string& source,
                                int line, const std::string& text);

  // One line of `program`'s log file (CR LF is added); `when` names the daily file.
  void Write(const std::string& program, std::time_t when, std::string line);
  // Waits until every line queued so far is on disk.
  void Flush();
  // Flushes and ends the writer; later lines are dropped. Runs at process exit.
  void Stop();

  // "<program>_YYYYMMDD.log" instead of "<program>.log", for programs that ask for it.
  void SetDailyFiles(bool daily);
  // "<program>/YYYYMMDD.log": a folder per program holding one file a day, which the batch
  // servers' status pages show. It takes precedence over SetDailyFiles.
  void SetDailyFolders(bool daily);
  // Empty: GetLogFolder().
  void SetFolder(const std::string& folder);
  // The running program's log name, for lines written outside a client ("varn" until set).
  void SetProgram(const std::string& program);
  std::string Program() const;
  // The file that a line of `program` written at `when` goes to.
  std::string FilePath(const std::string& program, std::time_t when) const;
  uint64_t DroppedLines() const;

 private:
  struct Entry {
    std::string path;
    std::string line;
  };

  TraceLog();
  void WriterLoop();
  void WriteBatch(std::deque<Entry>& batch);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Entry> queue_;
  bool writing_ = false;
  bool stopped_ = false;
  bool daily_ = false;
  bool daily_folders_ = false;
  std::string folder_;
  std::string program_ = "varn";
  uint64_t dropped_ = 0;
  uint64_t dropped_reported_ = 0;
  std::thread writer_;
};
