#pragma once
// The last lines of a log file, for the status page's log view: read line by line through a
// ring of the last N lines, so a large file costs only those lines in memory.

#include <string>
#include <vector>

namespace LogView {

constexpr size_t kShownLines = 1000;

// In file order; a last line without a line break counts; empty for a missing file.
std::vector<std::string> LastLines(const std::string& path, size_t count = kShownLines);

}  // namespace LogView
