#pragma once
// Runs a program as a child process with a time limit, collecting what it prints.

#include <string>
#include <vector>

// Result of ExecuteProcAndPrint when the program could not be started or was killed.
constexpr int kProcNotStarted = -1;
constexpr int kProcTimedOut = -2;

// Runs `arguments` (the program first, looked up in PATH; no shell, so no argument is read
// as a command) and waits at most `timeout_ms` milliseconds (0: no limit). Its standard
// output and error go to `output`. The program's exit code; kProcTimedOut after killing it
// (and what it started in its process group) at the limit; kProcNotStarted when it could not
// run.
int ExecuteProcAndPrint(const std::vector<std::string>& arguments, int timeout_ms, std::string& output);
