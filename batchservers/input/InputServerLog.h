#pragma once
// The input server's log line: shown through the process's client (console and activity
// list of the status page) and written as a trace line of "varn_input_server.exe" under the
// operation's name.

#include <string>

struct BatchServerContext;

void WriteServerLog(BatchServerContext& context, const std::string& text, const char* method, int line);
// printf-style texts of the log lines ("%s", "%d", "%.01f").
std::string LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
