#pragma once
// The trace object that a method opens on entry with the program's file name and its
// "class::method"; its syslog lines go to that program's log file through TraceLog.

#include <string>

class CNFLogAv {
 public:
  static constexpr int kInformation = 7;
  static constexpr int kError = 3;

  CNFLogAv(const std::string& module, const std::string& method, int flag = 0);
  ~CNFLogAv();
  CNFLogAv(const CNFLogAv&) = delete;
  CNFLogAv& operator=(const CNFLogAv&) = delete;

  // One line: source file, line, level (7 information, 3 error) and text.
  void syslog(const std::string& source, int line, int level, const std::string& text, int flag = 0);

  // Appends one time-stamped line with the text to `file` (its folder is not created); the
  // source, line and level name the caller as syslog does. Writers never interleave.
  void log_to_file(const std::string& file, const std::string& source, int line, int level, const std::string& text);

  // The current local time as trace lines show it ("21/12/2026 11:20:05").
  static std::string time_now_s();

  const std::string& module() const { return module_; }
  const std::string& method() const { return method_; }

 private:
  std::string module_;
  std::string method_;
};
