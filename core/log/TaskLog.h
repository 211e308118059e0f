#pragma once
// The day's log of a hot-folder task: one record per line, "#"-joined fields (local time,
// source, detail, result, action, message), in a UTF-8 file that starts with a byte-order
// mark. The input server writes a record per import; a batch importing for a task writes one
// per file through the same routine.

#include <string>

// Appends one record to the file at `path` (created, with its byte-order mark, when missing).
// 1 when the file could be opened, else 0. Line breaks inside a field become blanks, so that a
// record stays one line.
int WriteTaskLogLine(const std::string& path, const std::string& source, const std::string& result,
                     const std::string& action, const std::string& message, const std::string& detail);

using TaskLogRoutine = int (*)(const std::string& path, const std::string& source, const std::string& result,
                               const std::string& action, const std::string& message, const std::string& detail);
