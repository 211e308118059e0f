#pragma once
// Time-stamped log lines appended to a text file.

#include <string>

// Appends "dd/mm/yyyy hh:mm:ss   -" (local time), the text and CR LF. Writers of all threads
// and processes are serialised, so lines never interleave. False when the file cannot be opened.
bool AppendLogLine(const std::string& path, const std::string& text);
