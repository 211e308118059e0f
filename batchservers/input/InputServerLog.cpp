/*
 * Sends a log text to the context and the trace log, and builds such texts printf-style.
 */
#include "InputServerLog.h"

#include "../BatchServerContext.h"

#include <core/log/CNFLogAv.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

void WriteServerLog(BatchServerContext& context, const std::string& text, const char* method, int line) {
  context.Show(text);
  CNFLogAv("varn_input_server.exe", method).syslog("varn_input_server", line, CNFLogAv::kInformation, text);
}

std::string LogFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Measuring uses up the list it is given, so it gets a copy and the original remains for the
  // real formatting.
  va_list copy;
  va_copy(copy, arguments);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> text(size > 0 ? size + 1 : 1);
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  return text.data();
}
