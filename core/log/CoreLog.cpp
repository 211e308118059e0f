/*
 * Writes the core's lines through a short-lived CNFLogAv under the running program's name; the
 * empty source makes FormatLine omit file and line.
 */
#include "CoreLog.h"

#include "CNFLogAv.h"
#include "TraceLog.h"

void LogCoreError(const std::string& where, const std::string& what) {
  CNFLogAv(TraceLog::Instance().Program(), where).syslog("", 0, CNFLogAv::kError, what);
}

void LogCoreInfo(const std::string& where, const std::string& what) {
  CNFLogAv(TraceLog::Instance().Program(), where).syslog("", 0, CNFLogAv::kInformation, what);
}
