/*
 * Appends task records to a log file, opening and closing it for each record so that no handle or
 * state is kept between calls.
 */
#include "TaskLog.h"

#include <common/DateUtils.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

int WriteTaskLogLine(const std::string& path, const std::string& source, const std::string& result,
                     const std::string& action, const std::string& message, const std::string& detail) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "ab"), &std::fclose);
  if (!file) return 0;
  // In append mode the position before the first write is not dependable, so the seek makes ftell
  // give the file's size. Size 0 means a new or empty file, which gets the mark once.
  std::fseek(file.get(), 0, SEEK_END);
  if (std::ftell(file.get()) == 0) std::fputs("\xEF\xBB\xBF", file.get());
  const std::string record = FormatLocalTime(std::time(nullptr), "%Y-%m-%d-%H:%M:%S") + "#" + OneLine(source) + "#" +
                             OneLine(detail) + "#" + OneLine(result) + "#" + OneLine(action) + "#" + OneLine(message) +
                             "\n";
  return std::fputs(record.c_str(), file.get()) >= 0 ? 1 : 0;
}
