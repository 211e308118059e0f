/*
 * Turns a caller's module and method into trace lines. syslog formats a full line and queues it
 * with TraceLog under the module's name, while log_to_file bypasses that queue and appends
 * straight to the file it is given.
 */
#include "CNFLogAv.h"

#include "TraceLog.h"

#include <common/LogLine.h>

#include <ctime>

CNFLogAv::CNFLogAv(const std::string& module, const std::string& method, int /*flag*/)
    : module_(module), method_(method) {}

CNFLogAv::~CNFLogAv() = default;

void CNFLogAv::syslog(const std::string& source, int line, int level, const std::string& text, int /*flag*/) {
  // One clock reading gives both the stamp in the line and the day of its file, so the two agree
  // at midnight.
  std::time_t now = std::time(nullptr);
  TraceLog::Instance().Write(module_, now, TraceLog::FormatLine(now, level, method_, source, line, text));
}

void CNFLogAv::log_to_file(const std::string& file, const std::string& /*source*/, int /*line*/, int /*level*/,
                           const std::string& text) {
  AppendLogLine(file, text);
}

std::string CNFLogAv::time_now_s() { return TraceLog::FormatTime(std::time(nullptr)); }
